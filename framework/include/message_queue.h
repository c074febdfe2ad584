// The queue of posted messages. A post appends and asks the owner, through the wake-up callback, to
// process the queue later from its event loop; processing takes messages in the order they were posted.
// Plain C++: who delivers a message is the owner's business.
#pragma once

#include <deque>
#include <functional>

#include "afxmsgs.h"

class MessageQueue {
public:
    static MessageQueue& Instance();

    void Post(const MSG& msg);
    // Takes the oldest message; false when the queue is empty.
    bool Take(MSG& msg);
    bool IsEmpty() const { return m_messages.empty(); }
    // Drops every message for a window that is gone.
    void DropWindow(HWND hWnd);

    // Called after each post; the owner schedules processing in its event loop.
    void SetWakeUp(std::function<void()> wakeUp) { m_wakeUp = std::move(wakeUp); }

private:
    std::deque<MSG> m_messages;
    std::function<void()> m_wakeUp;
};
