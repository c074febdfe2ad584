// The tree control: notification order, selected look apart from the caret, sorted insertion, begin-drag.
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>
#include <cctype>
#include <functional>

#include "framework_fixture.h"

namespace {

const int kTreeId = 1000;

// A plain window holding one tree; it records the tree's notifications as a tree's parent sees them.
class TreeHost : public CWnd {
public:
    CTreeCtrl m_tree;
    std::vector<std::string> log;
    UINT refuseChange = 0; // TVN_SELCHANGING answers non-zero while set

    void Note(const char* what, NMHDR* pNMHDR) {
        auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
        std::string entry = what;
        if (pNMHDR->code == TVN_SELCHANGING || pNMHDR->code == TVN_SELCHANGED || pNMHDR->code == TVN_BEGINDRAG)
            // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about the chained + in release builds.
            entry.append(" ").append(Name(nm->itemOld.hItem)).append(">").append(Name(nm->itemNew.hItem));
        log.push_back(entry);
    }
    std::string Name(HTREEITEM h) const { return h ? m_tree.GetItemText(h).str() : "-"; }
    bool Selected(HTREEITEM h) const { return m_tree.GetItemState(h, TVIS_SELECTED) != 0; }

    void OnSelChanging(NMHDR* p, LRESULT* r) {
        Note("changing", p);
        *r = refuseChange;
    }
    void OnSelChanged(NMHDR* p, LRESULT* r) {
        Note("changed", p);
        *r = 0;
    }
    bool clearCaretOnClick = false;
    void OnClick(NMHDR* p, LRESULT* r) {
        Note("click", p);
        if (clearCaretOnClick)
            m_tree.SelectItem(nullptr);
        *r = 0;
    }
    void OnBeginDrag(NMHDR* p, LRESULT* r) {
        Note("begindrag", p);
        *r = 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TreeHost, CWnd)
ON_NOTIFY(TVN_SELCHANGING, kTreeId, &TreeHost::OnSelChanging)
ON_NOTIFY(TVN_SELCHANGED, kTreeId, &TreeHost::OnSelChanged)
ON_NOTIFY(NM_CLICK, kTreeId, &TreeHost::OnClick)
ON_NOTIFY(TVN_BEGINDRAG, kTreeId, &TreeHost::OnBeginDrag)
END_MESSAGE_MAP()

class TreeCtrlTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(m_host.Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
        ASSERT_TRUE(m_host.m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT,
                                         CRect(0, 0, 300, 300), &m_host, kTreeId));
        m_host.GetWidget()->show();
        m_a = m_host.m_tree.InsertItem("a");
        m_b = m_host.m_tree.InsertItem("b");
        m_c = m_host.m_tree.InsertItem("c");
    }
    QWidget* Viewport() { return static_cast<QTreeView*>(m_host.m_tree.GetWidget())->viewport(); }
    QPoint Centre(HTREEITEM h) {
        CRect rc;
        m_host.m_tree.GetItemRect(h, &rc, TRUE);
        return QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    }

