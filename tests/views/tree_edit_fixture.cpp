/*
 * Plays a user at the tree view with Qt mouse and key events, then reads back what came of it: the
 * entries shown, message boxes, command states, the drag cursor and the stored control file.
 * OpenLogged or OpenPath comes first, since it sets the view and document that the other helpers
 * use and attaches the hint log. Gestures go to the viewport of the view passed in, or to m_pView
 * when it is null. FileAfterClose comes last, because it ends the session and clears both
 * pointers.
 */
#include "tree_edit_fixture.h"

#include <QApplication>
#include <QTest>

#include "cursors.h"
#include "cwinapp.h"
#include "resource.h"
#include "rmadmin.h"
#include "rmapi.h"
#include "tree_gestures.h"

// Runs twice in a test that calls FileAfterClose, once from there and once from GoogleTest. The
// cleared flag and the null m_pDoc make the second run do nothing.
void TreeEditTest::TearDown() {
    if (m_bHintLogAttached && m_pDoc)
        m_pDoc->RemoveView(&m_hintLog);
    m_bHintLogAttached = false;
}

void TreeEditTest::OpenLogged(const std::vector<LicenceSpec>& licences) {
    Open(licences);
    ASSERT_NE(m_pDoc, nullptr);
    m_pDoc->AddView(&m_hintLog);
    m_bHintLogAttached = true;
}

// The session is started here without Open(), so the view and document pointers have to be filled
// in before the log can attach.
void TreeEditTest::OpenPath(const std::string& path) {
    ASSERT_TRUE(m_session.Start({path}));
    m_pView = m_session.ActiveViewAs<CLCFView>();
    ASSERT_NE(m_pView, nullptr);
    m_pDoc = m_pView->GetDocument();
    m_pDoc->AddView(&m_hintLog);
    m_bHintLogAttached = true;
}

// The access mask has to equal the level afterwards: 0 after logout, 1 with the admin password, 2
// with the users password.
void TreeEditTest::Login(int nLevel) {
    if (nLevel == 0)
        ASSERT_EQ(m_pDoc->LcfLogout(), 0);
    else
        ASSERT_EQ(m_pDoc->LcfLogin(nLevel, nLevel == 1 ? kAdminPassword : kUsersPassword), 0);
    ASSERT_EQ(m_pDoc->GetAccessMask(), unsigned(nLevel));
}

void TreeEditTest::BeginDrag(HTREEITEM hFrom, CLCFView* pView) {
    if (!pView)
        pView = m_pView;
    ASSERT_NE(hFrom, nullptr);
    const QPoint start = LabelCentre(pView->GetTreeCtrl(), hFrom);
    QTest::mousePress(TreeViewport(pView->GetTreeCtrl()), Qt::LeftButton, Qt::NoModifier, start);
    // Two pixels more than Qt's drag threshold, so the move starts a drag instead of passing for
    // an unsteady click: a threshold of 10 gives 12 pixels to the right. The button stays down
    // until DropOn.
    QTest::mouseMove(TreeViewport(pView->GetTreeCtrl()), start + QPoint(QApplication::startDragDistance() + 2, 0));
}

void TreeEditTest::MoveTo(HTREEITEM hOver, CLCFView* pView) {
    if (!pView)
        pView = m_pView;
    ASSERT_NE(hOver, nullptr);
    QTest::mouseMove(TreeViewport(pView->GetTreeCtrl()), LabelCentre(pView->GetTreeCtrl(), hOver));
}

void TreeEditTest::PressKey(Qt::Key key, CLCFView* pView) {
    QTest::keyPress(TreeViewport((pView ? pView : m_pView)->GetTreeCtrl()), key);
}

void TreeEditTest::ReleaseKey(Qt::Key key, CLCFView* pView) {
    // A modifier key's release carries its own modifier, which the event then reports as gone.
    const Qt::KeyboardModifiers held = key == Qt::Key_Control ? Qt::ControlModifier
                                       : key == Qt::Key_Shift ? Qt::ShiftModifier
                                                              : Qt::NoModifier;
    QTest::keyRelease(TreeViewport((pView ? pView : m_pView)->GetTreeCtrl()), key, held);
}

void TreeEditTest::DropOn(HTREEITEM hOver, Qt::KeyboardModifiers keys, CLCFView* pView) {
    if (!pView)
        pView = m_pView;
    ASSERT_NE(hOver, nullptr);
    QTest::mouseRelease(TreeViewport(pView->GetTreeCtrl()), Qt::LeftButton, keys,
                        LabelCentre(pView->GetTreeCtrl(), hOver));
    m_session.Pump();
}

void TreeEditTest::Drag(HTREEITEM hFrom, HTREEITEM hTo, bool bCtrl, CLCFView* pView) {
    BeginDrag(hFrom, pView);
    MoveTo(hTo, pView);
    if (bCtrl)
        PressKey(Qt::Key_Control, pView);
    DropOn(hTo, bCtrl ? Qt::ControlModifier : Qt::NoModifier, pView);
    if (bCtrl)
        ReleaseKey(Qt::Key_Control, pView);
}

