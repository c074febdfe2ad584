// Random sequences of what a person does with several tree views of one control file: clicks with Ctrl and
// Shift, copy and paste, drags that copy or move (with Shift or Ctrl held from the press or only at the drop),
// delete, mode switches, scrolling, the licence editor (new licences and the texts of existing ones), Add User
// and Add Infobases (among them files of a known infobase under another title), undo and redo, logins at
// level 1 and level 2, another program's commit and Reload. After every step every view's whole tree must be
// what a build of its mode shows, each view's item model must pass Qt's model checks, every view that the
// step did not work in shows its first item on show where it stood (when that item remains), and at level 2
// the licences, their infobases and their texts stay as they were.
//
// TOLVANE_TREE_STEPS sets the number of steps (default 2,000), TOLVANE_TREE_SEED the first seed. A failing
// sequence is shrunk to a short one that still fails and printed with its seed.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "addinfobase.h"
#include "app_session.h"
#include "cdialog.h"
#include "cdoctemplate.h"
#include "control_files.h"
#include "every_view.h"
#include "hint_recorder.h"
#include "lcfdoc.h"
#include "licenseview.h"
#include "mainfrm.h"
#include "resource.h"
#include "rmadmin.h"
#include "rmapi.h"
#include "test_env.h"
#include "tree_gestures.h"