    // Find against a plain walk of the tree for every search, from every item and both ways (the searches
    // follow each other, so that each is a new search); afterwards the first search counted from every item,
    // so that the next change meets counts kept in every branch.
    void CheckFindAgainstWalk(const std::string& stage) {
        CTreeCtrl& tree = m_host.m_tree;
        // Every item in tree order.
        const auto walk = [&] {
            std::vector<HTREEITEM> items;
            const std::function<void(HTREEITEM)> visit = [&](HTREEITEM hParent) {
                for (HTREEITEM h = tree.GetChildItem(hParent ? hParent : TVI_ROOT); h; h = tree.GetNextSiblingItem(h)) {
                    items.push_back(h);
                    visit(h);
                }
            };
            visit(nullptr);
            return items;
        };
        const auto lower = [](std::string s) {
            for (char& c : s)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            return s;
        };
        struct Search {
            const char* text;
            int nImage;
        };
        const Search searches[] = {{"ann", -1}, {"ANN", 1}, {"b", -1}, {"bo", 2}, {"zz", -1}};
        const std::vector<HTREEITEM> items = walk();
        for (const Search& search : searches) {
            std::vector<size_t> matches; // places in items
            for (size_t k = 0; k < items.size(); ++k) {
                int nImage = 0, nSelected = 0;
                tree.GetItemImage(items[k], nImage, nSelected);
                if ((search.nImage < 0 || nImage == search.nImage) &&
                    lower(tree.GetItemText(items[k]).str()).find(lower(search.text)) != std::string::npos)
                    matches.push_back(k);
            }
            std::vector<HTREEITEM> froms = items;
            froms.push_back(nullptr);
            for (HTREEITEM hFrom : froms)
                for (BOOL bBackward : {FALSE, TRUE}) {
                    SCOPED_TRACE(stage + " \"" + search.text + "\" from " + m_host.Name(hFrom) +
                                 (bBackward ? " backward" : " forward"));
                    const size_t from = hFrom ? size_t(std::find(items.begin(), items.end(), hFrom) - items.begin())
                                              : (bBackward ? items.size() : size_t(-1));
                    // The expected match: the nearest one on that side, else around from the other end.
                    long expected = -1;
                    for (size_t m = 0; m < matches.size(); ++m)
                        if (bBackward ? matches[m] < from : (from == size_t(-1) || matches[m] > from))
                            if (expected < 0 || bBackward)
                                expected = long(m);
                    if (expected < 0 && !matches.empty())
                        expected = bBackward ? long(matches.size()) - 1 : 0;
                    int nIndex = -1, nCount = -1;
                    const HTREEITEM hFound =
                        tree.FindItem(search.text, search.nImage, hFrom, bBackward, &nIndex, &nCount);
                    if (expected < 0) {
                        EXPECT_EQ(hFound, nullptr);
                        EXPECT_EQ(nCount, 0);
                        continue;
                    }
                    EXPECT_EQ(hFound, items[matches[size_t(expected)]]);
                    EXPECT_EQ(nIndex, expected + 1);
                    EXPECT_EQ(nCount, int(matches.size()));
                }
        }
        // The next change meets the counts of the first search, which it checks first: counted from every
        // item, so that every branch holds its count.
        for (HTREEITEM hFrom : items)
            for (BOOL bBackward : {FALSE, TRUE})
                tree.FindItem(searches[0].text, searches[0].nImage, hFrom, bBackward, nullptr, nullptr);
    }

    TreeHost m_host;
    HTREEITEM m_a = nullptr, m_b = nullptr, m_c = nullptr;
};

TEST_F(TreeCtrlTest, PressMovesTheCaretWithNotificationsAndReleaseClicks) {
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, Centre(m_a));
    // The caret moved on the press, before the release.
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"changing ->a", "changed ->a"}));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, Centre(m_a));
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, Centre(m_b));
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"changing ->a", "changed ->a", "click", "changing a>b",
                                                    "changed a>b", "click"}));
    EXPECT_EQ(m_host.m_tree.GetSelectedItem(), m_b);
    // A press on the caret item changes nothing.
    m_host.log.clear();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, Centre(m_b));
    EXPECT_EQ(m_host.log, std::vector<std::string>{"click"});
    // The caret taken away during the click stays away, and the next press is a change again.
    m_host.clearCaretOnClick = true;
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, Centre(m_b));
    EXPECT_EQ(m_host.m_tree.GetSelectedItem(), nullptr);
    m_host.clearCaretOnClick = false;
    m_host.log.clear();
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, Centre(m_b));
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"changing ->b", "changed ->b"}));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, Centre(m_b));
}

