// What screen readers see of the topic pane: a document named by the topic's title that they read through its
// text and caret, by characters, words, lines as shown and paragraphs, with the topic's links as its children.
#pragma once

class QAccessibleEvent;
class TopicBrowser;

// Lets the accessibility layer give every TopicBrowser the shape above (once per program).
void InstallTopicAccessibility();

// Makes the browser's page a new object for screen readers, as a new page is: they read a page that takes the
// focus, and say nothing of one that was focused already. Any interface of the old page is gone.
void RenewTopicAccessible(TopicBrowser* browser);

// Tells screen readers that the keyboard has moved to the browser's link number index (-1: to no link, back to
// the page itself).
void SendTopicLinkFocus(TopicBrowser* browser, int index);

// Hands every event sent above to hook as well (for tests, where no screen reader listens); null: none.
void SetTopicAccessibilityEventHook(void (*hook)(QAccessibleEvent*));
