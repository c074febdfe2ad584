// The update hints of the document's other views, applied item by item in each mode, and the references
// the view keeps to items when items go.
#include <QAbstractScrollArea>
#include <QTest>
#include <cstring>
#include <functional>

#include "tree_view_fixture.h"

namespace {

// One change to the control file through the document, and the hint its maker broadcasts.
struct Change {
    // One of the LCFHINT_ values; it tells the receiving views how to read the kinds and
    // identifiers in the update.
    long lHint;
    // Held by value, because the test passes its address to UpdateAllViews after the function that
    // made the change has returned.
    CLCFDocUpdate update;
};

struct HintCase {
    const char* what;
    // Changes the document and returns the hint without sending it, so that the test decides who
    // receives it. The views are there for looking up infobase identifiers, which the cases read
    // from the view in mode 1.
    std::function<Change(CLCFDoc&, CLCFView* const* views)> change;
    // Written without the root: the test puts "3:", the document's title and the outer braces
    // around each string.
    std::string expected[3]; // the tree of a view in mode 0, 1 and 2 afterwards
};

unsigned long Licence(CLCFDoc& doc, const char* pszName) {
    return doc.GetLicenseID(pszName);
}
unsigned long User(CLCFDoc& doc, const char* pszName) {
    return doc.GetUserID(pszName);
}
// An infobase's identifier as the tree of mode 1 shows it at the top.
unsigned long Infobase(CLCFView& view, const char* pszTitle) {
    // The view must be in mode 1, where infobases are the children of the root. In mode 0 they
    // stand below the licences and their text begins with a space, so a path of the bare title
    // would not lead to them.
    return view.TreeItemID(FindTreeItem(view.GetTreeCtrl(), {pszTitle}));
}

// In the expected strings an item reads kind:text{children}, with kind 0 for a licence, 1 for an
// infobase and 2 for a user. So "0:Warehouse{1: Stock,2:bob}" is the licence Warehouse with the
// infobase Stock and the user bob. An item without children has no braces.
std::vector<HintCase> HintCases() {
    return {
        {"hint 2: a new licence joins the top in mode 0 only",
         [](CLCFDoc& doc, CLCFView* const*) {
             RMLICENSEA record{};
             record.dwSize = sizeof record;
             std::strcpy(record.szName, "Service");
             unsigned long dwNew = 0;
             EXPECT_EQ(doc.LcfLicenseNew(&record, &dwNew), 0);
             // The new licence has no infobase and no user yet. Modes 1 and 2 reach a licence only
             // through such a member, so their trees must stay as they were.
             return Change{LCFHINT_LICENSE_NEW, CLCFDocUpdate(LCFITEM_LICENSE, dwNew)};
         },
         {"0:Sales{1: Ledger,2:alice,2:carol},0:Accounting{1: Ledger,1: Stock,2:alice,2:bob},0:Warehouse{1: Stock,"
          "2:bob},0:Service",
          "1:Ledger{0:Sales{2:alice,2:carol},0:Accounting{2:alice,2:bob}},1:Stock{0:Accounting{2:alice,2:bob},"
          "0:Warehouse{2:bob}}",
          "2:alice{0:Sales{1:Ledger},0:Accounting{1:Ledger,1:Stock}},2:bob{0:Accounting{1:Ledger,1:Stock},"
          "0:Warehouse{1:Stock}},2:carol{0:Sales{1:Ledger}}"}},
        {"hint 3: a deleted user goes wherever it is listed",
         [](CLCFDoc& doc, CLCFView* const*) {
             // Looked up while bob still exists: after the delete his name leads to nothing, and
             // the hint can name him only by this identifier.
             const unsigned long dwBob = User(doc, "bob");
             EXPECT_EQ(doc.LcfItemDelete(LCFITEM_USER, dwBob), 0);
             // The update names no licence, so each view has to find the listings itself: two in
             // mode 0, three in mode 1 and bob's own branch at the top in mode 2. Warehouse stays
             // in mode 1 although it has no user left.
             return Change{LCFHINT_ITEM_DELETE, CLCFDocUpdate(LCFITEM_USER, dwBob)};
         },
         {"0:Sales{1: Ledger,2:alice,2:carol},0:Accounting{1: Ledger,1: Stock,2:alice},0:Warehouse{1: Stock}",
          "1:Ledger{0:Sales{2:alice,2:carol},0:Accounting{2:alice}},1:Stock{0:Accounting{2:alice},0:Warehouse}",
          "2:alice{0:Sales{1:Ledger},0:Accounting{1:Ledger,1:Stock}},2:carol{0:Sales{1:Ledger}}"}},
        {"hint 3: a deleted licence goes wherever it is listed",
         [](CLCFDoc& doc, CLCFView* const*) {
             const unsigned long dwAccounting = Licence(doc, "Accounting");
             EXPECT_EQ(doc.LcfItemDelete(LCFITEM_LICENSE, dwAccounting), 0);
             // In mode 2 Accounting goes from under both alice and bob, who stay listed because
             // each still has another licence.
             return Change{LCFHINT_ITEM_DELETE, CLCFDocUpdate(LCFITEM_LICENSE, dwAccounting)};
         },
         {"0:Sales{1: Ledger,2:alice,2:carol},0:Warehouse{1: Stock,2:bob}",
          "1:Ledger{0:Sales{2:alice,2:carol}},1:Stock{0:Warehouse{2:bob}}",
          "2:alice{0:Sales{1:Ledger}},2:bob{0:Warehouse{1:Stock}},2:carol{0:Sales{1:Ledger}}"}},
        {"hint 4: a user added to a licence, under every listing of the licence",
         [](CLCFDoc& doc, CLCFView* const*) {
             const unsigned long dwAccounting = Licence(doc, "Accounting");
             unsigned long dwDave = 0;
             // The call takes the user's name and hands back the identifier in dwDave, which the
             // hint needs.
             EXPECT_EQ(doc.LcfLicenseUserAdd(dwAccounting, "dave", &dwDave), 0);
             return Change{LCFHINT_ITEM_ADD, CLCFDocUpdate(LCFITEM_LICENSE, dwAccounting, LCFITEM_USER, dwDave)};
         },
         {"0:Sales{1: Ledger,2:alice,2:carol},0:Accounting{1: Ledger,1: Stock,2:alice,2:bob,2:dave},"
          "0:Warehouse{1: Stock,2:bob}",
          "1:Ledger{0:Sales{2:alice,2:carol},0:Accounting{2:alice,2:bob,2:dave}},1:Stock{0:Accounting{2:alice,2:bob,"
          "2:dave},0:Warehouse{2:bob}}",
          // The new user is not listed yet: it joins the top, its subtree read from the document.
          "2:alice{0:Sales{1:Ledger},0:Accounting{1:Ledger,1:Stock}},2:bob{0:Accounting{1:Ledger,1:Stock},"
          "0:Warehouse{1:Stock}},2:carol{0:Sales{1:Ledger}},2:dave{0:Accounting{1:Ledger,1:Stock}}"}},
        {"hint 4: a licence dropped on an infobase (the infobase named first)",
         [](CLCFDoc& doc, CLCFView* const* views) {
             const unsigned long dwSales = Licence(doc, "Sales");
             const unsigned long dwStock = Infobase(*views[1], "Stock");
             // The last argument is a licence that already has the infobase, here Warehouse for
             // Stock: the attachment is copied from it.
             EXPECT_EQ(doc.LcfLicenseItemAdd(dwSales, LCFITEM_NFO, dwStock, Licence(doc, "Warehouse")), 0);
             // The reverse of the other add case, which names the licence first. The views have to
             // accept the pair in either order and still put Stock under Sales in modes 0 and 2,
             // and Sales under Stock in mode 1.
             return Change{LCFHINT_ITEM_ADD, CLCFDocUpdate(LCFITEM_NFO, dwStock, LCFITEM_LICENSE, dwSales)};
         },
         {"0:Sales{1: Ledger,1: Stock,2:alice,2:carol},0:Accounting{1: Ledger,1: Stock,2:alice,2:bob},"
          "0:Warehouse{1: Stock,2:bob}",
          // Among an infobase's licences Sales takes the place the file's order gives it.
          "1:Ledger{0:Sales{2:alice,2:carol},0:Accounting{2:alice,2:bob}},1:Stock{0:Sales{2:alice,2:carol},"
          "0:Accounting{2:alice,2:bob},0:Warehouse{2:bob}}",
          // Sales is listed under alice and carol: both listings show the new infobase.
          "2:alice{0:Sales{1:Ledger,1:Stock},0:Accounting{1:Ledger,1:Stock}},2:bob{0:Accounting{1:Ledger,1:Stock},"
          "0:Warehouse{1:Stock}},2:carol{0:Sales{1:Ledger,1:Stock}}"}},
        {"hint 5: a user removed from a licence, under every listing of the licence",
         [](CLCFDoc& doc, CLCFView* const*) {
             const unsigned long dwAccounting = Licence(doc, "Accounting");
             const unsigned long dwAlice = User(doc, "alice");
             EXPECT_EQ(doc.LcfLicenseItemRemove(dwAccounting, LCFITEM_USER, dwAlice), 0);
             // Unlike a delete, this takes alice from one licence only: in mode 2 she stays at the
             // top with Sales, and in modes 0 and 1 she stays under Sales.
             return Change{LCFHINT_ITEM_REMOVE, CLCFDocUpdate(LCFITEM_LICENSE, dwAccounting, LCFITEM_USER, dwAlice)};
         },
         {"0:Sales{1: Ledger,2:alice,2:carol},0:Accounting{1: Ledger,1: Stock,2:bob},0:Warehouse{1: Stock,2:bob}",
          "1:Ledger{0:Sales{2:alice,2:carol},0:Accounting{2:bob}},1:Stock{0:Accounting{2:bob},0:Warehouse{2:bob}}",
          "2:alice{0:Sales{1:Ledger}},2:bob{0:Accounting{1:Ledger,1:Stock},0:Warehouse{1:Stock}},"
          "2:carol{0:Sales{1:Ledger}}"}},
    };
}

// GoogleTest finds this function through the argument's type and prints the description for a
// parameter instead of its raw bytes.
void PrintTo(const HintCase& c, std::ostream* os) {
    *os << c.what;
}

// Kept apart from the parameterised classes because the two suites below take different parameter
// types but need the same three views.
class TreeHintsTestBase : public TreeViewTest {
protected:
    // Three tree views on the document, in modes 0, 1 and 2.
    void OpenThreeModes() {
        Open();
        m_views[0] = m_pView;
        for (int nMode : {1, 2}) {
            m_views[nMode] = OpenAnotherTreeView();
            ASSERT_NE(m_views[nMode], nullptr);
            ChooseMode(m_views[nMode], nMode);
        }
        // The changes these tests make to the document come after this login.
        ASSERT_EQ(m_pDoc->LcfLogin(1, kAdminPassword), 0);
    }
    // The index is the view's mode; the entries are null until OpenThreeModes has run.
    CLCFView* m_views[3] = {};
};

class TreeHintsTest : public TreeHintsTestBase, public ::testing::WithParamInterface<HintCase> {};

// Changes the document first and sends the hint afterwards, so a view that reads the document
// while handling the hint finds the new state. Each tree is then compared as a whole, which also
// shows up a change to an item that the hint did not name.
TEST_P(TreeHintsTest, ChangesWhatTheHintNamesInEveryMode) {
    const HintCase& c = GetParam();
    OpenThreeModes();
    const std::string title = "3:" + m_pDoc->GetTitle().str() + "{";
    Change change = c.change(*m_pDoc, m_views);
    // With no sender given, all three views receive the hint, the one in mode 0 among them.
    m_pDoc->UpdateAllViews(nullptr, change.lHint, &change.update);
    m_session.Pump();
    for (int nMode = 0; nMode < 3; ++nMode)
        EXPECT_EQ(Tree(m_views[nMode]), title + c.expected[nMode] + "}") << nMode;
    // Sent again, a hint that adds finds what it would add and changes nothing more.
    if (change.lHint == LCFHINT_LICENSE_NEW || change.lHint == LCFHINT_ITEM_ADD) {
        // A view that did not look for the item first would now list it twice, for example dave
        // two times under Accounting.
        m_pDoc->UpdateAllViews(nullptr, change.lHint, &change.update);
        for (int nMode = 0; nMode < 3; ++nMode)
            EXPECT_EQ(Tree(m_views[nMode]), title + c.expected[nMode] + "}") << "again, mode " << nMode;
    }
}

// The case list is built without an open document; the functions in it touch one only when a test
// calls them with its own.
INSTANTIATE_TEST_SUITE_P(Hints, TreeHintsTest, ::testing::ValuesIn(HintCases()));

// A licence that a hint inserts in mode 2, under each user attached to it, shows the licence's infobases as
// the file has them after any change between two such hints.
struct MembersCase {
    const char* what;
    // Returns a list because one case needs two hints. The document calls have all been made
    // before the first of these hints goes out, so a view handling the first one already sees the
    // final state of the file.
    std::function<std::vector<Change>(CLCFDoc&, CLCFView* const* views)> change;
    bool bByTheView;      // the view in mode 2 made the change itself, so it receives no hint of it
    std::string expected; // carol's branch in mode 2 after carol was attached to Warehouse
};

void PrintTo(const MembersCase& c, std::ostream* os) {
    *os << c.what;
}

std::vector<MembersCase> MembersCases() {
    // Shared by two cases that differ only in who counts as the sender. Stock is Warehouse's only
    // infobase, so afterwards the licence must appear as "0:Warehouse" without braces.
    auto detachStock = [](CLCFDoc& doc, CLCFView* const* views) {
        const unsigned long dwWarehouse = Licence(doc, "Warehouse"), dwStock = Infobase(*views[1], "Stock");
        EXPECT_EQ(doc.LcfLicenseItemRemove(dwWarehouse, LCFITEM_NFO, dwStock), 0);
        return std::vector{
            Change{LCFHINT_ITEM_REMOVE, CLCFDocUpdate(LCFITEM_LICENSE, dwWarehouse, LCFITEM_NFO, dwStock)}};
    };
    return {
        {"an infobase detached from the licence in another view", detachStock, false,
         "2:carol{0:Sales{1:Ledger},0:Warehouse}"},
        {"an infobase detached from the licence in the view itself", detachStock, true,
         "2:carol{0:Sales{1:Ledger},0:Warehouse}"},
        {"an infobase copied onto the licence",
         [](CLCFDoc& doc, CLCFView* const* views) {
             const unsigned long dwWarehouse = Licence(doc, "Warehouse"), dwLedger = Infobase(*views[1], "Ledger");
             // Ledger is attached after Stock, yet the expected branch lists it before Stock.
             EXPECT_EQ(doc.LcfLicenseItemAdd(dwWarehouse, LCFITEM_NFO, dwLedger, Licence(doc, "Sales")), 0);
             return std::vector{
                 Change{LCFHINT_ITEM_ADD, CLCFDocUpdate(LCFITEM_LICENSE, dwWarehouse, LCFITEM_NFO, dwLedger)}};
         },
         false, "2:carol{0:Sales{1:Ledger},0:Warehouse{1:Ledger,1:Stock}}"},
        {"the licence deleted and made again under its name",
         [](CLCFDoc& doc, CLCFView* const*) {
             const unsigned long dwWarehouse = Licence(doc, "Warehouse");
             EXPECT_EQ(doc.LcfItemDelete(LCFITEM_LICENSE, dwWarehouse), 0);
             RMLICENSEA record{};
             record.dwSize = sizeof record;
             std::strcpy(record.szName, "Warehouse");
             unsigned long dwNew = 0;
             EXPECT_EQ(doc.LcfLicenseNew(&record, &dwNew), 0);
             // The hints go out in the order of the changes. The new Warehouse has no infobases,
             // so Stock appearing under it would mean that the view still used what it had read
             // for the deleted licence.
             return std::vector{Change{LCFHINT_ITEM_DELETE, CLCFDocUpdate(LCFITEM_LICENSE, dwWarehouse)},
                                Change{LCFHINT_LICENSE_NEW, CLCFDocUpdate(LCFITEM_LICENSE, dwNew)}};
         },
         false, "2:carol{0:Sales{1:Ledger},0:Warehouse}"},
    };
}

class TreeHintMembersTest : public TreeHintsTestBase, public ::testing::WithParamInterface<MembersCase> {
protected:
    // A user attached to Warehouse in the view in mode 0, which tells the others.
    void Attach(const char* pszUser) {
        const unsigned long dwWarehouse = Licence(*m_pDoc, "Warehouse"), dwUser = User(*m_pDoc, pszUser);
        // A user is attached with 0 as the last argument, where an infobase is given the licence
        // to copy from.
        ASSERT_EQ(m_pDoc->LcfLicenseItemAdd(dwWarehouse, LCFITEM_USER, dwUser, 0), 0) << RM_GetErrorA();
        CLCFDocUpdate update(LCFITEM_LICENSE, dwWarehouse, LCFITEM_USER, dwUser);
        // The view in mode 0 counts as the sender and gets no hint, so its own tree does not show
        // the new user. The tests of this class compare the view in mode 2 only.
        m_pDoc->UpdateAllViews(m_views[0], LCFHINT_ITEM_ADD, &update);
    }
    // The last argument of TreeText puts the kind numbers into the text, as in
    // "2:alice{0:Sales{1:Ledger}}".
    std::string Branch(const char* pszUser) const {
        const CTreeCtrl& tree = m_views[2]->GetTreeCtrl();
        return TreeText(tree, FindTreeItem(tree, {pszUser}), true);
    }
};

// Attaching alice makes the view in mode 2 list Warehouse's infobases once, before the change.
// Attaching carol makes it list them again afterwards. Without the first step the view would have
// had no earlier list to reuse, and the test could not tell a fresh reading from an old one.
TEST_P(TreeHintMembersTest, ALicenceInsertedByAHintShowsItsInfobasesAsTheyAreNow) {
    const MembersCase& c = GetParam();
    OpenThreeModes();
    Attach("alice");
    ASSERT_EQ(Branch("alice"), "2:alice{0:Sales{1:Ledger},0:Accounting{1:Ledger,1:Stock},0:Warehouse{1:Stock}}");
    // The sender is left out of the broadcast: with bByTheView set, the view in mode 2 hears
    // nothing of the change and must still show the right infobases when carol is attached.
    for (Change& change : c.change(*m_pDoc, m_views))
        m_pDoc->UpdateAllViews(c.bByTheView ? m_views[2] : m_views[0], change.lHint, &change.update);
    Attach("carol");
    EXPECT_EQ(Branch("carol"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Hints, TreeHintMembersTest, ::testing::ValuesIn(MembersCases()));

TEST_F(TreeViewTest, ASenderDoesNotReceiveItsOwnHint) {
    Open();
    ASSERT_EQ(m_pDoc->LcfLogin(1, kAdminPassword), 0);
    const std::string before = Tree();
    const unsigned long dwBob = m_pDoc->GetUserID("bob");
    CLCFDocUpdate update(LCFITEM_USER, dwBob);
    // Only the hint is sent; bob is still in the document. Had the view handled its own hint, his
    // entries would have gone and the tree would differ from the one noted before.
    m_pDoc->UpdateAllViews(m_pView, LCFHINT_ITEM_DELETE, &update);
    EXPECT_EQ(Tree(), before);
}

// Copies the identifiers out, so the result stays valid when the view later changes its clipboard.
// A count of zero gives an empty list.
std::vector<DWORD> ClipboardIDs(const CLCFView& view) {
    const CLCFView::CopyBuf& buf = view.GetClipboard();
    return std::vector<DWORD>(buf.m_pIDs, buf.m_pIDs + buf.m_nCount);
}

// The clipboard holds identifiers and, separately, pointers to tree items. Pointers must not
// outlive their items, while identifiers may stay after the pointers are dropped. The cases call
// CleanDeleteItem directly and check both halves, as well as the selection's anchor and last item.
TEST_F(TreeViewTest, RemovingAnItemKeepsTheSelectionAndTheClipboardFromPointingAtIt) {
    Open();
    ASSERT_EQ(m_pDoc->LcfLogin(1, kAdminPassword), 0);
    const DWORD dwAlice = DWORD(m_pDoc->GetUserID("alice")), dwBob = DWORD(m_pDoc->GetUserID("bob"));
    // The user Ctrl-clicks these siblings one after the other and copies them with Ctrl+C.
    auto copy = [this](const std::vector<std::vector<std::string>>& paths) {
        // The first click is a plain one and starts a new selection; the Ctrl clicks add to it.
        for (size_t i = 0; i < paths.size(); ++i)
            Click(Item(paths[i]), i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        auto* pArea = qobject_cast<QAbstractScrollArea*>(m_pView->GetTreeCtrl().GetWidget());
        ASSERT_NE(pArea, nullptr);
        QTest::keyClick(pArea->viewport(), Qt::Key_C, Qt::ControlModifier);
        m_session.Pump();
    };
    struct Case {
        const char* what;
        std::vector<std::string> removed;
        int nKind;
        // Whether the removed identifier must also leave the clipboard, even if it was copied from
        // another listing of the same entry.
        int bPurge;
        std::vector<DWORD> idsAfter;
        // Whether the clipboard still has its item pointers; they are kept or dropped as a whole.
        bool bItemsKept;
        bool bSelectionGone;
    };
    // The clipboard holds Accounting/alice and Accounting/bob, and Sales/alice and Sales/carol are selected,
    // before each case.
    const Case cases[] = {
        {"an item the clipboard took, without purge: identifiers stay",
         {"Accounting", "bob"},
         LCFITEM_USER,
         FALSE,
         {dwAlice, dwBob},
         false,
         false},
        {"another item, without purge: nothing changes",
         {"Warehouse", "bob"},
         LCFITEM_USER,
         FALSE,
         {dwAlice, dwBob},
         true,
         false},
        {"with purge: the entry leaves the clipboard",
         {"Warehouse", "bob"},
         LCFITEM_USER,
         TRUE,
         {dwAlice},
         false,
         false},
        {"a licence above clipboard items: items dropped, users kept",
         {"Accounting"},
         LCFITEM_LICENSE,
         TRUE,
         {dwAlice, dwBob},
         false,
         false},
        {"the licence of the selection: the anchor and the last item go with it",
         {"Sales"},
         LCFITEM_LICENSE,
         TRUE,
         {dwAlice, dwBob},
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // CleanDeleteItem takes items from the view's tree but leaves the document alone, so
        // building the tree again brings back what the case before removed. Warehouse's bob, for
        // instance, is removed in two cases running.
        ChooseMode(m_pView, 1);
        ChooseMode(m_pView, 0); // a fresh tree
        copy({{"Accounting", "alice"}, {"Accounting", "bob"}});
        // Clicking after the copy moves the selection to Sales and leaves the clipboard alone. A
        // case can therefore hit the copied items without the selection, or the selection without
        // the copied items.
        Click(Item({"Sales", "alice"}));
        Click(Item({"Sales", "carol"}), Qt::ControlModifier);
        ASSERT_EQ(ClipboardIDs(*m_pView), (std::vector<DWORD>{dwAlice, dwBob}));
        HTREEITEM hRemoved = Item(c.removed);
        ASSERT_NE(hRemoved, nullptr);
        // In the purge case the removed item is Warehouse's bob, while the copied one is
        // Accounting's. Both carry the same user identifier, so bob leaves the clipboard and only
        // alice remains. When the licence Accounting is purged, its identifier matches neither
        // user: both stay, but the item pointers go because the copied items stood below it.
        m_pView->CleanDeleteItem(hRemoved, c.nKind, m_pView->TreeItemID(hRemoved), c.bPurge);
        EXPECT_EQ(Item(c.removed), nullptr);
        EXPECT_EQ(ClipboardIDs(*m_pView), c.idsAfter);
        EXPECT_EQ(m_pView->GetClipboard().m_pItems != nullptr, c.bItemsKept);
        EXPECT_EQ(m_pView->GetSelectionAnchor() == nullptr, c.bSelectionGone) << "the anchor goes with its item";
        EXPECT_EQ(m_pView->GetLastSelected() == nullptr, c.bSelectionGone);
    }

    // Infobases leave the clipboard even without purge: their copy source is gone with the item.
    ChooseMode(m_pView, 1);
    ChooseMode(m_pView, 0);
    // In mode 0 the text of an infobase begins with a space, so the paths have to contain it.
    copy({{"Accounting", " Ledger"}, {"Accounting", " Stock"}});
    const DWORD dwStock = DWORD(m_pView->TreeItemID(Item({"Accounting", " Stock"})));
    HTREEITEM hLedger = Item({"Accounting", " Ledger"});
    // The same call without purge left bob's identifier in the first case; for an infobase it has
    // to go.
    m_pView->CleanDeleteItem(hLedger, LCFITEM_NFO, m_pView->TreeItemID(hLedger), FALSE);
    EXPECT_EQ(ClipboardIDs(*m_pView), (std::vector<DWORD>{dwStock}));
    // The pointers are dropped together, although the item for Stock is still in the tree.
    EXPECT_EQ(m_pView->GetClipboard().m_pItems, nullptr);

    // Rebuilding the tree keeps the identifiers and drops the items.
    copy({{"Accounting", "alice"}});
    // Makes sure there are pointers to lose, so that the null after the change of mode is the work
    // of the rebuild.
    ASSERT_NE(m_pView->GetClipboard().m_pItems, nullptr);
    ChooseMode(m_pView, 2);
    EXPECT_EQ(ClipboardIDs(*m_pView), (std::vector<DWORD>{dwAlice}));
    EXPECT_EQ(m_pView->GetClipboard().m_pItems, nullptr);
}

} // namespace