namespace {

enum Op {
    kClick,
    kCtrlClick,
    kShiftClick,
    kExpand,
    kCopy,
    kPaste,
    kDrag,
    kCtrlDrag,
    kDelete,
    kNextMode,
    kPreviousMode,
    kNewLicence,
    kAddUser,
    kAddInfobase,
    kOtherProgram,
    kReload,
    kShiftDrag,
    kScroll,
    kEditLicence,
    kUndo,
    kRedo,
    kLogin,
    kArrowKey,
    kOps
};
const char* const kOpNames[kOps] = {
    "click",         "ctrl-click",   "shift-click", "expand/collapse", "copy",
    "click+paste",   "drag move",    "drag copy",   "delete",          "next mode",
    "previous mode", "new licence",  "add user",    "add infobase",    "other program+reload",
    "reload",        "drag shift",   "scroll",      "licence text",    "undo",
    "redo",          "login 1 or 2", "arrow key"};
// How often each step is drawn, per mille.
const int kWeights[kOps] = {90, 75, 45, 55, 55, 90, 80, 50, 65, 30, 15, 20, 35, 25, 7, 8, 40, 70, 20, 25, 15, 10, 50};

struct Step {
    Op op;
    int nView;  // which of the views works
    unsigned a; // picks an item (its place among the view's items, modulo their number), a name, a file
    unsigned b; // picks the drop target, or a sibling of the caret
};

std::string Describe(const Step& step) {
    std::ostringstream out;
    out << kOpNames[step.op] << " in view " << step.nView << " (" << step.a << ", " << step.b << ")";
    return out.str();
}

constexpr int kViews = 4;
const char* const kUserNames[] = {"dave", "erin", "guest 13", "Guest", "alice", "Zoe", "zoe", "Anna Berg"};

std::vector<LicenceSpec> StepLicences() {
    return {
        {"Sales", {"Ledger", "Handbook"}, {"alice", "carol", "guest 13"}},
        {"Accounting", {"Ledger", "Stock"}, {"alice", "bob", "Guest"}},
        {"Warehouse", {"Stock"}, {"bob"}},
        {"Payroll", {"Personnel", "Handbook"}, {"fatima", "karin", "alice"}},
        {"Spare", {}, {}},
    };
}

// The control file and the infobase files of every run, made once: each run works on a copy of the file.
struct Template {
    test_env::TempDir dir;
    std::string path;
    std::vector<std::string> infobaseFiles; // with kInfobasePassword
};

Template& TheTemplate() {
    static Template* pTemplate = [] {
        auto* p = new Template;
        p->path = MakeControlFile(p->dir.path(), "steps.lcf", StepLicences());
        // Files to add: one known to the file, one of another identity under a known title, one whose title
        // differs from a known one in case only, and a new one.
        p->infobaseFiles.push_back(p->dir / "Stock.nfo");
        std::filesystem::create_directories(p->dir / "other");
        EXPECT_EQ(RM_Initialize(RM_INTERFACE_VERSION), 0);
        for (const char* pszTitle : {"Ledger", "stock", "Census"}) {
            const std::string file = p->dir / (std::string("other/") + pszTitle + ".nfo");
            EXPECT_EQ(RMX_CreateInfobaseFileA(file.c_str(), pszTitle, kInfobasePassword), 0) << RM_GetErrorA();
            p->infobaseFiles.push_back(file);
        }
        RM_Terminate();
        // Known infobases under other titles (one of them the title of another infobase): the view by infobase
        // lists an infobase under the title its first licence gives it, which changes as its licences change.
        std::filesystem::create_directories(p->dir / "retitled");
        for (const auto& [from, title] :
             {std::pair<std::string, std::string>{"Stock", "Inventory"}, {"Handbook", "Ledger"}}) {
            const std::string file = p->dir / ("retitled/" + from + ".nfo");
            EXPECT_TRUE(CopyRetitled(p->dir / (from + ".nfo"), file, title)) << file;
            p->infobaseFiles.push_back(file);
        }
        return p;
    }();
    return *pTemplate;
}

// How many view-steps held a scrolled view's first item in place, and how many steps ran at level 2.
size_t s_nScrolledKept = 0, s_nLevel2Steps = 0, s_nLevel2UserChanges = 0, s_nRetitled = 0;

// Every message of Qt's model checks, recorded.
std::vector<std::string>* s_pModelMessages = nullptr;
QtMessageHandler s_previousHandler = nullptr;
void RecordModelMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (s_pModelMessages && context.category && std::string(context.category) == "qt.modeltest") {
        s_pModelMessages->push_back(message.toStdString());
        return;
    }
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

// One run of steps on a fresh copy of the file, in a program of its own.
class StepRun {
public:
    StepRun() {
        m_session = std::make_unique<AppSession>();
        const std::string path = m_session->m_env.dir / "steps.lcf";
        std::filesystem::copy_file(TheTemplate().path, path);
        m_session->m_answer = [](const MessageBoxShown& box) {
            return (box.type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
        };
        if (!m_session->Start({path}))
            return;
        m_views.push_back(m_session->ActiveViewAs<CLCFView>());
        if (!m_views[0])
            return;
        m_pDoc = m_views[0]->GetDocument();
        for (int n = 1; n < kViews + 1; ++n)
            m_views.push_back(OpenTreeView());
        for (CLCFView* pView : m_views)
            if (!pView)
                return;
        m_pFresh = std::make_unique<FreshBuilds>(m_views.back());
        m_views.pop_back(); // the last one only shows builds
        // Windows small enough that their trees scroll.
        for (CLCFView* pView : m_views)
            pView->GetParentFrame()->GetWidget()->resize(320, 240);
        m_session->Pump();
        m_pDoc->AddView(&m_hints);
        m_bHintsAttached = true;
        m_previousDialogHook = AfxSetModalDialogHook([this](CDialog& dlg) { AnswerDialog(dlg); });
        s_pModelMessages = &m_modelMessages;
        s_previousHandler = qInstallMessageHandler(RecordModelMessage);
        for (CLCFView* pView : m_views)
            m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
                Model(pView), QAbstractItemModelTester::FailureReportingMode::Warning));
        m_bReady = m_pDoc->LcfLogin(1, kAdminPassword) == 0;
        m_nLevel = 1;
    }
    ~StepRun() {
        m_testers.clear();
        qInstallMessageHandler(s_previousHandler);
        s_pModelMessages = nullptr;
        AfxSetModalDialogHook(m_previousDialogHook);
        if (m_bHintsAttached && m_pDoc)
            m_pDoc->RemoveView(&m_hints);
        m_session->End();
    }
    StepRun(const StepRun&) = delete;
    StepRun& operator=(const StepRun&) = delete;

    bool Ready() const { return m_bReady; }
    // What the run did: the hints the document sent, and the message boxes shown.
    size_t Hints() const { return m_hints.m_hints.size(); }
    // The hints of licence texts saved and of undone or redone steps (those the document sends itself).
    size_t HintsOf(long lHint) const {
        return size_t(std::count_if(m_hints.m_hints.begin(), m_hints.m_hints.end(),
                                    [&](const HintRecorder::Hint& hint) { return hint.lHint == lHint; }));
    }
    size_t Boxes() const { return m_session->m_boxes.size(); }

