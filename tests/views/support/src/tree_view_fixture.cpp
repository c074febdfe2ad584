#include "tree_view_fixture.h"

#include <QTabBar>
#include <QTest>

#include "cdoctemplate.h"
#include "childfrm.h"
#include "tree_gestures.h"

void TreeViewTest::Open(const std::vector<LicenceSpec>& licences) {
    const std::string path = MakeControlFile(m_session.m_env.dir.path(), "acme.lcf", licences);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(m_session.Start({path}));
    m_pView = m_session.ActiveViewAs<CLCFView>();
    ASSERT_NE(m_pView, nullptr);
    m_pDoc = m_pView->GetDocument();
}

CLCFView* TreeViewTest::OpenAnotherTreeView() {
    CDocTemplate* pTemplate = m_pDoc->GetDocTemplate();
    CFrameWnd* pFrame = pTemplate->CreateNewFrame(m_pDoc, nullptr);
    if (!pFrame)
        return nullptr;
    pTemplate->InitialUpdateFrame(pFrame, m_pDoc, TRUE);
    m_session.Pump();
    return dynamic_cast<CLCFView*>(pFrame->GetActiveView());
}

void TreeViewTest::ChooseMode(CLCFView* pView, int nMode) {
    auto* pBar = pView->m_tabViewBy.GetWidget()->findChild<QTabBar*>();
    ASSERT_NE(pBar, nullptr);
    QTest::mouseClick(pBar, Qt::LeftButton, Qt::NoModifier, pBar->tabRect(nMode).center());
    m_session.Pump();
    ASSERT_EQ(pView->m_nViewBy, nMode);
}

void TreeViewTest::Click(HTREEITEM hItem, Qt::KeyboardModifiers modifiers, CLCFView* pView) {
    if (!pView)
        pView = m_pView;
    ASSERT_NE(hItem, nullptr);
    QTest::mouseClick(TreeViewport(pView->m_tree), Qt::LeftButton, modifiers, LabelCentre(pView->m_tree, hItem));
    m_session.Pump();
}

void TreeViewTest::DoubleClick(HTREEITEM hItem, CLCFView* pView) {
    if (!pView)
        pView = m_pView;
    ASSERT_NE(hItem, nullptr);
    QTest::mouseDClick(TreeViewport(pView->m_tree), Qt::LeftButton, Qt::NoModifier, LabelCentre(pView->m_tree, hItem));
}

std::vector<std::string> TreeViewTest::SelectedUnder(HTREEITEM hParent) const {
    std::vector<std::string> texts;
    for (HTREEITEM h = m_pView->m_tree.GetChildItem(hParent); h; h = m_pView->m_tree.GetNextSiblingItem(h))
        if (m_pView->HasSelectedLook(h))
            texts.push_back(m_pView->m_tree.GetItemText(h).str());
    return texts;
}