TEST_F(TreeCtrlTest, SelectedLookIsKeptApartFromTheCaret) {
    m_host.m_tree.SelectItem(m_a);
    m_host.m_tree.SetItemState(m_c, TVIS_SELECTED, TVIS_SELECTED);
    EXPECT_TRUE(m_host.Selected(m_a));
    EXPECT_TRUE(m_host.Selected(m_c));
    // The item losing the caret loses its look by the time TVN_SELCHANGED arrives; others keep theirs.
    bool aSelectedWhenChanged = true;
    m_host.log.clear();
    m_host.m_tree.SelectItem(m_b);
    aSelectedWhenChanged = m_host.Selected(m_a);
    EXPECT_FALSE(aSelectedWhenChanged);
    EXPECT_TRUE(m_host.Selected(m_b));
    EXPECT_TRUE(m_host.Selected(m_c));
    // The caret can leave the tree altogether, with the same pair of notifications.
    m_host.log.clear();
    m_host.m_tree.SelectItem(nullptr);
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"changing b>-", "changed b>-"}));
    EXPECT_EQ(m_host.m_tree.GetSelectedItem(), nullptr);
    EXPECT_FALSE(m_host.Selected(m_b));
    // A refused change keeps the caret where it was.
    m_host.m_tree.SelectItem(m_a);
    m_host.refuseChange = 1;
    m_host.log.clear();
    m_host.m_tree.SelectItem(m_c);
    EXPECT_EQ(m_host.log, std::vector<std::string>{"changing a>c"});
    EXPECT_EQ(m_host.m_tree.GetSelectedItem(), m_a);
}

TEST_F(TreeCtrlTest, SortedInsertionIgnoresCaseAndKeepsTheLeadingSpaceFirst) {
    HTREEITEM parent = m_host.m_tree.InsertItem("licence");
    const char* names[] = {"bob", " Sales", "Alice", "alex", "Zed", " accounts", "Émile", "carl", "ALEX", "\U0001F600"};
    for (const char* n : names)
        m_host.m_tree.InsertItem(n, parent, TVI_SORT);
    std::vector<std::string> order;
    for (HTREEITEM h = m_host.m_tree.GetChildItem(parent); h; h = m_host.m_tree.GetNextSiblingItem(h))
        order.push_back(m_host.m_tree.GetItemText(h).str());
    // The collation of the user's locale (here the root collation of the C locale), case ignored: the space sorts
    // before every symbol and letter, É with the e; texts equal but for case go in byte order.
    EXPECT_EQ(order, (std::vector<std::string>{" accounts", " Sales", "\U0001F600", "ALEX", "alex", "Alice", "bob",
                                               "carl", "Émile", "Zed"}));
    // Appended items keep their order; an item inserted first goes first.
    HTREEITEM last = m_host.m_tree.InsertItem("aaa", parent, TVI_LAST);
    HTREEITEM first = m_host.m_tree.InsertItem("zzz", parent, TVI_FIRST);
    EXPECT_EQ(m_host.m_tree.GetChildItem(parent), first);
    EXPECT_EQ(m_host.m_tree.GetNextSiblingItem(last), nullptr);
}

