// The print preview of a formatted document, from which the user prints it or saves it as PDF.
#pragma once

#include <functional>

class CWnd;

// Shows the document (HTML) in a modal print preview titled pszTitle (plain text) over pParent's window.
void AfxPrintPreviewHtml(CWnd* pParent, const char* pszTitle, const char* pszHtml);

// Tests: the hook gets the title and the document instead of the preview being shown.
using PrintPreviewHook = std::function<void(const char* pszTitle, const char* pszHtml)>;
PrintPreviewHook AfxSetPrintPreviewHook(PrintPreviewHook hook);