    // Runs the steps; the index of the first one after which something is wrong, with what, or -1.
    int Run(const std::vector<Step>& steps, std::string& why) {
        for (size_t i = 0; i < steps.size(); ++i) {
            std::vector<FirstShown> firstShown;
            std::vector<std::map<unsigned long, std::string>> titles;
            for (CLCFView* pView : m_views) {
                firstShown.push_back(FirstShownOf(pView));
                titles.push_back(TopInfobaseTitles(pView));
            }
            const int nLevelBefore = m_nLevel;
            const std::string licencesBefore = nLevelBefore == 2 ? LicencesAndInfobases() : std::string();
            const size_t nHintsBefore = m_hints.m_hints.size();
            Do(steps[i]);
            if (!m_modelMessages.empty()) {
                why = "the model checks of a view failed: " + m_modelMessages.front();
                return int(i);
            }
            if (nLevelBefore == 2 && m_nLevel == 2) {
                ++s_nLevel2Steps;
                // What level 2 may do: attach and detach users.
                for (size_t h = nHintsBefore; h < m_hints.m_hints.size(); ++h) {
                    const HintRecorder::Hint& hint = m_hints.m_hints[h];
                    if ((hint.lHint == LCFHINT_ITEM_ADD || hint.lHint == LCFHINT_ITEM_REMOVE) &&
                        (hint.nType1 == LCFITEM_USER || hint.nType2 == LCFITEM_USER))
                        ++s_nLevel2UserChanges;
                }
                const std::string licencesAfter = LicencesAndInfobases();
                if (licencesAfter != licencesBefore) {
                    why = "at level 2 the licences and infobases changed from\n  " + licencesBefore + "\nto\n  " +
                          licencesAfter;
                    return int(i);
                }
            }
            for (size_t v = 0; v < m_views.size(); ++v)
                for (const auto& [dwNfo, title] : TopInfobaseTitles(m_views[v]))
                    if (auto it = titles[v].find(dwNfo); it != titles[v].end() && it->second != title)
                        ++s_nRetitled;
            if (!m_workingMoved.empty()) {
                why = "the view that pasted: " + std::exchange(m_workingMoved, std::string());
                return int(i);
            }
            const CLCFView* pWorking =
                WorksInTree(steps[i].op) ? m_views[size_t(steps[i].nView) % m_views.size()] : nullptr;
            for (size_t v = 0; v < m_views.size(); ++v) {
                if (m_views[v] == pWorking)
                    continue;
                const std::string moved = MovedFrom(m_views[v], firstShown[v]);
                if (!moved.empty()) {
                    why = "view " + std::to_string(v) + " in mode " + std::to_string(m_views[v]->GetViewBy()) + ": " +
                          moved;
                    return int(i);
                }
            }
            std::string fresh[3];
            for (size_t v = 0; v < m_views.size(); ++v) {
                const int nMode = m_views[v]->GetViewBy();
                if (fresh[nMode].empty())
                    fresh[nMode] = m_pFresh->Of(nMode);
                const std::string shown = TreeDump(*m_views[v]);
                if (shown != fresh[nMode]) {
                    why = "view " + std::to_string(v) + " in mode " + std::to_string(nMode) + " shows\n  " + shown +
                          "\nwhere a build shows\n  " + fresh[nMode];
                    return int(i);
                }
            }
        }
        return -1;
    }

private:
    // The first item a view shows, by the kinds and identifiers of its path, and where it stands.
    struct FirstShown {
        std::vector<std::pair<int, unsigned long>> path;
        long nTop = 0;
    };
    static FirstShown FirstShownOf(CLCFView* pView) {
        const CTreeCtrl& tree = pView->GetTreeCtrl();
        FirstShown shown;
        HTREEITEM hFirst = tree.GetFirstVisibleItem();
        for (HTREEITEM h = hFirst; h; h = tree.GetParentItem(h))
            shown.path.insert(shown.path.begin(), {pView->TreeItemKind(h), pView->TreeItemID(h)});
        CRect rc;
        if (hFirst && tree.GetItemRect(hFirst, &rc, FALSE))
            shown.nTop = rc.top;
        return shown;
    }
    // The infobases at the top of a view by infobase, with the titles they are listed under.
    static std::map<unsigned long, std::string> TopInfobaseTitles(CLCFView* pView) {
        std::map<unsigned long, std::string> titles;
        const CTreeCtrl& tree = pView->GetTreeCtrl();
        if (pView->GetViewBy() == LCFITEM_NFO && tree.GetRootItem())
            for (HTREEITEM h = tree.GetChildItem(tree.GetRootItem()); h; h = tree.GetNextSiblingItem(h))
                titles.emplace(pView->TreeItemID(h), tree.GetItemText(h).str());
        return titles;
    }
    // What is wrong with the place of the item a view showed first: "" when it stands where it stood, is gone
    // or hidden, or could only move down because the tree is scrolled as far as it goes.
    static std::string MovedFrom(CLCFView* pView, const FirstShown& shown) {
        const CTreeCtrl& tree = pView->GetTreeCtrl();
        HTREEITEM hItem = nullptr;
        for (const auto& [nKind, dwID] : shown.path) {
            HTREEITEM hParent = hItem;
            hItem = hParent
                        ? tree.FindChildItem(hParent, nKind, dwID)
                        : (tree.GetRootItem() && pView->TreeItemKind(tree.GetRootItem()) == nKind ? tree.GetRootItem()
                                                                                                  : nullptr);
            if (!hItem)
                return "";
            if (hParent && !(tree.GetItemState(hParent, TVIS_EXPANDED) & TVIS_EXPANDED))
                return "";
        }
        if (!hItem)
            return "";
        if (shown.path.size() > 1)
            ++s_nScrolledKept;
        CRect rc;
        tree.GetItemRect(hItem, &rc, FALSE);
        const QScrollBar* pBar = qobject_cast<QAbstractItemView*>(tree.GetWidget())->verticalScrollBar();
        if (rc.top == shown.nTop || (rc.top > shown.nTop && pBar->value() == pBar->maximum()))
            return "";
        return "the item it showed first, " + tree.GetItemText(hItem).str() + ", moved from " +
               std::to_string(shown.nTop) + " to " + std::to_string(rc.top) + " (first on show now: " +
               (tree.GetFirstVisibleItem() ? tree.GetItemText(tree.GetFirstVisibleItem()).str() : "none") + ")";
    }
    // Whether the step's gestures work in the tree of its view, which may then scroll to the item they reach;
    // the other steps are commands, and no view may scroll for them.
    static bool WorksInTree(Op op) {
        switch (op) {
        case kOtherProgram:
        case kReload:
        case kUndo:
        case kRedo:
        case kLogin:
        case kNewLicence:
        case kAddUser:
        case kAddInfobase:
        case kEditLicence:
            return false;
        default:
            return true;
        }
    }
    // The licences in the file's order with their texts and infobases: what level 2 may not change.
    std::string LicencesAndInfobases() {
        std::vector<std::pair<std::string, unsigned long>> rows;
        const auto collect = [](const char* pszName, int, unsigned long dwID, long lContext) -> int {
            reinterpret_cast<std::vector<std::pair<std::string, unsigned long>>*>(lContext)->emplace_back(
                pszName ? pszName : "", dwID);
            return 1;
        };
        std::string out;
        m_pDoc->LcfItemEnum(LCFITEM_FILE, 0, LCFITEM_LICENSE, collect, reinterpret_cast<long>(&rows));
        for (const auto& [name, dwLicense] : std::vector<std::pair<std::string, unsigned long>>(rows)) {
            RMLICENSEA data{};
            m_pDoc->LcfLicenseRead(dwLicense, &data);
            out += name + "[" + data.szText1 + "|" + data.szText2 + "|" + data.szText3 + "|" + data.szText4 + "]{";
            rows.clear();
            m_pDoc->LcfItemEnum(LCFITEM_LICENSE, dwLicense, LCFITEM_NFO, collect, reinterpret_cast<long>(&rows));
            for (const auto& [title, dwNfo] : rows)
                out += title + ":" + std::to_string(dwNfo) + ",";
            out += "} ";
        }
        return out;
    }