// The order is the user's locale's: a German administrator finds Özlem among the O, a Swedish one after Z (Ö is a
// letter of its own there). In every locale the leading space goes first and texts equal but for case go in byte
// order.
TEST(TreeCollationTest, SortedItemsFollowTheCollationOfTheUsersLocale) {
    const QStringList names = {"Zoë", "Özlem", "oskar", " Zeta", "Oskar", "Ångström", "anna", "Zed"};
    struct Case {
        const char* locale;
        QStringList order;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", {" Zeta", "Ångström", "anna", "Oskar", "oskar", "Özlem", "Zed", "Zoë"}},
        {"sv_SE.UTF-8", {" Zeta", "anna", "Oskar", "oskar", "Zed", "Zoë", "Ångström", "Özlem"}},
        {"C.UTF-8", {" Zeta", "Ångström", "anna", "Oskar", "oskar", "Özlem", "Zed", "Zoë"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", c.locale);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.start(SORTED_TREE_PROGRAM_PATH, names);
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitCode(), 0) << "each item is found again by its text";
        EXPECT_EQ(QString::fromUtf8(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), c.order);
    }
}

TEST_F(TreeCtrlTest, ABatchTakesThePlacesInsertingOneByOneGives) {
    struct Entry {
        const char* text;
        HTREEITEM after;
    };
    // Sorted and appended entries together; and sorted ones alone, in the store's order of bytes, with texts
    // equal but for case (they keep the order they came in) and beyond ASCII.
    const std::vector<std::vector<Entry>> batches = {
        {{"bob", TVI_SORT},
         {"Last", TVI_LAST},
         {" Sales", TVI_SORT},
         {"alice", TVI_SORT},
         {"ALICE", TVI_SORT},
         {"Émile", TVI_SORT},
         {"carl", TVI_SORT},
         {"End", TVI_LAST},
         {"aaron", TVI_SORT}},
        {{" Übersicht", TVI_SORT},
         {"ALICE", TVI_SORT},
         {"Alice", TVI_SORT},
         {"Bob", TVI_SORT},
         {"MARIA", TVI_SORT},
         {"alice", TVI_SORT},
         {"bob", TVI_SORT},
         {"zoë", TVI_SORT},
         {"Åsa", TVI_SORT},
         {"émile", TVI_SORT},
         {"åsa", TVI_SORT}},
    };
    auto children = [&](HTREEITEM parent) {
        std::vector<std::string> texts;
        for (HTREEITEM h = m_host.m_tree.GetChildItem(parent); h; h = m_host.m_tree.GetNextSiblingItem(h))
            texts.push_back(m_host.m_tree.GetItemText(h).str());
        return texts;
    };
    for (const std::vector<Entry>& entries : batches) {
        HTREEITEM single = m_host.m_tree.InsertItem("one by one");
        for (const Entry& e : entries)
            m_host.m_tree.InsertItem(e.text, single, e.after);
        // Into an empty parent in one batch, and into one that has children already.
        HTREEITEM empty = m_host.m_tree.InsertItem("batch");
        HTREEITEM filled = m_host.m_tree.InsertItem("batch after one");
        m_host.m_tree.InsertItem(entries[0].text, filled, entries[0].after);
        for (HTREEITEM parent : {empty, filled}) {
            const size_t nSkip = parent == filled ? 1 : 0;
            std::vector<TVINSERTSTRUCT> items;
            for (size_t k = nSkip; k < entries.size(); ++k) {
                TVINSERTSTRUCT is{};
                is.hParent = parent;
                is.hInsertAfter = entries[k].after;
                is.item.mask = TVIF_TEXT | TVIF_PARAM;
                is.item.pszText = const_cast<char*>(entries[k].text);
                is.item.lParam = LPARAM(k);
                items.push_back(is);
            }
            std::vector<HTREEITEM> handles(items.size());
            m_host.m_tree.InsertItems(items.data(), int(items.size()), handles.data());
            EXPECT_EQ(children(parent), children(single));
            for (size_t k = 0; k < handles.size(); ++k) {
                EXPECT_EQ(m_host.m_tree.GetItemData(handles[k]), k + nSkip);
                EXPECT_EQ(m_host.m_tree.GetParentItem(handles[k]), parent);
            }
        }

        // An item inserted first at the top with them as its children: one row for the view, with the
        // children below it.
        std::vector<TVINSERTSTRUCT> items;
        for (size_t k = 0; k < entries.size(); ++k) {
            TVINSERTSTRUCT is{};
            is.hInsertAfter = entries[k].after;
            is.item.mask = TVIF_TEXT | TVIF_PARAM;
            is.item.pszText = const_cast<char*>(entries[k].text);
            is.item.lParam = LPARAM(k);
            items.push_back(is);
        }
        TVINSERTSTRUCT is{};
        is.hParent = TVI_ROOT;
        is.hInsertAfter = TVI_FIRST;
        is.item.mask = TVIF_TEXT;
        is.item.pszText = const_cast<char*>("with children");
        std::vector<HTREEITEM> handles(items.size());
        HTREEITEM with = m_host.m_tree.InsertItemWithChildren(&is, items.data(), int(items.size()), handles.data());
        ASSERT_NE(with, nullptr);
        EXPECT_EQ(m_host.m_tree.GetRootItem(), with) << "the first at the top";
        EXPECT_EQ(children(with), children(single));
        for (size_t k = 0; k < handles.size(); ++k) {
            EXPECT_EQ(m_host.m_tree.GetItemData(handles[k]), k);
            EXPECT_EQ(m_host.m_tree.GetParentItem(handles[k]), with);
        }
        EXPECT_TRUE(m_host.m_tree.ItemHasChildren(with));
        auto* widget = static_cast<QTreeView*>(m_host.m_tree.GetWidget());
        const QModelIndex index = widget->model()->index(0, 0);
        EXPECT_EQ(widget->model()->rowCount(index), int(entries.size()));
        EXPECT_TRUE(widget->model()->hasChildren(index));
        m_host.m_tree.Expand(with, TVE_EXPAND);
        EXPECT_EQ(widget->indexBelow(index).data(Qt::DisplayRole).toString().toStdString(), children(single).front());
    }
}

TEST_F(TreeCtrlTest, BeginDragComesFromAPressAndAMoveBeyondTheDragDistance) {
    QPoint start = Centre(m_a);
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(Viewport(), start + QPoint(1, 0));
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"changing ->a", "changed ->a"}));
    QTest::mouseMove(Viewport(), start + QPoint(QApplication::startDragDistance() + 2, 0));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, start + QPoint(QApplication::startDragDistance() + 2, 0));
    // After a drag has begun, the release is not a click.
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"changing ->a", "changed ->a", "begindrag ->a"}));
}

