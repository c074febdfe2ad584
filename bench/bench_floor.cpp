// bench_floor: the least a program must do to show the tree of a control file, the floor of the program's
// open and mode switch. It links no framework of ours: the file's rows are read in one read transaction by a
// plan of the SQL read, the tree the program shows (by licence or by user) is built as one node per item under
// a plain QTreeView, and the window is shown. From the start of the process to the tree's first paint it
// prints "shown <items> <peak KB>", the number of items equal to the program's, and ends.
//
//   bench_floor FILE MODE PLAN      (MODE 0 by licence, 2 by user; PLAN a plan of the SQL read)
#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "walks.h"

namespace {

// The texts as the tree sorts them: ASCII letters lowered, every other code point case-folded.
std::u32string Fold(const std::string& text) {
    std::u32string out;
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    for (char32_t u : s.toUcs4())
        out.push_back(u < 0x80 ? (u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u) : QChar::toCaseFolded(u));
    return out;
}

// The distinct texts of the tree, each with its fold key made once.
struct Labels {
    std::vector<std::string> texts;
    std::vector<std::u32string> keys;
    std::unordered_map<std::string, uint32_t> ids;
    uint32_t Use(const std::string& text) {
        auto [it, bNew] = ids.emplace(text, uint32_t(texts.size()));
        if (bNew) {
            texts.push_back(text);
            keys.push_back(Fold(text));
        }
        return it->second;
    }
};

struct Node {
    uint32_t parent;
    uint32_t row;
    uint32_t firstChild = 0;
    uint32_t childCount = 0;
    uint32_t label;
    int kind;
};

class FloorModel : public QAbstractItemModel {
public:
    std::vector<Node> nodes; // node 0 is the invisible root; a node's children lie side by side
    Labels labels;
    QIcon icons[4];

    // Children of a node from (label, kind) pairs, in this order.
    void AddChildren(uint32_t parent, const std::vector<std::pair<uint32_t, int>>& children) {
        nodes[parent].firstChild = uint32_t(nodes.size());
        nodes[parent].childCount = uint32_t(children.size());
        uint32_t row = 0;
        for (const auto& [label, kind] : children)
            nodes.push_back({parent, row++, 0, 0, label, kind});
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        const uint32_t p = parent.isValid() ? uint32_t(parent.internalId()) : 0;
        if (column != 0 || row < 0 || uint32_t(row) >= nodes[p].childCount)
            return QModelIndex();
        return createIndex(row, 0, quintptr(nodes[p].firstChild + uint32_t(row)));
    }
    QModelIndex parent(const QModelIndex& child) const override {
        if (!child.isValid())
            return QModelIndex();
        const uint32_t p = nodes[child.internalId()].parent;
        return p == 0 ? QModelIndex() : createIndex(int(nodes[p].row), 0, quintptr(p));
    }
    int rowCount(const QModelIndex& parent) const override {
        if (parent.column() > 0)
            return 0;
        return int(nodes[parent.isValid() ? parent.internalId() : 0].childCount);
    }
    int columnCount(const QModelIndex&) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return QVariant();
        const Node& node = nodes[index.internalId()];
        if (role == Qt::DisplayRole) {
            const std::string& text = labels.texts[node.label];
            return QString::fromUtf8(text.data(), qsizetype(text.size()));
        }
        if (role == Qt::DecorationRole)
            return icons[node.kind];
        return QVariant();
    }
};

// A licence's members as the tree shows them: sorted by their fold keys, equal keys in the store's order.
void SortByKey(const Labels& labels, std::vector<std::pair<uint32_t, int>>& items) {
    std::stable_sort(items.begin(), items.end(),
                     [&](const auto& a, const auto& b) { return labels.keys[a.first] < labels.keys[b.first]; });
}

// The tree by licence: the file, its licences in creation order, under each its infobases (after a space) and
// users sorted together.
void BuildByLicence(FloorModel& m, const std::vector<LicenceRows>& rows) {
    std::vector<std::pair<uint32_t, int>> items;
    for (const LicenceRows& licence : rows)
        items.emplace_back(m.labels.Use(licence.name), 0);
    m.AddChildren(1, items);
    for (size_t l = 0; l < rows.size(); ++l) {
        items.clear();
        for (const std::string& title : rows[l].titles)
            items.emplace_back(m.labels.Use(" " + title), 1);
        for (const std::string& user : rows[l].users)
            items.emplace_back(m.labels.Use(user), 2);
        SortByKey(m.labels, items);
        m.AddChildren(m.nodes[1].firstChild + uint32_t(l), items);
    }
}

