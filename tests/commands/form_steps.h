// What a person does in the program's forms (the licence editor, the settings view), and the licence records
// that a control file holds once the program has ended.
#pragma once

#include <string>
#include <vector>

#include "cwnd.h"
#include "rmapi.h"

// Replaces the text of the form's edit by typing it (single-line and multi-line edits).
void TypeInForm(CWnd* pForm, int nID, const std::string& text);
void ClickInForm(CWnd* pForm, int nID);
std::string FormText(CWnd* pForm, int nID);
bool FormEnabled(CWnd* pForm, int nID);
// Control id of the focused window, 0 for none.
int FocusedID();

// The licence as the file holds it; false (with a failure) when it cannot be read.
bool ReadLicenceFromFile(const std::string& path, const char* pszLicense, RMLICENSEA* pRecord);
// The names of the licences of the file, in creation order.
std::vector<std::string> LicencesInFile(const std::string& path);

// Whether the password opens the file at the store's login mode (1 or 2).
bool PasswordOpensFile(const std::string& path, int nMode, const char* pszPassword);