TEST_F(TreeCtrlTest, ItemsCarryImageDataAndHitTest) {
    HTREEITEM h = m_host.m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, "x", 2, 2, 0, 0,
                                           4711, TVI_ROOT, TVI_LAST);
    int image = -1, selected = -1;
    ASSERT_TRUE(m_host.m_tree.GetItemImage(h, image, selected));
    EXPECT_EQ(image, 2);
    EXPECT_EQ(m_host.m_tree.GetItemData(h), 4711u);
    UINT flags = 0;
    QPoint p = Centre(h);
    EXPECT_EQ(m_host.m_tree.HitTest(CPoint(p.x(), p.y()), &flags), h);
    EXPECT_TRUE(flags & TVHT_ONITEMLABEL);
    m_host.m_tree.SelectDropTarget(h);
    EXPECT_EQ(m_host.m_tree.GetDropHilightItem(), h);
    EXPECT_TRUE(m_host.m_tree.GetItemState(h, TVIS_DROPHILITED));
}

// The model gives the text; the tree's delegate draws the look: the selected look as the row's background, bold
// text wider than plain.
TEST_F(TreeCtrlTest, TheWidgetShowsTheItemsTextAndLook) {
    HTREEITEM h = m_host.m_tree.InsertItem("Jürgen", 2, 2);
    auto* widget = static_cast<QTreeView*>(m_host.m_tree.GetWidget());
    const QModelIndex index = widget->model()->index(3, 0);
    EXPECT_EQ(index.data(Qt::DisplayRole).toString(), QString::fromUtf8("Jürgen"));
    EXPECT_FALSE(index.data(Qt::BackgroundRole).isValid()) << "the model knows no look";
    const QColor highlight = widget->palette().color(QPalette::Active, QPalette::Highlight);
    // The row as the delegate paints it, and the colour at its right end (past the text).
    const auto paintedRow = [&] {
        QStyleOptionViewItem option;
        option.initFrom(widget);
        option.rect = QRect(0, 0, 300, 20);
        option.features |= QStyleOptionViewItem::HasDisplay;
        QImage image(option.rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        widget->itemDelegate()->paint(&painter, option, index);
        painter.end();
        return image.pixelColor(290, 10);
    };
    const auto width = [&] { return widget->itemDelegate()->sizeHint(QStyleOptionViewItem(), index).width(); };
    EXPECT_NE(paintedRow(), highlight) << "no look of its own before it is selected";
    const int plainWidth = width();

    m_host.m_tree.SetItemState(h, TVIS_SELECTED | TVIS_BOLD, TVIS_SELECTED | TVIS_BOLD);
    EXPECT_EQ(paintedRow(), highlight);
    EXPECT_GT(width(), plainWidth) << "bold";
    m_host.m_tree.SetItemText(h, "Anna");
    EXPECT_EQ(index.data(Qt::DisplayRole).toString(), "Anna");
    EXPECT_EQ(m_host.m_tree.GetItemText(h), "Anna");
    m_host.m_tree.SetItemState(h, 0, TVIS_SELECTED);
    EXPECT_NE(paintedRow(), highlight);
}

// Find checked against a plain walk of the tree: from every item, both ways, for texts that repeat across
// branches and kinds, and again after each change of the tree (counts kept from an earlier search must not
// outlive the change).
TEST_F(TreeCtrlTest, FindAgreesWithAWalkOfTheTreeFromEveryItemAndAfterEveryChange) {
    CTreeCtrl& tree = m_host.m_tree;
    HTREEITEM hAnna = tree.InsertItem("Anna", 1, 1, m_a, TVI_SORT);
    tree.InsertItem("Joanna", 2, 2, hAnna, TVI_SORT);
    tree.InsertItem("bob", 1, 1, hAnna, TVI_SORT);
    tree.InsertItem("anna", 2, 2, m_a, TVI_SORT);
    HTREEITEM hBob = tree.InsertItem("Bob", 1, 1, m_b, TVI_SORT);
    tree.InsertItem("Anna", 1, 1, hBob, TVI_SORT);
    tree.InsertItem("Anna", 1, 1, m_c, TVI_SORT);

    struct Change {
        std::string name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"as built", [] {}},
        {"a text changed", [&] { tree.SetItemText(hBob, "Joanne"); }},
        {"a branch deleted", [&] { tree.DeleteItem(hAnna); }},
        {"an item added at the front", [&] { tree.InsertItem("Hanna", 1, 1, m_c, TVI_FIRST); }},
        {"a branch added", [&] { tree.InsertItem("bob", 1, 1, tree.InsertItem("Bo Anna", 2, 2, m_b, TVI_SORT)); }},
        {"an item added two levels down", [&] { tree.InsertItem("Annabel", 1, 1, hBob, TVI_LAST); }},
        {"a text changed to match no more", [&] { tree.SetItemText(tree.GetChildItem(hBob), "Zoe"); }},
        {"a deep item deleted", [&] { tree.DeleteItem(tree.GetChildItem(hBob)); }},
        {"every item deleted and some added",
         [&] {
             tree.DeleteAllItems();
             m_a = tree.InsertItem("anna", 2, 2, TVI_ROOT, TVI_LAST);
             tree.InsertItem("Bob", 1, 1, tree.InsertItem("Hannah", 1, 1, m_a, TVI_LAST), TVI_LAST);
         }},
    };
    for (const Change& change : changes) {
        change.apply();
        CheckFindAgainstWalk(change.name);
    }
}

