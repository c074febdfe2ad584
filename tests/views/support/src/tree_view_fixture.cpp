/*
 * Drives the program through the widgets a user touches: mouse events go to the real tab bar and
 * tree viewport, and results are read back from the views. Open comes first, because m_pView and
 * m_pDoc are null until then. A null pView stands for m_pView, except in ChooseMode.
 */
#include "tree_view_fixture.h"

#include <QTabBar>
#include <QTest>

#include "cdoctemplate.h"
#include "childfrm.h"
#include "resource.h"
#include "tree_gestures.h"

void TreeViewTest::Open(const std::vector<LicenceSpec>& licences) {
    const std::string path = MakeControlFile(m_session.m_env.dir.path(), "acme.lcf", licences);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(m_session.Start({path}));
    m_pView = m_session.ActiveViewAs<CLCFView>();
    ASSERT_NE(m_pView, nullptr);
    m_pDoc = m_pView->GetDocument();
}

// m_pView stays on the first view, so callers pass the returned one on as pView. The result is
// null when no frame was created or its active view is of another type.
CLCFView* TreeViewTest::OpenAnotherTreeView() {
    CDocTemplate* pTemplate = m_pDoc->GetDocTemplate();
    CFrameWnd* pFrame = pTemplate->CreateNewFrame(m_pDoc, nullptr);
    if (!pFrame)
        return nullptr;
    pTemplate->InitialUpdateFrame(pFrame, m_pDoc, TRUE);
    m_session.Pump();
    return dynamic_cast<CLCFView*>(pFrame->GetActiveView());
}

CTabCtrl* TreeViewTest::TabStrip(CLCFView* pView) const {
    auto* pTabs = dynamic_cast<CTabCtrl*>((pView ? pView : m_pView)->GetDlgItem(IDC_VIEWBY));
    // EXPECT rather than ASSERT, which needs a function returning void.
    EXPECT_NE(pTabs, nullptr) << "the form binds its tab strip";
    return pTabs;
}

void TreeViewTest::ChooseMode(CLCFView* pView, int nMode) {
    auto* pBar = TabStrip(pView)->GetWidget()->findChild<QTabBar*>();
    ASSERT_NE(pBar, nullptr);
    // The mode number doubles as the tab index: mode 2 clicks the third tab, and GetViewBy must
    // then give 2.
    QTest::mouseClick(pBar, Qt::LeftButton, Qt::NoModifier, pBar->tabRect(nMode).center());
    m_session.Pump();
    ASSERT_EQ(pView->GetViewBy(), nMode);
}

void TreeViewTest::Click(HTREEITEM hItem, Qt::KeyboardModifiers modifiers, CLCFView* pView) {
    if (!pView)
        pView = m_pView;
    ASSERT_NE(hItem, nullptr);
    QTest::mouseClick(TreeViewport(pView->GetTreeCtrl()), Qt::LeftButton, modifiers,
                      LabelCentre(pView->GetTreeCtrl(), hItem));
    m_session.Pump();
}

// Unlike Click, this does not pump the session, so posted work may still be waiting on return.
void TreeViewTest::DoubleClick(HTREEITEM hItem, CLCFView* pView) {
    if (!pView)
        pView = m_pView;
    ASSERT_NE(hItem, nullptr);
    QTest::mouseDClick(TreeViewport(pView->GetTreeCtrl()), Qt::LeftButton, Qt::NoModifier,
                       LabelCentre(pView->GetTreeCtrl(), hItem));
}

// Looks only at direct children in m_pView, in tree order; an item without children gives an empty
// list.
std::vector<std::string> TreeViewTest::SelectedUnder(HTREEITEM hParent) const {
    std::vector<std::string> texts;
    for (HTREEITEM h = m_pView->GetTreeCtrl().GetChildItem(hParent); h;
         h = m_pView->GetTreeCtrl().GetNextSiblingItem(h))
        if (m_pView->HasSelectedLook(h))
            texts.push_back(m_pView->GetTreeCtrl().GetItemText(h).str());
    return texts;
}
