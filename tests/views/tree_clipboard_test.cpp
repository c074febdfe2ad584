// The view's own clipboard: copy and paste with the keys, the copy source of an infobase, the pairing and
// access refusals, and the context menus with the keyboard commands that open them.
#include <QTest>
#include <filesystem>

#include "cmenu.h"
#include "msgbox.h"
#include "resource.h"
#include "rmapi.h"
#include "tree_edit_fixture.h"
#include "tree_gestures.h"

namespace {

using ItemPath = std::vector<std::string>;

TEST_F(TreeEditTest, PastingTheSameClipboardTwiceIntoALicenceChangesNothingTheSecondTime) {
    OpenLogged();
    Login(1);
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE)) << "nothing copied yet";
    Click(Item({"Sales", "alice"}));
    Click(Item({"Sales", "carol"}), Qt::ControlModifier);
    Type(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));

    Click(Item({"Warehouse"}));
    Type(Qt::Key_V, Qt::ControlModifier);
    const std::string after =
        "Sales{ Ledger,alice,carol},Accounting{ Ledger, Stock,alice,bob},Warehouse{ Stock,alice,bob,carol}";
    EXPECT_EQ(Shown(), after);
    const DWORD dwWarehouse = DWORD(m_pDoc->GetLicenseID("Warehouse"));
    EXPECT_EQ(m_hintLog.m_hints,
              (std::vector<HintRecorder::Hint>{{m_pView, LCFHINT_ITEM_ADD, LCFITEM_LICENSE, dwWarehouse, LCFITEM_USER,
                                                DWORD(m_pDoc->GetUserID("alice"))},
                                               {m_pView, LCFHINT_ITEM_ADD, LCFITEM_LICENSE, dwWarehouse, LCFITEM_USER,
                                                DWORD(m_pDoc->GetUserID("carol"))}}));

    m_hintLog.m_hints.clear();
    Type(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Shown(), after);
    EXPECT_TRUE(m_hintLog.m_hints.empty());
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(FileAfterClose().text,
              "Sales{Ledger;alice,carol} Accounting{Ledger,Stock;alice,bob} Warehouse{Stock;alice,bob,carol}");
}

