// A real control file in a test's own temporary directory, a document opened on it with a view that records
// the hints it gets, the English resource library, and message boxes recorded and answered with OK. Modal
// dialogs are driven in place of a person through the framework's hook, on their real widgets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cdialog.h"
#include "cview.h"
#include "hint_recorder.h"
#include "lcfdoc.h"
#include "msgbox.h"

class QComboBox;
class QLineEdit;

constexpr const char* kAdminPassword = "admin-secret";
constexpr const char* kUsersPassword = "users-secret";

// Runs the dialog (or the call that shows one) with steps acting on it instead of a person.
INT_PTR RunModal(CDialog& dlg, const std::function<void(CDialog&)>& steps);
int WithModalSteps(const std::function<int()>& show, const std::function<void(CDialog&)>& steps);

// What a person does with the controls, and what they show.
QLineEdit* Edit(CDialog& dlg, int nID);
QComboBox* Combo(CDialog& dlg, int nID);
void Type(CDialog& dlg, int nID, const std::string& text); // replaces the edit's text
void Click(CDialog& dlg, int nID);
void Choose(CDialog& dlg, int nID, int nIndex); // moves a list's choice with the arrow keys
int FocusID();                                  // control id of the focused window, 0 for none
UINT EditLimit(CDialog& dlg, int nID);
std::string Str(UINT nID); // a string of the resource library

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string m_dir;
    std::string m_path;
    HMODULE m_hResources = nullptr;
    CLCFDoc* m_pDoc = nullptr;
    std::unique_ptr<HintRecorder> m_pView;
    std::vector<MessageBoxShown> m_shown;
};