    CLCFView* OpenTreeView() {
        CDocTemplate* pTemplate = m_pDoc->GetDocTemplate();
        CFrameWnd* pFrame = pTemplate->CreateNewFrame(m_pDoc, nullptr);
        if (!pFrame)
            return nullptr;
        pTemplate->InitialUpdateFrame(pFrame, m_pDoc, TRUE);
        m_session->Pump();
        return dynamic_cast<CLCFView*>(pFrame->GetActiveView());
    }
    static QAbstractItemModel* Model(CLCFView* pView) {
        auto* pTree = qobject_cast<QAbstractItemView*>(pView->GetTreeCtrl().GetWidget());
        return pTree ? pTree->model() : nullptr;
    }

    // Every item of the view in tree order, collapsed branches included.
    static std::vector<HTREEITEM> Items(CLCFView* pView) {
        const CTreeCtrl& tree = pView->GetTreeCtrl();
        std::vector<HTREEITEM> items;
        for (HTREEITEM h = tree.GetRootItem(); h;) {
            items.push_back(h);
            HTREEITEM hNext = tree.GetChildItem(h);
            for (HTREEITEM hUp = h; !hNext && hUp; hUp = tree.GetParentItem(hUp))
                hNext = tree.GetNextSiblingItem(hUp);
            h = hNext;
        }
        return items;
    }
    // The item a pick names, its branch opened as a person opens it to reach the item.
    HTREEITEM Reach(CLCFView* pView, HTREEITEM hItem) {
        CTreeCtrl& tree = pView->GetTreeCtrl();
        for (HTREEITEM h = tree.GetParentItem(hItem); h; h = tree.GetParentItem(h))
            tree.Expand(h, TVE_EXPAND);
        return hItem;
    }
    HTREEITEM Pick(CLCFView* pView, unsigned a) {
        const std::vector<HTREEITEM> items = Items(pView);
        return Reach(pView, items[a % items.size()]);
    }
    // A sibling of the caret most of the time, so that Ctrl and Shift build selections; else any item.
    HTREEITEM PickNearCaret(CLCFView* pView, unsigned a, unsigned b) {
        CTreeCtrl& tree = pView->GetTreeCtrl();
        HTREEITEM hCaret = tree.GetSelectedItem();
        HTREEITEM hParent = hCaret ? tree.GetParentItem(hCaret) : nullptr;
        if (!hParent || b % 10 >= 8)
            return Pick(pView, a);
        std::vector<HTREEITEM> siblings;
        for (HTREEITEM h = tree.GetChildItem(hParent); h; h = tree.GetNextSiblingItem(h))
            siblings.push_back(h);
        return Reach(pView, siblings[a % siblings.size()]);
    }