// The same over a wide level (a hundred branches under one item, as the entries under a control file stand):
// such branches are counted from lists of their labels kept across searches, which every change below them
// must take away, also when a deleted branch's memory comes back as a new branch in its place.
TEST_F(TreeCtrlTest, FindOverManyBranchesAgreesWithAWalkAfterEveryChange) {
    CTreeCtrl& tree = m_host.m_tree;
    std::vector<HTREEITEM> branches;
    for (int k = 0; k < 100; ++k) {
        const std::string name = (k % 3 ? "Anna " : "Bob ") + std::to_string(100 + k);
        HTREEITEM h = tree.InsertItem(name.c_str(), 1, 1, m_b, TVI_SORT);
        tree.InsertItem(k % 4 ? "bonn" : "Joanna", 2, 2, tree.InsertItem("licence", 1, 1, h, TVI_LAST), TVI_LAST);
        tree.InsertItem(k % 5 ? "zebra" : "anne", 2, 2, h, TVI_LAST);
        branches.push_back(h);
    }
    const auto nth = [&](HTREEITEM hParent, int n) {
        HTREEITEM h = tree.GetChildItem(hParent);
        while (h && n-- > 0)
            h = tree.GetNextSiblingItem(h);
        return h;
    };
    struct Change {
        std::string name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"as built", [] {}},
        {"a text two levels down changed", [&] { tree.SetItemText(tree.GetChildItem(nth(m_b, 40)), "Bonnie"); }},
        {"an item three levels down added",
         [&] { tree.InsertItem("Annika", 1, 1, tree.GetChildItem(nth(m_b, 60)), TVI_LAST); }},
        {"an item under a branch deleted", [&] { tree.DeleteItem(tree.GetChildItem(nth(m_b, 20))); }},
        {"a branch deleted and another made in its place",
         [&] {
             tree.DeleteItem(nth(m_b, 70));
             tree.InsertItem("Joanne", 1, 1, tree.InsertItem("Anna 999", 1, 1, m_b, TVI_SORT), TVI_LAST);
         }},
        {"a branch's only item deleted", [&] { tree.DeleteItem(tree.GetChildItem(nth(m_b, 99))); }},
        {"every item deleted and some added",
         [&] {
             tree.DeleteAllItems();
             m_b = tree.InsertItem("b", 1, 1, TVI_ROOT, TVI_LAST);
             for (int k = 0; k < 80; ++k)
                 tree.InsertItem(k % 2 ? "anna" : "bob", 2, 2,
                                 tree.InsertItem(("Bo " + std::to_string(k)).c_str(), 1, 1, m_b, TVI_LAST), TVI_LAST);
         }},
    };
    for (const Change& change : changes) {
        change.apply();
        CheckFindAgainstWalk(change.name);
    }
}

} // namespace

