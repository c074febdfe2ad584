// What the framework tells screen readers about its own widgets (the tree's rows, a renamed tree), and the
// hook through which a test hears it: every event the framework sends is handed to the hook as well, whether
// or not a screen reader listens.
#pragma once

class QAccessibleEvent;

using AccessibilityEventHook = void (*)(QAccessibleEvent* pEvent);
// Installs a hook (null removes it); returns the previous one.
AccessibilityEventHook AfxSetAccessibilityEventHook(AccessibilityEventHook hook);