    QWidget* Viewport(CLCFView* pView) { return TreeViewport(pView->GetTreeCtrl()); }
    void ClickItem(CLCFView* pView, HTREEITEM hItem, Qt::KeyboardModifiers keys) {
        QTest::mouseClick(Viewport(pView), Qt::LeftButton, keys, LabelCentre(pView->GetTreeCtrl(), hItem));
        m_session->Pump();
    }
    void Key(CLCFView* pView, Qt::Key key, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QTest::keyClick(Viewport(pView), key, keys);
        m_session->Pump();
    }
    void Command(UINT nID) {
        m_session->MainFrame()->SendMessage(WM_COMMAND, nID);
        m_session->Pump();
    }

    void AnswerDialog(CDialog& dlg) {
        ++m_nDialog;
        auto* pEdit =
            dlg.GetDlgItem(IDC_VALUE) ? qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_VALUE)->GetWidget()) : nullptr;
        if (auto* pFiles = dynamic_cast<CAddInfobase*>(&dlg)) {
            pFiles->SetSelectedFiles({m_dialogFile});
            return;
        }
        // A prompt: the first is answered, one asked again after a refusal is cancelled.
        if (pEdit && m_nDialog <= m_nDialogsToAnswer) {
            QTest::keyClick(pEdit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(pEdit, QString::fromStdString(m_dialogText));
            QTest::mouseClick(dlg.GetDlgItem(IDOK)->GetWidget(), Qt::LeftButton);
        } else if (CWnd* pCancel = dlg.GetDlgItem(IDCANCEL)) {
            QTest::mouseClick(pCancel->GetWidget(), Qt::LeftButton);
        }
    }

    // Whether this program has changed the file: it then holds the file's write lock until it ends.
    bool ChangedHere() const {
        for (const HintRecorder::Hint& hint : m_hints.m_hints)
            if (hint.lHint == LCFHINT_LICENSE_NEW || hint.lHint == LCFHINT_ITEM_ADD ||
                hint.lHint == LCFHINT_LICENSE_CHANGE || hint.lHint == LCFHINT_ITEM_REMOVE ||
                (hint.lHint == LCFHINT_ITEM_DELETE && hint.pSender))
                return true;
        return false;
    }

    void Do(const Step& step) {
        CLCFView* pView = m_views[size_t(step.nView) % m_views.size()];
        // The person works in that window.
        m_session->MainFrame()->MDIActivate(pView->GetParentFrame());
        m_session->Pump();
        CTreeCtrl& tree = pView->GetTreeCtrl();
        switch (step.op) {
        case kClick:
            ClickItem(pView, Pick(pView, step.a), Qt::NoModifier);
            break;
        case kCtrlClick:
            ClickItem(pView, PickNearCaret(pView, step.a, step.b), Qt::ControlModifier);
            break;
        case kShiftClick:
            ClickItem(pView, PickNearCaret(pView, step.a, step.b), Qt::ShiftModifier);
            break;
        case kExpand: {
            HTREEITEM hItem = Pick(pView, step.a);
            tree.Expand(hItem, TVE_TOGGLE);
            m_session->Pump();
            break;
        }
        case kCopy:
            Key(pView, Qt::Key_C, Qt::ControlModifier);
            break;
        case kPaste: {
            ClickItem(pView, Pick(pView, step.a), Qt::NoModifier);
            // The paste itself scrolls this view no more than the others.
            const FirstShown shown = FirstShownOf(pView);
            Key(pView, Qt::Key_V, Qt::ControlModifier);
            m_workingMoved = MovedFrom(pView, shown);
            break;
        }
        case kDrag:
        case kCtrlDrag:
        case kShiftDrag: {
            // From an item of the selection when there is one, most of the time.
            HTREEITEM hFrom = nullptr;
            if (step.b % 4 != 0)
                for (HTREEITEM h : Items(pView))
                    if (pView->HasSelectedLook(h) && !hFrom)
                        hFrom = Reach(pView, h);
            if (!hFrom)
                hFrom = Pick(pView, step.a);
            HTREEITEM hTo = Pick(pView, step.b);
            // The key that makes the drop a copy, pressed at the drop; now and then Shift or Ctrl is held from
            // the press on (the press then selects as a Shift- or Ctrl-click does), and let go before the drop.
            const Qt::Key dropKey = step.op == kCtrlDrag    ? Qt::Key_Control
                                    : step.op == kShiftDrag ? Qt::Key_Shift
                                                            : Qt::Key_unknown;
            const Qt::Key pressKey = step.b % 5 != 0 ? Qt::Key_unknown : (step.a % 2 ? Qt::Key_Shift : Qt::Key_Control);
            const auto modifier = [](Qt::Key key) {
                return key == Qt::Key_Control ? Qt::ControlModifier
                       : key == Qt::Key_Shift ? Qt::ShiftModifier
                                              : Qt::NoModifier;
            };
            const QPoint start = LabelCentre(tree, hFrom);
            if (pressKey != Qt::Key_unknown)
                QTest::keyPress(Viewport(pView), pressKey);
            QTest::mousePress(Viewport(pView), Qt::LeftButton, modifier(pressKey), start);
            QTest::mouseMove(Viewport(pView), start + QPoint(QApplication::startDragDistance() + 2, 0));
            if (pressKey != Qt::Key_unknown)
                QTest::keyRelease(Viewport(pView), pressKey, modifier(pressKey));
            if (!pView->IsDragging()) {
                // The press found nothing to drag (it may have taken the item out of a selection).
                QTest::mouseRelease(Viewport(pView), Qt::LeftButton, Qt::NoModifier, start);
                m_session->Pump();
                break;
            }
            const QPoint end = LabelCentre(tree, hTo);
            QTest::mouseMove(Viewport(pView), end);
            if (dropKey != Qt::Key_unknown)
                QTest::keyPress(Viewport(pView), dropKey);
            QTest::mouseRelease(Viewport(pView), Qt::LeftButton, modifier(dropKey), end);
            if (dropKey != Qt::Key_unknown)
                QTest::keyRelease(Viewport(pView), dropKey, modifier(dropKey));
            m_session->Pump();
            break;
        }
        case kScroll: {
            QScrollBar* pBar = qobject_cast<QAbstractItemView*>(tree.GetWidget())->verticalScrollBar();
            pBar->setValue(int(step.a % unsigned(pBar->maximum() + 1)));
            m_session->Pump();
            break;
        }
        case kEditLicence: {
            if (m_pDoc->GetActiveID(LCFITEM_LICENSE) == 0)
                break;
            Command(ID_LICENSE_EDIT);
            auto* pEditor = m_session->ActiveViewAs<CLicenseView>();
            if (!pEditor)
                break;
            // The first text, which an existing licence's editor gives the focus; a level-2 login may not change
            // it, and its editor's fields and Save take nothing.
            auto* pText = qobject_cast<QLineEdit*>(pEditor->GetDlgItem(IDC_LICENSE_TEXT1)->GetWidget());
            pText->setFocus();
            QTest::keyClick(pText, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(pText, QString::fromStdString("Text " + std::to_string(step.b % 7)));
            QTest::mouseClick(pEditor->GetDlgItem(IDC_LICENSE_SAVE)->GetWidget(), Qt::LeftButton);
            m_session->Pump();
            CloseEditors();
            break;
        }
        case kArrowKey: {
            // The caret moved by the keys, with Shift (the selection follows) or Ctrl (the tree scrolls).
            const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Right};
            const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier};
            Key(pView, keys[step.a % std::size(keys)], modifiers[step.b % std::size(modifiers)]);
            break;
        }
        case kUndo:
            Command(ID_EDIT_UNDO_STEP);
            break;
        case kRedo:
            Command(ID_EDIT_REDO_STEP);
            break;
        case kLogin: {
            const int nLevel = step.a % 3 == 0 ? 2 : 1;
            if (m_pDoc->LcfLogin(nLevel, nLevel == 1 ? kAdminPassword : kUsersPassword) == 0) {
                m_nLevel = nLevel;
                m_pDoc->UpdateAllViews(nullptr, LCFHINT_LOGIN, nullptr);
                m_session->Pump();
            }
            break;
        }
        case kDelete:
            Key(pView, Qt::Key_Delete);
            break;
        case kNextMode:
            Key(pView, Qt::Key_PageDown, Qt::ControlModifier);
            break;
        case kPreviousMode:
            Key(pView, Qt::Key_PageUp, Qt::ControlModifier);
            break;
        case kNewLicence: {
            Command(ID_LICENSE_NEW);
            auto* pEditor = m_session->ActiveViewAs<CLicenseView>();
            if (!pEditor)
                break;
            auto* pName = qobject_cast<QLineEdit*>(pEditor->GetDlgItem(IDC_LICENSE_NAME)->GetWidget());
            pName->setFocus();
            QTest::keyClicks(pName, QString::fromStdString("New " + std::to_string(++m_nNewLicences)));
            QTest::mouseClick(pEditor->GetDlgItem(IDC_LICENSE_SAVE)->GetWidget(), Qt::LeftButton);
            m_session->Pump();
            CloseEditors();
            break;
        }
        case kAddUser:
            if (m_pDoc->GetActiveID(LCFITEM_LICENSE) == 0)
                break;
            m_dialogText = kUserNames[step.a % std::size(kUserNames)];
            m_nDialog = 0;
            m_nDialogsToAnswer = 1;
            Command(ID_LICENSE_ADDUSER);
            break;
        case kAddInfobase:
            if (m_pDoc->GetActiveID(LCFITEM_LICENSE) == 0)
                break;
            m_dialogFile = TheTemplate().infobaseFiles[step.a % TheTemplate().infobaseFiles.size()];
            m_dialogText = kInfobasePassword;
            m_nDialog = 0;
            m_nDialogsToAnswer = 2; // the file dialog, then the password
            Command(ID_LICENSE_ADDNFO);
            break;
        case kOtherProgram: {
            // Another program can commit only while this one holds no change of its own.
            if (ChangedHere())
                break;
            const std::vector<LicenceSpec> licences = StepLicences();
            const std::string licence = licences[step.a % licences.size()].name;
            const std::string user = kUserNames[step.b % std::size(kUserNames)];
            const std::string command = std::string(TOLVANE_BIN_DIR) + "/lcftool " +
                                        (step.b % 2 ? "attach '" : "detach '") + m_pDoc->GetPathName().str() +
                                        "' --licence '" + licence + "' --user '" + user + "' >/dev/null 2>&1";
            test_env::RunWithInputLine(command, kAdminPassword);
            // Until the user reloads the views show the file as it was (the notice asks for the reload).
            Command(ID_EDIT_RELOAD);
            break;
        }
        case kReload:
            Command(ID_EDIT_RELOAD);
            break;
        case kOps:
            break;
        }
    }

    // An editor that Save did not close (level 2 saves nothing) closes without saving.
    void CloseEditors() {
        for (int n = 0; n < 3; ++n) {
            auto* pEditor = m_session->ActiveViewAs<CLicenseView>();
            if (!pEditor)
                return;
            pEditor->GetParentFrame()->SendMessage(WM_CLOSE);
            m_session->Pump();
        }
    }

    std::unique_ptr<AppSession> m_session;
    CLCFDoc* m_pDoc = nullptr;
    int m_nLevel = 0;
    std::string m_workingMoved; // what the step's own change did to the place of its view's first item
    std::vector<CLCFView*> m_views;
    std::unique_ptr<FreshBuilds> m_pFresh;
    HintRecorder m_hints;
    bool m_bHintsAttached = false;
    bool m_bReady = false;
    ModalDialogHook m_previousDialogHook;
    std::vector<std::string> m_modelMessages;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
    int m_nNewLicences = 0;
    std::string m_dialogText, m_dialogFile;
    int m_nDialog = 0, m_nDialogsToAnswer = 0;
};

