/*
 * Keeps the window records under their handles, with a reverse map from native object to handle.
 * Parent and child links are stored as handles and looked up through Find, so a link to a window
 * that is gone resolves to null. Add, SetParent and Remove change both ends of a link together.
 */
#include "window_handles.h"

#include <algorithm>

WindowHandleTable& WindowHandleTable::Instance() {
    static WindowHandleTable s_table;
    return s_table;
}

HWND WindowHandleTable::Add(void* native, HWND parent, int id, const std::string& className, DWORD style) {
    // Handles are never reused within a process, so a stale handle never names a newer window.
    m_next += 4;
    HWND hWnd = reinterpret_cast<HWND>(m_next);
    // References into an unordered_map stay valid when other entries are added, so callers may
    // hold a record until that window is removed.
    WindowRecord& r = m_records[hWnd];
    r.native = native;
    r.parent = parent;
    r.id = id;
    r.className = className;
    r.style = style;
    m_byNative[native] = hWnd;
    if (WindowRecord* p = Find(parent))
        p->children.push_back(hWnd);
    return hWnd;
}

void WindowHandleTable::Remove(HWND hWnd) {
    auto it = m_records.find(hWnd);
    if (it == m_records.end())
        return;
    if (WindowRecord* p = Find(it->second.parent)) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), hWnd), c.end());
    }
    // Orphaned children keep their records and handles but must not name a parent that is gone.
    for (HWND child : it->second.children)
        if (WindowRecord* c = Find(child))
            c->parent = nullptr;
    auto n = m_byNative.find(it->second.native);
    // The native object may have been added again under a newer handle; that mapping must survive
    // the removal of the old one.
    if (n != m_byNative.end() && n->second == hWnd)
        m_byNative.erase(n);
    m_records.erase(it);
}

WindowRecord* WindowHandleTable::Find(HWND hWnd) {
    if (!hWnd)
        return nullptr;
    auto it = m_records.find(hWnd);
    return it == m_records.end() ? nullptr : &it->second;
}

HWND WindowHandleTable::FromNative(void* native) const {
    auto it = m_byNative.find(native);
    return it == m_byNative.end() ? nullptr : it->second;
}

void WindowHandleTable::SetParent(HWND hWnd, HWND parent) {
    WindowRecord* r = Find(hWnd);
    // Setting the same parent again changes nothing, so the window keeps its place among its
    // siblings.
    if (!r || r->parent == parent)
        return;
    if (WindowRecord* p = Find(r->parent)) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), hWnd), c.end());
    }
    r->parent = parent;
    if (WindowRecord* p = Find(parent))
        p->children.push_back(hWnd);
}
