// The tree control's item model under Qt's own QAbstractItemModelTester, through random insertions (one by one
// and in batches, sorted and appended), deletions, renames and rebuilds; after each change the tree holds what a
// plain list of the same changes holds, and every sorted item is found again by its text.
#include <QAbstractItemModelTester>
#include <QTreeView>
#include <random>

#include "framework_fixture.h"

namespace {

// Warnings of Qt's model tester, gathered while a test runs.
std::vector<std::string> s_modelWarnings;
QtMessageHandler s_previousHandler = nullptr;

void GatherModelWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (context.category && std::string(context.category) == "qt.modeltest" && type != QtDebugMsg)
        s_modelWarnings.push_back(text.toStdString());
    else if (s_previousHandler)
        s_previousHandler(type, context, text);
}

// What the test expects of one item: its text, whether it came in sorted, its children.
struct Expected {
    std::string text;
    bool sorted = false;
    HTREEITEM handle = nullptr;
    std::vector<Expected> children;
};

class TreeModelTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(m_host.Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 300, 400), nullptr, 0));
        ASSERT_TRUE(
            m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(0, 0, 300, 400), &m_host, 1));
        m_host.GetWidget()->show();
        s_modelWarnings.clear();
        s_previousHandler = qInstallMessageHandler(GatherModelWarnings);
    }
    void TearDown() override {
        qInstallMessageHandler(s_previousHandler);
        FrameworkTest::TearDown();
    }

    // Texts that repeat, differ only in case, carry a leading space or a character beyond ASCII.
    std::string RandomText() {
        static const char* const kTexts[] = {"anna",  "Anna",  "bert", " base", "Zoë", "zoe",    "Özlem",
                                             "oskar", "émile", "Emil", "x",     "",    "anna 2", "Bert"};
        return kTexts[m_random() % std::size(kTexts)];
    }

    // Every item of the expected tree with its parent's list, depth first.
    void Collect(std::vector<Expected>& list, std::vector<std::pair<std::vector<Expected>*, size_t>>& out) {
        for (size_t k = 0; k < list.size(); ++k) {
            out.emplace_back(&list, k);
            Collect(list[k].children, out);
        }
    }

    // A new item, inserted sorted or appended, into the tree and the expected list.
    size_t Insert(std::vector<Expected>& list, HTREEITEM hParent, const std::string& text, bool sorted) {
        const HTREEITEM h = m_tree.InsertItem(text.c_str(), hParent, sorted ? TVI_SORT : TVI_LAST);
        return Place(list, Expected{text, sorted, h, {}});
    }
    // A batch of new items under a parent without children, all sorted or all appended.
    void InsertBatch(std::vector<Expected>& list, HTREEITEM hParent, size_t count, bool sorted) {
        std::vector<std::string> texts(count);
        std::vector<TVINSERTSTRUCT> items(count);
        for (size_t n = 0; n < count; ++n) {
            texts[n] = RandomText();
            items[n] = TVINSERTSTRUCT{};
            items[n].hParent = hParent;
            items[n].hInsertAfter = sorted ? TVI_SORT : TVI_LAST;
            items[n].item.mask = TVIF_TEXT;
            items[n].item.pszText = texts[n].data();
        }
        std::vector<HTREEITEM> handles(count);
        m_tree.InsertItems(items.data(), int(count), handles.data());
        // The list was empty: it takes the new items in the order the tree shows them.
        for (HTREEITEM h = m_tree.GetChildItem(hParent); h; h = m_tree.GetNextSiblingItem(h)) {
            const size_t n = size_t(std::find(handles.begin(), handles.end(), h) - handles.begin());
            ASSERT_LT(n, count);
            list.push_back(Expected{texts[n], sorted, h, {}});
        }
    }
    // Puts the item into the expected list where the tree put it.
    size_t Place(std::vector<Expected>& list, Expected item) {
        size_t row = 0;
        const HTREEITEM hParent = m_tree.GetParentItem(item.handle);
        for (HTREEITEM h = m_tree.GetChildItem(hParent ? hParent : TVI_ROOT); h && h != item.handle;
             h = m_tree.GetNextSiblingItem(h))
            ++row;
        list.insert(list.begin() + ptrdiff_t(row), std::move(item));
        return row;
    }

    // The tree holds the expected items in the expected order; each sorted item is found by its text.
    void Check(const std::vector<Expected>& list, HTREEITEM hParent) {
        HTREEITEM h = m_tree.GetChildItem(hParent);
        const Expected* previous = nullptr;
        for (const Expected& item : list) {
            if (item.sorted && previous && previous->sorted) {
                EXPECT_LE(AfxCompareTextSorted(previous->text.c_str(), item.text.c_str()), 0)
                    << "'" << previous->text << "' before '" << item.text << "'";
            }
            previous = &item;
            ASSERT_EQ(h, item.handle) << "under "
                                      << (hParent == TVI_ROOT ? "the root" : m_tree.GetItemText(hParent).str());
            EXPECT_EQ(m_tree.GetItemText(h).str(), item.text);
            if (item.sorted) {
                const HTREEITEM found =
                    m_tree.FindSortedChild(hParent == TVI_ROOT ? nullptr : hParent, item.text.c_str());
                ASSERT_NE(found, nullptr) << item.text;
                EXPECT_EQ(AfxCollate(m_tree.GetItemText(found), item.text.c_str()), 0);
            }
            Check(item.children, h);
            h = m_tree.GetNextSiblingItem(h);
        }
        EXPECT_EQ(h, nullptr);
    }

    CWnd m_host;
    CTreeCtrl m_tree;
    std::mt19937 m_random;
};

} // namespace

