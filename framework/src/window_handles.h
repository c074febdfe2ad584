// The table of window handles: each window is a number that maps to its native object, its framework
// object, its parent and its children in creation order (which, for dialog templates, is template order).
// Plain C++: the native object is an opaque pointer to whoever implements the window.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "wintypes.h"

class CWnd;

struct WindowRecord {
    void* native = nullptr;    // the object that implements the window
    CWnd* permanent = nullptr; // the framework object attached to it, if any
    CWnd* temporary = nullptr; // a wrapper made on demand for a window nobody attached
    HWND parent = nullptr;
    std::vector<HWND> children; // creation order
    int id = 0;                 // control id
    std::string className;      // "Edit", "Button", "AfxFrameOrView", ...
    DWORD style = 0;
};

class WindowHandleTable {
public:
    static WindowHandleTable& Instance();

    HWND Add(void* native, HWND parent, int id, const std::string& className, DWORD style);
    // Forgets the window; its children stay until they are removed themselves.
    void Remove(HWND hWnd);
    WindowRecord* Find(HWND hWnd);
    HWND FromNative(void* native) const;

    // Moves the window to a new parent, at the end of its children.
    void SetParent(HWND hWnd, HWND parent);

private:
    std::unordered_map<HWND, WindowRecord> m_records;
    std::unordered_map<void*, HWND> m_byNative;
    uintptr_t m_next = 0x10000;
};
