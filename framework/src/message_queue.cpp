/*
 * Holds posted messages for the whole process, first in, first out. Post stores the message before
 * calling the wake-up, so a reader woken at once finds it there.
 */
#include "message_queue.h"

#include <algorithm>

MessageQueue& MessageQueue::Instance() {
    static MessageQueue s_queue;
    return s_queue;
}

void MessageQueue::Post(const MSG& msg) {
    m_messages.push_back(msg);
    if (m_wakeUp)
        m_wakeUp();
}

bool MessageQueue::Take(MSG& msg) {
    if (m_messages.empty())
        return false;
    msg = m_messages.front();
    m_messages.pop_front();
    return true;
}

void MessageQueue::DropWindow(HWND hWnd) {
    m_messages.erase(
        std::remove_if(m_messages.begin(), m_messages.end(), [hWnd](const MSG& m) { return m.hwnd == hWnd; }),
        m_messages.end());
}
