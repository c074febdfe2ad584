// What screen readers see of the topic pane: a document named by the topic's title that they read through its
// text and caret, by characters, words, lines as shown and paragraphs, with the topic's links as its children.
#pragma once

class QAccessibleEvent;
class TopicBrowser;

// Lets the accessibility layer give every TopicBrowser the shape above (once per program).
void InstallTopicAccessibility();

// Tells screen readers that the keyboard has moved to the browser's link number index (-1: to no link, back to
// the page itself).
void SendTopicLinkFocus(TopicBrowser* browser, int index);

// Hands every event sent above to hook as well (for tests, where no screen reader listens); null: none.
void SetTopicAccessibilityEventHook(void (*hook)(QAccessibleEvent*));