TEST_F(TreeEditTest, AnInfobasePastedIntoALicenceCopiesItsEntryFromTheLicenceItWasTakenFrom) {
    // Stock is in Accounting and, from a copy of its file elsewhere, in Warehouse: the two entries differ.
    const std::string dir = m_session.m_env.dir.path();
    const std::string path = MakeControlFile(dir, "acme.lcf",
                                             {{"Sales", {"Ledger"}, {"alice", "carol"}},
                                              {"Accounting", {"Ledger", "Stock"}, {"alice", "bob"}},
                                              {"Warehouse", {}, {"bob"}}});
    ASSERT_FALSE(path.empty());
    std::filesystem::create_directory(dir + "/copy");
    std::filesystem::copy_file(dir + "/Stock.nfo", dir + "/copy/Stock.nfo");
    ASSERT_EQ(RM_Initialize(RM_INTERFACE_VERSION), 0);
    HLCF hLCF = 0;
    NFOID id{};
    ASSERT_EQ(RM_OpenLCFA(path.c_str(), &hLCF), 0);
    EXPECT_EQ(RM_LCFLoginA(hLCF, 1, kAdminPassword), 0);
    EXPECT_EQ(RM_AddInfobaseA(hLCF, "Warehouse", (dir + "/copy/Stock.nfo").c_str(), kInfobasePassword, &id), 0);
    EXPECT_EQ(RM_CommitLCF(hLCF), 0);
    RM_CloseLCF(hLCF);
    RM_Terminate();

    OpenPath(path);
    Login(1);
    Click(Item({"Warehouse", " Stock"}));
    Type(Qt::Key_C, Qt::ControlModifier);
    Click(Item({"Sales"}));
    Type(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(Shown(), "Sales{ Ledger, Stock,alice,carol},Accounting{ Ledger, Stock,alice,bob},Warehouse{ Stock,bob}");
    const FileContents file = FileAfterClose();
    EXPECT_EQ(file.text, "Sales{Ledger,Stock;alice,carol} Accounting{Ledger,Stock;alice,bob} Warehouse{Stock;bob}");
    EXPECT_EQ(file.paths.at({"Sales", "Stock"}), file.paths.at({"Warehouse", "Stock"}));
    EXPECT_NE(file.paths.at({"Sales", "Stock"}), file.paths.at({"Accounting", "Stock"}));
}

TEST_F(TreeEditTest, ALicencePastedOnAnInfobaseUnderALicenceHasNoEntryToCopy) {
    OpenLogged();
    Login(1);
    Click(Item({"Sales"}));
    Type(Qt::Key_C, Qt::ControlModifier);
    Click(Item({"Accounting", " Stock"}));
    const std::string before = Shown();
    Type(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(m_session.m_boxes.size(), 1u);
    const MessageBoxShown& box = m_session.m_boxes[0];
    EXPECT_EQ(box.text, "The infobase Stock cannot be attached: no licence that includes it is known to copy its entry "
                        "from. Drag or copy the infobase from under one of its licences instead.");
    EXPECT_EQ(box.type, UINT(MB_OK | MB_ICONWARNING | MB_TASKMODAL));
    EXPECT_EQ(box.helpId, 211u);
    EXPECT_EQ(Shown(), before);
    EXPECT_TRUE(m_hintLog.m_hints.empty());
    EXPECT_EQ(FileAfterClose().text, kAcmeFile);
}

// ---- Pairings that join no licence with a member ------------------------------------------------------

struct PairingCase {
    const char* what;
    int nMode;
    ItemPath copied, target;
    bool bDrop; // dragged onto the target rather than copied and pasted
    const char* pasted;
    const char* onto;
};

void PrintTo(const PairingCase& c, std::ostream* os) {
    *os << c.what;
}

class PairingTest : public TreeEditTest, public ::testing::WithParamInterface<PairingCase> {};

TEST_P(PairingTest, IsRefusedBeforeAnyChange) {
    const PairingCase& c = GetParam();
    OpenLogged();
    Login(1);
    ChooseMode(m_pView, c.nMode);
    const std::string before = Shown();
    if (c.bDrop) {
        Drag(Item(c.copied), Item(c.target));
    } else {
        Click(Item(c.copied));
        Type(Qt::Key_C, Qt::ControlModifier);
        Click(Item(c.target));
        Type(Qt::Key_V, Qt::ControlModifier);
    }
    ASSERT_EQ(m_session.m_boxes.size(), 1u);
    EXPECT_EQ(m_session.m_boxes[0].text, std::string("The paste is refused: licences can only be joined with infobases "
                                                     "or users.\n\nPasted: ") +
                                             c.pasted + "\nTarget: " + c.onto);
    EXPECT_EQ(m_session.m_boxes[0].type, UINT(MB_OK));
    EXPECT_EQ(m_session.m_boxes[0].helpId, 204u);
    EXPECT_EQ(Shown(), before);
    EXPECT_TRUE(m_hintLog.m_hints.empty());
    EXPECT_EQ(FileAfterClose().text, kAcmeFile);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, PairingTest,
    ::testing::Values(
        PairingCase{"a user onto a user", 0, {"Sales", "alice"}, {"Warehouse", "bob"}, false, "user", "user"},
        PairingCase{
            "an infobase onto a user", 0, {"Sales", " Ledger"}, {"Warehouse", "bob"}, false, "infobase", "user"},
        PairingCase{"a licence onto a licence", 0, {"Sales"}, {"Warehouse"}, false, "licence", "licence"},
        PairingCase{"a licence onto the control file", 0, {"Sales"}, {}, false, "licence", "control file"},
        PairingCase{"the control file into a licence", 0, {}, {"Sales"}, false, "control file", "licence"},
        PairingCase{
            "a licence dropped on the control file", 1, {"Ledger", "Sales"}, {}, true, "licence", "control file"}));

// ---- Access levels ------------------------------------------------------------------------------------

struct AccessCase {
    int nLevel;
    bool licence, infobase, user, file; // copy and delete enabled on an item of that kind
    const char* pasteUsers;             // the refusal of a paste of users, or "" when it attaches them
    const char* pasteInfobase;
    const char* deleteUser; // the refusal of a delete, or "" when the question is asked
    const char* deleteInfobase;
    const char* fileAfter;
};

void PrintTo(const AccessCase& c, std::ostream* os) {
    *os << "level " << c.nLevel;
}

class AccessTest : public TreeEditTest, public ::testing::WithParamInterface<AccessCase> {};

constexpr const char* kNoPasteUsers = "Users cannot be pasted: log in at level 1 or level 2 first.";
constexpr const char* kNoPaste = "Licences and infobases cannot be pasted: that needs a level 1 login.";
constexpr const char* kNoDeleteUsers = "Users cannot be deleted or removed: log in at level 1 or level 2 first.";
constexpr const char* kNoDelete = "Licences and infobases cannot be deleted or removed: that needs a level 1 login.";

TEST_P(AccessTest, DecidesWhatMayBeCopiedPastedAndDeleted) {
    const AccessCase& c = GetParam();
    OpenLogged();
    Login(c.nLevel);
    const std::pair<ItemPath, bool> enabling[] = {
        {{"Sales"}, c.licence}, {{"Sales", " Ledger"}, c.infobase}, {{"Sales", "alice"}, c.user}, {{}, c.file}};
    for (const auto& [path, bEnabled] : enabling) {
        SCOPED_TRACE(path.empty() ? "control file" : path.back());
        Click(Item(path));
        EXPECT_EQ(Enabled(ID_EDIT_COPY), bEnabled);
        EXPECT_EQ(Enabled(ID_EDIT_DELETE), bEnabled);
    }

    // What was copied at level 1 is pasted at the level under test, once by the keys and once by a drop.
    m_session.m_answer = [](const MessageBoxShown&) { return IDNO; };
    for (const auto& [path, pszRefusal] : {std::pair<ItemPath, const char*>{{"Sales", "alice"}, c.pasteUsers},
                                           std::pair<ItemPath, const char*>{{"Sales", " Ledger"}, c.pasteInfobase}}) {
        SCOPED_TRACE(path.back());
        Login(1);
        Click(Item(path));
        Type(Qt::Key_C, Qt::ControlModifier);
        Login(c.nLevel);
        Click(Item({"Warehouse"}));
        Type(Qt::Key_V, Qt::ControlModifier);
        Drag(Item(path), Item({"Warehouse", "bob"}), true);
        const std::vector<std::string> expected =
            *pszRefusal ? std::vector<std::string>{pszRefusal, pszRefusal} : std::vector<std::string>{};
        EXPECT_EQ(TakeBoxes(), expected);
    }

    // A delete asks no question without the access it needs.
    for (const auto& [path, pszRefusal] :
         {std::pair<ItemPath, const char*>{{"Accounting", "bob"}, c.deleteUser},
          std::pair<ItemPath, const char*>{{"Accounting", " Ledger"}, c.deleteInfobase}}) {
        SCOPED_TRACE(path.back());
        Click(Item(path));
        CLCFView::CopyBuf list;
        ASSERT_TRUE(m_pView->CopySelection(list));
        EXPECT_FALSE(m_pView->DeleteSelection(list, FALSE));
        ASSERT_EQ(m_session.m_boxes.size(), 1u);
        if (*pszRefusal)
            EXPECT_EQ(m_session.m_boxes[0].text, pszRefusal);
        else
            EXPECT_EQ(m_session.m_boxes[0].type, UINT(MB_YESNO)) << "the question, answered No";
        TakeBoxes();
    }
    EXPECT_EQ(FileAfterClose().text, c.fileAfter);
}

INSTANTIATE_TEST_SUITE_P(Levels, AccessTest,
                         ::testing::Values(AccessCase{0, false, false, false, false, kNoPasteUsers, kNoPaste,
                                                      kNoDeleteUsers, kNoDelete, kAcmeFile},
                                           AccessCase{1, true, true, true, true, "", "", "", "",
                                                      "Sales{Ledger;alice,carol} Accounting{Ledger,Stock;alice,bob} "
                                                      "Warehouse{Ledger,Stock;alice,bob}"},
                                           AccessCase{2, false, false, true, false, "", kNoPaste, "", kNoDelete,
                                                      "Sales{Ledger;alice,carol} Accounting{Ledger,Stock;alice,bob} "
                                                      "Warehouse{Stock;alice,bob}"}));

// ---- Context menus and keys ---------------------------------------------------------------------------

class ContextMenuTest : public TreeEditTest {
protected:
    void SetUp() override {
        m_previousHook = AfxSetPopupMenuHook([this](const PopupMenuShown& shown) {
            m_menus.push_back(shown);
            return m_nChoose;
        });
    }
    void TearDown() override {
        AfxSetPopupMenuHook(m_previousHook);
        TreeEditTest::TearDown();
    }
    // The screen point of the top-right corner of an item's label.
    POINT LabelTopRight(const ItemPath& path) {
        CRect rect;
        EXPECT_TRUE(m_pView->GetTreeCtrl().GetItemRect(Item(path), &rect, TRUE));
        CPoint point(rect.right, rect.top);
        m_pView->GetTreeCtrl().ClientToScreen(&point);
        return point;
    }
    std::vector<UINT> Commands(size_t nMenu) const {
        std::vector<UINT> ids;
        for (const PopupMenuShown::Item& item : m_menus.at(nMenu).items)
            ids.push_back(item.id);
        return ids;
    }
    void RightClick(const ItemPath& path, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QTest::mouseClick(TreeViewport(m_pView->GetTreeCtrl()), Qt::RightButton, keys,
                          LabelCentre(m_pView->GetTreeCtrl(), Item(path)));
        m_session.Pump();
    }

    std::vector<PopupMenuShown> m_menus;
    UINT m_nChoose = 0;
    PopupMenuHook m_previousHook;
};

const std::vector<UINT> kMemberMenu = {ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_DELETE};

TEST_F(ContextMenuTest, OpensAtTheItemsLabelByMouseAndKeysAndItsCommandsAct) {
    OpenLogged();
    Login(1);
    m_session.m_answer = [](const MessageBoxShown&) { return IDYES; };

    // A right-click selects the item under the mouse first.
    m_nChoose = ID_EDIT_COPY;
    RightClick({"Sales", "carol"});
    ASSERT_EQ(m_menus.size(), 1u);
    EXPECT_EQ(m_pView->GetTreeCtrl().GetSelectedItem(), Item({"Sales", "carol"}));
    EXPECT_EQ(Commands(0), kMemberMenu);
    EXPECT_EQ(m_menus[0].point.x, LabelTopRight({"Sales", "carol"}).x);
    EXPECT_EQ(m_menus[0].point.y, LabelTopRight({"Sales", "carol"}).y);
    EXPECT_FALSE(m_menus[0].items[1].enabled) << "nothing to paste yet";

    // The context-menu key: the menu of the caret item, here a licence's.
    Click(Item({"Warehouse"}));
    m_nChoose = ID_EDIT_PASTE;
    Type(Qt::Key_Menu);
    ASSERT_EQ(m_menus.size(), 2u);
    EXPECT_EQ(Commands(1), (std::vector<UINT>{ID_LICENSE_EDIT, ID_LICENSE_ADDNFO, ID_LICENSE_ADDUSER, ID_EDIT_COPY,
                                              ID_EDIT_PASTE, ID_EDIT_DELETE}));
    EXPECT_EQ(m_menus[1].point.x, LabelTopRight({"Warehouse"}).x);
    EXPECT_EQ(m_menus[1].point.y, LabelTopRight({"Warehouse"}).y);
    EXPECT_EQ(Shown(), "Sales{ Ledger,alice,carol},Accounting{ Ledger, Stock,alice,bob},Warehouse{ Stock,bob,carol}");

    // Shift+F10, and Delete from the menu.
    Click(Item({"Accounting", "bob"}));
    m_nChoose = ID_EDIT_DELETE;
    Type(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(m_menus.size(), 3u);
    EXPECT_EQ(Commands(2), kMemberMenu);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Remove the user bob from the licence Accounting?"});

    // The Delete key.
    Click(Item({"Sales", "alice"}));
    Type(Qt::Key_Delete);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Remove the user alice from the licence Sales?"});

    // The control file's own menu; Delete on it does nothing and asks nothing.
    m_nChoose = 0;
    RightClick({});
    ASSERT_EQ(m_menus.size(), 4u);
    EXPECT_EQ(Commands(3), (std::vector<UINT>{ID_GLOBAL_EDIT, ID_LICENSE_NEW, ID_FILE_LOGIN}));
    Type(Qt::Key_Delete);
    EXPECT_TRUE(TakeBoxes().empty());

    EXPECT_EQ(Shown(), "Sales{ Ledger,carol},Accounting{ Ledger, Stock,alice},Warehouse{ Stock,bob,carol}");
    EXPECT_EQ(FileAfterClose().text, "Sales{Ledger;carol} Accounting{Ledger,Stock;alice} Warehouse{Stock;bob,carol}");
}

TEST_F(ContextMenuTest, ARightClickOnAnItemTheSelectionCannotTakeShowsNoMenu) {
    OpenLogged();
    Login(1);
    Click(Item({"Sales", "alice"}));
    Click(Item({"Sales", "carol"}), Qt::ControlModifier);
    // A licence is no sibling of the selected users: with Ctrl held it stays out, and so does its menu.
    RightClick({"Warehouse"}, Qt::ControlModifier);
    EXPECT_TRUE(m_menus.empty());
    // The caret stands on an item outside the selection: the keys show no menu either.
    Type(Qt::Key_Menu);
    EXPECT_TRUE(m_menus.empty());
    EXPECT_EQ(SelectedUnder(Item({"Sales"})), (std::vector<std::string>{"alice", "carol"}));
}

} // namespace

namespace {

// A guest is listed under the guest's display name wherever it is listed, where a walk listed it and where
// the view inserted it after a change alike: a paste and the hints find it there.
TEST_F(TreeEditTest, AGuestIsFoundUnderEitherOfItsNamesByPasteAndHints) {
    OpenLogged({{"Sales", {}, {"alice", "guests"}}, {"Accounting", {}, {"bob", "guests"}}, {"Warehouse", {}, {"bob"}}});
    Login(1);
    CLCFView* pByUser = OpenAnotherTreeView();
    ASSERT_NE(pByUser, nullptr);
    ChooseMode(pByUser, LCFITEM_USER);
    const std::string byUser = "alice{Sales},bob{Accounting,Warehouse},Guest{Sales,Accounting}";
    ASSERT_EQ(Shown(pByUser), byUser);

    // Already under Sales, shown there as "Guest": nothing to attach, nothing to tell.
    Click(Item({"Accounting", "Guest"}));
    Type(Qt::Key_C, Qt::ControlModifier);
    Click(Item({"Sales"}));
    Type(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_TRUE(m_hintLog.m_hints.empty());
    // Pasted into Warehouse it is listed under the display name too; the view by user adds the licence under
    // the top-level "Guest" rather than listing the user a second time.
    Click(Item({"Warehouse"}));
    Type(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(Shown(), "Sales{alice,Guest},Accounting{bob,Guest},Warehouse{bob,Guest}");
    EXPECT_EQ(Shown(pByUser), "alice{Sales},bob{Accounting,Warehouse},Guest{Sales,Accounting,Warehouse}");
    // Pasted there again it is found.
    m_hintLog.m_hints.clear();
    Type(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_TRUE(m_hintLog.m_hints.empty());

    // Removed from Sales: the view by user takes Sales from under "Guest".
    m_session.m_answer = [](const MessageBoxShown&) { return IDYES; };
    Click(Item({"Sales", "Guest"}));
    Type(Qt::Key_Delete);
    EXPECT_EQ(Shown(), "Sales{alice},Accounting{bob,Guest},Warehouse{bob,Guest}");
    EXPECT_EQ(Shown(pByUser), "alice{Sales},bob{Accounting,Warehouse},Guest{Accounting,Warehouse}");
}

} // namespace