// The tree by user: the file, its users sorted, under each the licences that include the user in creation
// order, under each of those the licence's infobases sorted.
void BuildByUser(FloorModel& m, const std::vector<LicenceRows>& rows) {
    std::unordered_map<std::string, uint32_t> userIndex;
    std::vector<std::vector<uint32_t>> licencesOf; // by user, the licences in creation order
    std::vector<uint32_t> userLabels;
    for (size_t l = 0; l < rows.size(); ++l)
        for (const std::string& user : rows[l].users) {
            auto [it, bNew] = userIndex.emplace(user, uint32_t(licencesOf.size()));
            if (bNew) {
                licencesOf.emplace_back();
                userLabels.push_back(m.labels.Use(user));
            }
            licencesOf[it->second].push_back(uint32_t(l));
        }
    // Each licence's infobases, sorted once for all its places.
    std::vector<std::vector<std::pair<uint32_t, int>>> infobasesOf(rows.size());
    std::vector<uint32_t> licenceLabels;
    for (size_t l = 0; l < rows.size(); ++l) {
        licenceLabels.push_back(m.labels.Use(rows[l].name));
        for (const std::string& title : rows[l].titles)
            infobasesOf[l].emplace_back(m.labels.Use(title), 1);
        SortByKey(m.labels, infobasesOf[l]);
    }
    std::vector<uint32_t> users(licencesOf.size());
    for (uint32_t u = 0; u < users.size(); ++u)
        users[u] = u;
    // The store lists users by their bytes; the tree sorts them by their fold keys, equal keys in that order.
    std::sort(users.begin(), users.end(),
              [&](uint32_t a, uint32_t b) { return m.labels.texts[userLabels[a]] < m.labels.texts[userLabels[b]]; });
    std::stable_sort(users.begin(), users.end(), [&](uint32_t a, uint32_t b) {
        return m.labels.keys[userLabels[a]] < m.labels.keys[userLabels[b]];
    });
    std::vector<std::pair<uint32_t, int>> items;
    for (uint32_t u : users)
        items.emplace_back(userLabels[u], 2);
    m.AddChildren(1, items);
    const uint32_t firstUser = m.nodes[1].firstChild;
    for (uint32_t k = 0; k < users.size(); ++k) {
        const std::vector<uint32_t>& licences = licencesOf[users[k]];
        std::vector<std::pair<uint32_t, int>> children;
        for (uint32_t l : licences)
            children.emplace_back(licenceLabels[l], 0);
        m.AddChildren(firstUser + k, children);
        const uint32_t first = m.nodes[firstUser + k].firstChild;
        for (size_t j = 0; j < licences.size(); ++j)
            m.AddChildren(first + uint32_t(j), infobasesOf[licences[j]]);
    }
}

long PeakKilobytes() {
    long peak = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld kB", &peak) == 1)
                break;
        std::fclose(f);
    }
    return peak;
}

// Prints once the viewport has painted, on the next turn of the event loop.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(size_t nItems) : m_nItems(nItems) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && !m_bSeen) {
            m_bSeen = true;
            QTimer::singleShot(0, [this] {
                std::printf("shown %zu %ld\n", m_nItems, PeakKilobytes());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    size_t m_nItems;
    bool m_bSeen = false;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_floor FILE MODE PLAN   (MODE 0 by licence or 2 by user)\n");
        return 2;
    }
    QApplication app(argc, argv);
    const std::string path = argv[1];
    const int nMode = std::atoi(argv[2]);
    std::vector<LicenceRows> rows;
    if (WalkThroughSqlPlan(path, std::atoi(argv[3]), rows) < 0)
        return 1;

    FloorModel model;
    for (int k = 0; k < 4; ++k) {
        QPixmap pixmap(16, 16);
        pixmap.fill(QColor::fromHsv(k * 90, 160, 200));
        model.icons[k] = QIcon(pixmap);
    }
    model.nodes.push_back({0, 0, 0, 0, 0, 0}); // the root
    model.AddChildren(0, {{model.labels.Use(std::filesystem::path(path).filename().string()), 3}});
    if (nMode == 2)
        BuildByUser(model, rows);
    else
        BuildByLicence(model, rows);

    QTreeView view;
    view.setHeaderHidden(true);
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.setExpanded(model.index(0, 0, QModelIndex()), true);
    FirstPaint first(model.nodes.size() - 1);
    view.viewport()->installEventFilter(&first);
    view.resize(800, 600);
    view.show();
    return app.exec();
}