TEST_F(TreeModelTest, QtsModelTesterFindsNothingThroughRandomChangesAndTheTreeHoldsThem) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        m_random.seed(seed);
        QAbstractItemModelTester tester(static_cast<QTreeView*>(m_tree.GetWidget())->model(),
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        // The root's items come in appended, as licences do; their children and grandchildren sorted.
        std::vector<Expected> root;
        for (int step = 0; step < 2000 && !HasFatalFailure(); ++step) {
            std::vector<std::pair<std::vector<Expected>*, size_t>> all;
            Collect(root, all);
            const unsigned what = m_random() % 100;
            if (all.empty() || what < 10) {
                Insert(root, TVI_ROOT, RandomText(), false);
            } else if (what < 45) {
                // Sorted under an item of the first or second level.
                auto [list, k] = all[m_random() % all.size()];
                Expected& parent = (*list)[k];
                Insert(parent.children, parent.handle, RandomText(), true);
            } else if (what < 55) {
                // A batch under an item without children, sorted (the children of every item are).
                auto [list, k] = all[m_random() % all.size()];
                Expected& parent = (*list)[k];
                if (parent.children.empty())
                    InsertBatch(parent.children, parent.handle, 1 + m_random() % 6, true);
            } else if (what < 75) {
                auto [list, k] = all[m_random() % all.size()];
                Expected& item = (*list)[k];
                item.text = RandomText();
                ASSERT_TRUE(m_tree.SetItemText(item.handle, item.text.c_str()));
                Expected moved = std::move(item);
                list->erase(list->begin() + ptrdiff_t(k));
                Place(*list, std::move(moved));
            } else if (what < 95) {
                auto [list, k] = all[m_random() % all.size()];
                ASSERT_TRUE(m_tree.DeleteItem((*list)[k].handle));
                list->erase(list->begin() + ptrdiff_t(k));
            } else if (what < 97) {
                auto [list, k] = all[m_random() % all.size()];
                m_tree.Expand((*list)[k].handle, TVE_TOGGLE);
            } else {
                // A rebuild: everything goes, and the root comes back with a batch. While the tree does not
                // redraw it keeps its labels for the build, which takes some again; the others go when it
                // redraws again, or with the next rebuild.
                const bool bQuiet = m_random() % 2 == 0;
                if (bQuiet)
                    m_tree.SetRedraw(FALSE);
                ASSERT_TRUE(m_tree.DeleteAllItems());
                root.clear();
                InsertBatch(root, TVI_ROOT, m_random() % 5, false);
                if (bQuiet && m_random() % 2 == 0)
                    m_tree.SetRedraw(TRUE);
            }
            Check(root, TVI_ROOT);
            ASSERT_TRUE(s_modelWarnings.empty()) << s_modelWarnings.front();
        }
        m_tree.SetRedraw(TRUE);
        ASSERT_TRUE(m_tree.DeleteAllItems());
    }
}

// A renamed sorted item moves to the sorted place of its new text, where the sorted look-up finds it; an
// appended one stays where it is.
TEST_F(TreeModelTest, ARenamedItemMovesToItsSortedPlace) {
    const HTREEITEM hFirst = m_tree.InsertItem("first");
    const HTREEITEM hSecond = m_tree.InsertItem("second");
    std::vector<HTREEITEM> sorted;
    for (const char* text : {"anna", "bert", "carl", "dora"})
        sorted.push_back(m_tree.InsertItem(text, hFirst, TVI_SORT));
    const auto children = [&](HTREEITEM parent) {
        std::vector<std::string> texts;
        for (HTREEITEM h = m_tree.GetChildItem(parent); h; h = m_tree.GetNextSiblingItem(h))
            texts.push_back(m_tree.GetItemText(h).str());
        return texts;
    };
    ASSERT_TRUE(m_tree.SetItemText(sorted[0], "emma"));
    EXPECT_EQ(children(hFirst), (std::vector<std::string>{"bert", "carl", "dora", "emma"}));
    ASSERT_TRUE(m_tree.SetItemText(sorted[3], "bea"));
    EXPECT_EQ(children(hFirst), (std::vector<std::string>{"bea", "bert", "carl", "emma"}));
    EXPECT_EQ(m_tree.FindSortedChild(hFirst, "emma"), sorted[0]);
    EXPECT_EQ(m_tree.FindSortedChild(hFirst, "bea"), sorted[3]);
    ASSERT_TRUE(m_tree.SetItemText(sorted[2], "Bert"));
    EXPECT_EQ(children(hFirst), (std::vector<std::string>{"bea", "Bert", "bert", "emma"}))
        << "equal but for case: bytes";

    ASSERT_TRUE(m_tree.SetItemText(hFirst, "zeta"));
    EXPECT_EQ(children(nullptr), (std::vector<std::string>{"zeta", "second"})) << "appended items keep their place";
    (void)hSecond;
}