std::vector<Step> RandomSteps(unsigned nSeed, int nCount) {
    std::mt19937 random(nSeed);
    std::discrete_distribution<int> op(std::begin(kWeights), std::end(kWeights));
    std::vector<Step> steps;
    for (int i = 0; i < nCount; ++i)
        steps.push_back({Op(op(random)), int(random() % kViews), unsigned(random() % 1000), unsigned(random() % 1000)});
    // Another program can commit only before this one changes the file: half the runs begin with it.
    if (!steps.empty() && random() % 2)
        steps.front().op = kOtherProgram;
    return steps;
}

// Whether the steps fail in a run of their own; the failing step and why.
size_t s_nHints = 0, s_nBoxes = 0, s_nTextHints = 0;
int Fails(const std::vector<Step>& steps, std::string& why) {
    StepRun run;
    if (!run.Ready()) {
        why = "the program did not start";
        return 0;
    }
    const int nFailed = run.Run(steps, why);
    s_nHints += run.Hints();
    s_nTextHints += run.HintsOf(LCFHINT_LICENSE_CHANGE);
    s_nBoxes += run.Boxes();
    return nFailed;
}

// Drops pieces of a failing sequence while it still fails, halving the piece down to one step.
std::vector<Step> Shrink(std::vector<Step> steps, std::string& why) {
    int nTries = 0;
    for (size_t nPiece = std::max<size_t>(steps.size() / 2, 1); nPiece >= 1 && nTries < 150; nPiece /= 2) {
        for (size_t nAt = 0; nAt < steps.size() && steps.size() > 1 && nTries < 150;) {
            std::vector<Step> shorter(steps.begin(), steps.begin() + long(nAt));
            shorter.insert(shorter.end(), steps.begin() + long(std::min(nAt + nPiece, steps.size())), steps.end());
            ++nTries;
            std::string shorterWhy;
            const int nFailed = Fails(shorter, shorterWhy);
            if (nFailed >= 0) {
                steps.assign(shorter.begin(), shorter.begin() + nFailed + 1);
                why = shorterWhy;
            } else {
                nAt += nPiece;
            }
        }
        if (nPiece == 1)
            break;
    }
    return steps;
}

