// From a help context to a topic request: the topic table and the request format.
#include "nfohelp.h"
#include "afxmsgs.h"
#include "afxres.h"
#include "cstring.h"
#include "resource.h"

namespace {
constexpr DWORD Command(UINT nID) {
    return HID_BASE_COMMAND + nID;
}
constexpr DWORD Resource(UINT nID) {
    return HID_BASE_RESOURCE + nID;
}
constexpr DWORD Prompt(UINT nID) {
    return HID_BASE_PROMPT + nID;
}
constexpr DWORD Control(UINT nID) {
    return HID_BASE_CONTROL + nID;
}
} // namespace

const HelpContextRow HelpContexts[] = {
    {Command(57667), IDS_HELPTOPIC_CONTENTS},             // help finder
    {Command(57664), IDS_HELPTOPIC_ABOUT},                // about
    {Command(57600), IDS_HELPTOPIC_FILE_NEW},             // file new
    {Command(57601), IDS_HELPTOPIC_FILE_OPEN},            // file open
    {Command(32772), IDS_HELPTOPIC_LOGIN},                // log in to the control file
    {Command(32782), IDS_HELPTOPIC_SETTINGS},             // control-file settings
    {Command(32790), IDS_HELPTOPIC_CLOSEVIEW},            // close view
    {Command(57616), IDS_HELPTOPIC_RECENT_FILES},         // first recent file
    {Command(57665), IDS_HELPTOPIC_EXIT},                 // exit
    {Command(57634), IDS_HELPTOPIC_COPY},                 // copy
    {Command(57637), IDS_HELPTOPIC_PASTE},                // paste
    {Command(32783), IDS_HELPTOPIC_DELETE},               // delete
    {Command(32779), IDS_HELPTOPIC_LICENSE_NEW},          // new licence
    {Command(32781), IDS_HELPTOPIC_LICENSE_EDIT},         // edit licence
    {Command(32784), IDS_HELPTOPIC_ADDNFO},               // add infobase
    {Command(32785), IDS_HELPTOPIC_ADDUSER},              // add user
    {Command(57648), IDS_HELPTOPIC_WINDOW_NEW},           // new window
    {Command(57650), IDS_HELPTOPIC_WINDOW_CASCADE},       // cascade windows
    {Command(57651), IDS_HELPTOPIC_WINDOW_TILE},          // tile windows
    {Command(57649), IDS_HELPTOPIC_WINDOW_ARRANGE},       // arrange icons
    {Resource(28676), IDS_HELPTOPIC_OPEN_DIALOG},         // the framework's file-open dialog
    {Resource(102), IDS_HELPTOPIC_ABOUTBOX},              // about box
    {Resource(137), IDS_HELPTOPIC_GETUSERNAME},           // user-name prompt
    {Resource(163), IDS_HELPTOPIC_GETPASSWORD},           // password prompt
    {Resource(103), IDS_HELPTOPIC_LCFVIEW},               // tree view form
    {Resource(132), IDS_HELPTOPIC_GLOBALVIEW},            // settings view form
    {Resource(149), IDS_HELPTOPIC_LICENSEVIEW},           // licence editor form
    {Resource(135), IDS_HELPTOPIC_LOGIN_DIALOG},          // login dialog
    {Resource(133), IDS_HELPTOPIC_SETPASSWORD},           // password dialog
    {Resource(10160), IDS_HELPTOPIC_ADDNFO_DIALOG},       // file dialog of the add-infobase command
    {Command(ID_EDIT_FIND), IDS_HELPTOPIC_FIND},          // find in the tree
    {Command(ID_EDIT_FIND_NEXT), IDS_HELPTOPIC_FIND},     // find next
    {Command(ID_EDIT_FIND_PREVIOUS), IDS_HELPTOPIC_FIND}, // find previous
    {Resource(IDD_FIND), IDS_HELPTOPIC_FIND},             // the find dialog
    {Command(ID_EDIT_RELOAD), IDS_HELPTOPIC_RELOAD},      // reload (F5, the Edit menu)
    {Command(33394), IDS_HELPTOPIC_REPORT},               // File > Report
    {Resource(391), IDS_HELPTOPIC_REPORT},                // the report dialog, and the save dialog of its CSV
    {Prompt(1807), IDS_HELPTOPIC_ADDUSER},                // Add User's question before a new user
    {Control(AFX_IDW_NOTICE_BAR), IDS_HELPTOPIC_NOTICE},  // a frame's notice bar and its Reload button
    {Command(33450), IDS_HELPTOPIC_UNDO},                 // Edit > Undo of the file's last change
    {Command(33451), IDS_HELPTOPIC_REDO},                 // Edit > Redo
    {Command(33452), IDS_HELPTOPIC_CHANGES},              // Edit > Changes
    {Resource(2129), IDS_HELPTOPIC_CHANGES},              // the Changes dialog
    {Command(33453), IDS_HELPTOPIC_DISCARD},              // File > Discard Changes
    {Prompt(2124), IDS_HELPTOPIC_DISCARD},                // Discard's question
};
const size_t HelpContextCount = sizeof HelpContexts / sizeof HelpContexts[0];

UINT HelpTopicStringOf(DWORD dwContext) {
    // A form view's context (bit 31, the template in bits 16 to 30, the control below) becomes the form's.
    if (dwContext & 0x80000000u)
        dwContext = HID_BASE_RESOURCE | ((dwContext & 0x7FFF0000u) >> 16);
    for (size_t i = 0; i < HelpContextCount; ++i)
        if (HelpContexts[i].dwContext == dwContext)
            return HelpContexts[i].nTopicString;
    return HelpContexts[0].nTopicString;
}

std::string FillTopicRequest(const char* pszFormat, const char* pszTopic) {
    std::string out;
    bool filled = false;
    for (const char* p = pszFormat ? pszFormat : ""; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else if (p[0] == '%' && p[1] == 's' && !filled) {
            out += pszTopic ? pszTopic : "";
            filled = true;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

void NFOHelp(DWORD dwContext) {
    CString topic, format;
    topic.LoadString(HelpTopicStringOf(dwContext));
    format.LoadString(IDS_HELP_TOPIC_REQUEST);
    VelmorHelp(nullptr, TRUE, FillTopicRequest(format, topic).c_str());
}