// Deleting and inserting many siblings in order (as a delete or paste of a selection does) keeps every item's
// place: stepping both ways, and the view's row of each item (its label hit where it is drawn).
// Find folds case beyond ASCII; a byte that starts no well-formed UTF-8 sequence is U+FFFD, one per byte, so that
// an overlong or surrogate form never matches the character it would decode to.
TEST_F(TreeCtrlTest, FindFoldsCaseBeyondAsciiAndReadsNoCharacterIntoMalformedBytes) {
    CTreeCtrl& tree = m_host.m_tree;
    const HTREEITEM hOzlem = tree.InsertItem("\xC3\x96zlem");
    const HTREEITEM hOverlong = tree.InsertItem("x\xC0\xAFy");
    const HTREEITEM hSurrogate = tree.InsertItem("s\xED\xA0\x80t");
    const struct {
        const char* part;
        HTREEITEM found;
    } rows[] = {
        {"\xC3\xB6ZL", hOzlem},        {"x/y", nullptr},          {"/", nullptr},
        {"x\xC0\xAF", hOverlong},      {"\xAFy", hOverlong},      {"s\xED\x9F\xBF", nullptr},
        {"s\xED\xA0\x80", hSurrogate}, {"\xA0\x80t", hSurrogate},
    };
    for (const auto& r : rows) {
        int nCount = -1;
        EXPECT_EQ(tree.FindItem(r.part, -1, nullptr, FALSE, nullptr, &nCount), r.found) << r.part;
        EXPECT_EQ(nCount, r.found ? 1 : 0) << r.part;
    }
}

TEST_F(TreeCtrlTest, SiblingsKeepTheirPlacesThroughRunsOfDeletesAndInserts) {
    CTreeCtrl& tree = m_host.m_tree;
    tree.Expand(m_b, TVE_EXPAND);
    std::vector<HTREEITEM> expected;
    for (int k = 0; k < 12; ++k) {
        const std::string text = "u" + std::to_string(10 + 2 * k);
        expected.push_back(tree.InsertItem(text.c_str(), m_b, TVI_SORT));
    }
    tree.Expand(m_b, TVE_EXPAND);
    const auto check = [&](const std::string& stage) {
        SCOPED_TRACE(stage);
        std::vector<HTREEITEM> forward, backward;
        for (HTREEITEM h = tree.GetChildItem(m_b); h; h = tree.GetNextSiblingItem(h))
            forward.push_back(h);
        EXPECT_EQ(forward, expected);
        for (HTREEITEM h = expected.empty() ? nullptr : expected.back(); h; h = tree.GetNextItem(h, TVGN_PREVIOUS))
            backward.insert(backward.begin(), h);
        EXPECT_EQ(backward, expected);
        for (HTREEITEM h : expected) {
            UINT flags = 0;
            EXPECT_EQ(tree.HitTest(CPoint(Centre(h).x(), Centre(h).y()), &flags), h) << tree.GetItemText(h).GetString();
        }
    };
    check("as built");
    // Every other one deleted, from the front, asking for a place between the deletes.
    for (size_t k = 0; k < expected.size(); k += 1) {
        tree.DeleteItem(expected[k]);
        expected.erase(expected.begin() + long(k));
        if (k < expected.size())
            tree.GetNextSiblingItem(expected[k]);
    }
    check("every other one deleted from the front");
    // New ones sorted in between, from the front.
    for (int k = 0; k < 6; ++k) {
        const std::string text = "u" + std::to_string(11 + 4 * k);
        HTREEITEM h = tree.InsertItem(text.c_str(), m_b, TVI_SORT);
        const auto at = std::find_if(expected.begin(), expected.end(),
                                     [&](HTREEITEM e) { return tree.GetItemText(e).Compare(text.c_str()) > 0; });
        expected.insert(at, h);
    }
    check("sorted in between");
    // From the back, and one at the front.
    for (int k = 0; k < 3; ++k) {
        tree.DeleteItem(expected.back());
        expected.pop_back();
    }
    expected.insert(expected.begin(), tree.InsertItem("z first", m_b, TVI_FIRST));
    check("deleted from the back, one put first");
    tree.DeleteItem(expected[2]);
    expected.erase(expected.begin() + 2);
    expected.insert(expected.begin() + 3, tree.InsertItem("after", m_b, expected[2]));
    check("one deleted in the middle, one put after another");
}