int EnvNumber(const char* pszName, int nDefault) {
    const char* pszValue = std::getenv(pszName);
    return pszValue && *pszValue ? std::atoi(pszValue) : nDefault;
}

TEST(TreeStepsTest, EveryViewShowsWhatABuildOfItsModeShowsAfterEveryStep) {
    ASSERT_FALSE(TheTemplate().path.empty());
    const int nSteps = EnvNumber("TOLVANE_TREE_STEPS", 2000);
    const unsigned nFirstSeed = unsigned(EnvNumber("TOLVANE_TREE_SEED", 1));
    // Runs of a few hundred steps, each on a fresh copy of the file with a seed of its own.
    constexpr int kRunLength = 200;
    int nDone = 0;
    for (unsigned nSeed = nFirstSeed; nDone < nSteps; ++nSeed) {
        const std::vector<Step> steps = RandomSteps(nSeed, std::min(kRunLength, nSteps - nDone));
        std::string why;
        const int nFailed = Fails(steps, why);
        if (nFailed >= 0) {
            std::vector<Step> failing(steps.begin(), steps.begin() + nFailed + 1);
            failing = Shrink(failing, why);
            std::string text;
            for (const Step& step : failing)
                text += "\n  " + Describe(step);
            FAIL() << "seed " << nSeed << ": after step " << nFailed + 1 << " of " << steps.size() << "; shrunk to "
                   << failing.size() << " steps:" << text << "\n"
                   << why;
        }
        nDone += int(steps.size());
    }
    // Level 2 may change users: over many steps at level 2 some of them attach or detach one.
    if (s_nLevel2Steps >= 200) {
        EXPECT_GT(s_nLevel2UserChanges, 0u) << s_nLevel2Steps << " steps at level 2 changed no user";
    }
    std::printf("%d steps in %d views, seeds from %u: %zu hints sent (%zu of licence records), %zu message boxes, %zu "
                "steps at level 2 (%zu changes of users), a scrolled view's first item kept %zu times, %zu infobases "
                "listed under another "
                "title\n",
                nDone, kViews, nFirstSeed, s_nHints, s_nTextHints, s_nBoxes, s_nLevel2Steps, s_nLevel2UserChanges,
                s_nScrolledKept, s_nRetitled);
}

} // namespace
