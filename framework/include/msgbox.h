// Message boxes, and the hook through which tests read what is shown and answer it.
#pragma once

#include <functional>
#include <string>

#include "wintypes.h"

#define MB_OK 0x0000u
#define MB_OKCANCEL 0x0001u
#define MB_ABORTRETRYIGNORE 0x0002u
#define MB_YESNOCANCEL 0x0003u
#define MB_YESNO 0x0004u
#define MB_RETRYCANCEL 0x0005u
#define MB_TYPEMASK 0x000Fu
#define MB_ICONHAND 0x0010u
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x0020u
#define MB_ICONEXCLAMATION 0x0030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x0040u
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x00F0u
#define MB_DEFBUTTON1 0x0000u
#define MB_DEFBUTTON2 0x0100u
#define MB_DEFBUTTON3 0x0200u
#define MB_DEFMASK 0x0F00u
#define MB_TASKMODAL 0x2000u // modal for every window of the program (all boxes are, here)

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Whether a message box can be answered: by a person (a widget application is running) or by the test hook.
// Without either a box only prints its text and gives its default button.
bool AfxCanAskUser();
// Shows a message box with the text; nIDHelp is its help context (0: none). Returns the button pressed.
int AfxMessageBox(const char* pszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The same with a resource string; the help context is the string number unless another is given.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = UINT(-1));

// What a message box showed; a test hook answers it instead of a person.
struct MessageBoxShown {
    std::string text;
    UINT type;
    UINT helpId;
    std::string title = {}; // the caption the box has
};
using MessageBoxHook = std::function<int(const MessageBoxShown&)>;
// Installs a hook (an empty one removes it); returns the previous one.
MessageBoxHook AfxSetMessageBoxHook(MessageBoxHook hook);