void TreeEditTest::Type(Qt::Key key, Qt::KeyboardModifiers modifiers, CLCFView* pView) {
    QTest::keyClick(TreeViewport((pView ? pView : m_pView)->GetTreeCtrl()), key, modifiers);
    m_session.Pump();
}

std::string TreeEditTest::Shown(CLCFView* pView) const {
    const CTreeCtrl& tree = (pView ? pView : m_pView)->GetTreeCtrl();
    std::string text;
    for (HTREEITEM h = tree.GetChildItem(tree.GetRootItem()); h; h = tree.GetNextSiblingItem(h)) {
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about the chained + in release builds.
        if (!text.empty())
            text += ',';
        text += TreeText(tree, h);
    }
    return text;
}

std::vector<std::string> TreeEditTest::TakeBoxes() {
    std::vector<std::string> texts;
    for (const MessageBoxShown& box : m_session.m_boxes)
        texts.push_back(box.text);
    m_session.m_boxes.clear();
    return texts;
}

bool TreeEditTest::Enabled(UINT nID, CLCFView* pView) {
    CTestCmdUI state;
    state.m_nID = nID;
    (pView ? pView : m_pView)->OnCmdMsg(nID, int(CN_UPDATE_COMMAND_UI), &state, nullptr);
    return state.m_bEnabled;
}

// Finds the number by comparing handles, which relies on a repeated load of one cursor giving the
// same handle. The drag cursors must keep consecutive numbers from IDC_DRAG_MULTI_COPY to
// IDC_DRAG_MULTI_MOVE.
UINT TreeEditTest::DragCursor() const {
    const HCURSOR hShown = GetCursor();
    for (UINT nID = IDC_DRAG_MULTI_COPY; nID <= IDC_DRAG_MULTI_MOVE; ++nID)
        if (AfxGetApp()->LoadCursor(nID) == hShown)
            return nID;
    return 0;
}

namespace {
// The context is a vector's address passed as a long, so long must be as wide as a pointer.
int CollectName(long lContext, const char* pszName) {
    reinterpret_cast<std::vector<std::string>*>(lContext)->push_back(pszName);
    return 1;
}

struct Infobase {
    NFOID id;
    std::string title;
};
int CollectInfobase(long lContext, const NFOID* pId, const char* pszTitle) {
    reinterpret_cast<std::vector<Infobase>*>(lContext)->push_back({*pId, pszTitle});
    return 1;
}

// A walk that found nothing is an empty list, not a failure.
void ExpectWalked(int nResult) {
    EXPECT_TRUE(nResult == RM_OK || nResult == RM_NONE) << RM_GetErrorA();
}
} // namespace

FileContents TreeEditTest::FileAfterClose() {
    // Read while the document still exists; the file is opened by this path once the session is
    // gone.
    const std::string path = m_pDoc ? m_pDoc->GetPathName().str() : Path();
    TearDown(); // the hint log leaves the document before it closes
    m_session.End();
    m_pDoc = nullptr;
    m_pView = nullptr;

    FileContents contents;
    EXPECT_EQ(RM_Initialize(RM_INTERFACE_VERSION), 0);
    HLCF hLCF = 0;
    EXPECT_EQ(RM_OpenLCFA(path.c_str(), &hLCF), 0) << RM_GetErrorA();
    std::vector<std::string> licences;
    ExpectWalked(RM_IterateLicensesA(hLCF, "*", "", 0, 1, CollectName, reinterpret_cast<long>(&licences)));
    for (const std::string& licence : licences) {
        std::vector<Infobase> infobases;
        std::vector<std::string> users;
        ExpectWalked(RM_IterateLicenseInfobasesA(hLCF, licence.c_str(), 0, 1, CollectInfobase,
                                                 reinterpret_cast<long>(&infobases)));
        ExpectWalked(
            RM_IterateLicenseUsersA(hLCF, licence.c_str(), "*", "", 0, 1, CollectName, reinterpret_cast<long>(&users)));
        std::string text = licence + "{";
        for (size_t i = 0; i < infobases.size(); ++i) {
            text += (i ? "," : "") + infobases[i].title;
            char szPath[4096] = "";
            EXPECT_EQ(RMX_GetInfobasePathA(hLCF, licence.c_str(), &infobases[i].id, szPath, sizeof szPath), 0);
            // Keyed by licence as well as title, because one infobase can be in several licences
            // with a path in each, as Ledger is in Sales and Accounting.
            contents.paths[{licence, infobases[i].title}] = szPath;
        }
        text += ";";
        for (size_t i = 0; i < users.size(); ++i)
            text += (i ? "," : "") + users[i];
        // With Stock and bob the licence Warehouse becomes "Warehouse{Stock;bob}", and a space
        // parts it from the licence before.
        contents.text += (contents.text.empty() ? "" : " ") + text + "}";
    }
    RM_CloseLCF(hLCF);
    RM_Terminate();
    return contents;
}