// Rows that come, go or move above the first row on show leave that row where it stands, whether the tree is
// asked at once or after the event loop turned; the row after a first row that goes takes its place; the caret
// still scrolls the tree to itself.
TEST_F(TreeCtrlTest, TheFirstRowOnShowStaysInPlaceThroughChangesAboveIt) {
    CTreeCtrl& tree = m_host.m_tree;
    auto* pView = static_cast<QTreeView*>(tree.GetWidget());
    std::vector<HTREEITEM> rows;
    for (int k = 10; k < 60; ++k)
        rows.push_back(tree.InsertItem(("u" + std::to_string(k)).c_str(), m_b, TVI_SORT));
    tree.Expand(m_b, TVE_EXPAND);
    tree.Expand(m_a, TVE_EXPAND);  // marked open: it opens with its first children
    QApplication::processEvents(); // laid out, so that the tree can scroll
    pView->verticalScrollBar()->setValue(25);
    HTREEITEM hTop = tree.GetFirstVisibleItem();
    ASSERT_TRUE(hTop && tree.GetParentItem(hTop) == m_b);
    const auto topOf = [&](HTREEITEM h) {
        CRect rc;
        tree.GetItemRect(h, &rc, FALSE);
        return rc.top;
    };
    const long nTopY = topOf(hTop);
    const auto expectInPlace = [&](const char* pszStage) {
        SCOPED_TRACE(pszStage);
        EXPECT_EQ(tree.GetFirstVisibleItem(), hTop);
        EXPECT_EQ(topOf(hTop), nTopY);
        QApplication::processEvents();
        EXPECT_EQ(tree.GetFirstVisibleItem(), hTop);
        EXPECT_EQ(topOf(hTop), nTopY);
    };
    for (const char* pszText : {"u105", "u106", "u107"})
        tree.InsertItem(pszText, m_b, TVI_SORT);
    expectInPlace("rows inserted above");
    tree.DeleteItem(rows[0]);
    tree.DeleteItem(rows[2]);
    tree.DeleteItem(rows[4]);
    expectInPlace("rows deleted above");
    tree.InsertItem("0 first", TVI_ROOT, TVI_FIRST);
    for (const char* pszText : {"a1", "a2"})
        tree.InsertItem(pszText, m_a, TVI_SORT);
    expectInPlace("a row at the top, and a marked row opening with its first children");
    tree.SetItemText(rows[6], "u99");
    tree.MoveItem(rows[7], hTop);
    expectInPlace("rows above moved below it");
    tree.InsertItem("u98", m_b, TVI_SORT);
    tree.DeleteItem(rows[48]);
    expectInPlace("rows inserted and deleted below");

    // The first row goes: the row after it stands where it stood.
    HTREEITEM hNext = tree.GetNextSiblingItem(hTop);
    tree.DeleteItem(hTop);
    hTop = hNext;
    expectInPlace("the first row deleted");

    HTREEITEM hLast = tree.GetChildItem(m_c) ? tree.GetChildItem(m_c) : m_c;
    tree.SelectItem(hLast);
    QApplication::processEvents();
    CRect rc;
    tree.GetItemRect(hLast, &rc, FALSE);
    EXPECT_GE(rc.top, 0);
    EXPECT_LE(rc.bottom, pView->viewport()->height());
}
