// The basic types and handles that the operating-system layer and everything above it share.
#pragma once

#include <cstdint>

typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int32_t LONG;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uint32_t LCID;
typedef uint16_t LANGID;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;

// A generic handle to an object of the operating-system layer (search handles and the like).
typedef void* HANDLE;
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

// Opaque handles: distinct pointer types so they cannot be mixed up.
#define TOLVANE_DECLARE_HANDLE(name)                                                                                   \
    struct name##__;                                                                                                   \
    typedef struct name##__* name
TOLVANE_DECLARE_HANDLE(HWND);
TOLVANE_DECLARE_HANDLE(HINSTANCE);
TOLVANE_DECLARE_HANDLE(HMENU);
TOLVANE_DECLARE_HANDLE(HICON);
TOLVANE_DECLARE_HANDLE(HCURSOR);
TOLVANE_DECLARE_HANDLE(HBITMAP);
TOLVANE_DECLARE_HANDLE(HACCEL);
TOLVANE_DECLARE_HANDLE(HKEY);
typedef HINSTANCE HMODULE;
#undef TOLVANE_DECLARE_HANDLE

#ifndef MAX_PATH
#define MAX_PATH 4096
#endif

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

inline WORD LOWORD(uintptr_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
inline WORD HIWORD(uintptr_t v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
inline WORD PRIMARYLANGID(LANGID id) {
    return static_cast<WORD>(id & 0x3FF);
}
inline LANGID LANGIDFROMLCID(LCID lcid) {
    return static_cast<LANGID>(lcid & 0xFFFF);
}
inline WORD SUBLANGID(LANGID id) {
    return static_cast<WORD>(id >> 10);
}
inline LANGID MAKELANGID(WORD primary, WORD sub) {
    return static_cast<LANGID>((sub << 10) | primary);
}

// A time-out without limit, and "nothing is due".
constexpr DWORD INFINITE = 0xFFFFFFFF;
