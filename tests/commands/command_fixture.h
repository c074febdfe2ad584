// The program on a real control file with its tree view, and what a person does with the toolbar, the
// tree and the dialogs that the commands open.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/Qt>

#include <functional>
#include <string>
#include <vector>

#include "app_session.h"
#include "cdialog.h"
#include "control_files.h"
#include "hint_recorder.h"
#include "lcfdoc.h"
#include "lcfview.h"

class CChildFrame;
class QAction;

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The user clicks the label of the tree item at this path ({} is the control-file item), with keys held.
    void Select(const std::vector<std::string>& path, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The toolbar as the idle pass has just updated it: whether the command's button is enabled.
    bool ButtonEnabled(UINT nID);
    // The user presses the command's toolbar button (nothing happens when it is disabled).
    void Press(UINT nID);
    // Brings the child frame to the front, as a click on it would.
    void Activate(CFrameWnd* pFrame);
    // The child frames of the document's views, in the order they were opened.
    std::vector<CChildFrame*> ChildFrames() const;

    // Each modal dialog shown next takes the next of these steps instead of a person; a dialog with no step
    // left is a test failure and is cancelled.
    void AnswerDialogs(std::vector<std::function<void(CDialog&)>> steps);
    int m_nDialogsShown = 0;

    // Closes the program (the document commits) and reads the users of a licence from the file.
    std::vector<std::string> UsersInFileAfterClose(const char* pszLicense);

    std::string m_path;
    AppSession m_session;
    CLCFDoc* m_pDoc = nullptr;
    CLCFView* m_pView = nullptr;
    HintRecorder m_recorder;

private:
    QAction* ToolbarAction(UINT nID);
    std::vector<std::function<void(CDialog&)>> m_steps;
    ModalDialogHook m_previousHook;
};

// What a person does in a dialog.
void Type(CDialog& dlg, int nID, const std::string& text);
void Click(CDialog& dlg, int nID);
std::string ItemText(CDialog& dlg, int nID);
