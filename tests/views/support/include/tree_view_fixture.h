// A tree view on a real control file in a running program, with the gestures the tests need.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/Qt>
#include <string>
#include <vector>

#include "app_session.h"
#include "control_files.h"
#include "lcfdoc.h"
#include "lcfview.h"
#include "tree_text.h"

class TreeViewTest : public ::testing::Test {
protected:
    // Starts the program on a control file made of these licences; the tree view is m_pView.
    void Open(const std::vector<LicenceSpec>& licences = AcmeLicences());
    // A further tree view on the same document (as the Window menu's new window opens one).
    CLCFView* OpenAnotherTreeView();

    // The form's view-by tab strip.
    CTabCtrl* TabStrip(CLCFView* pView = nullptr) const;
    // The user picks the tab of a mode.
    void ChooseMode(CLCFView* pView, int nMode);
    // The user clicks an item's label, with keys held; the item is scrolled into view first.
    void Click(HTREEITEM hItem, Qt::KeyboardModifiers modifiers = Qt::NoModifier, CLCFView* pView = nullptr);
    void DoubleClick(HTREEITEM hItem, CLCFView* pView = nullptr);

    HTREEITEM Item(const std::vector<std::string>& path) const { return FindTreeItem(m_pView->GetTreeCtrl(), path); }
    std::string Tree(CLCFView* pView = nullptr) const {
        return TreeText((pView ? pView : m_pView)->GetTreeCtrl(), nullptr, true);
    }
    // The texts of the children of an item that show the selected look.
    std::vector<std::string> SelectedUnder(HTREEITEM hParent) const;

    AppSession m_session;
    CLCFDoc* m_pDoc = nullptr;
    CLCFView* m_pView = nullptr;
};
