/*
 * Holds the items of a tree control for Qt's views, with pooled memory for the items and a shared,
 * use-counted table of their labels. A new item is made from a TVITEM or from another item, takes
 * its label from the table, and stands outside the tree until an insert method links it to a
 * parent between Qt's begin and end calls. Beside its child pointers a parent keeps a parallel
 * array of label numbers, which the search reads in place of the children. Changes to the items'
 * places or texts raise the generation, by which a search sees that its totals are out of date.
 */
#include "tree_model.h"

#include <algorithm>

#include <QIcon>
#include <functional>

#include "cimagelist.h"
#include "text_order.h"
#include "utf8_text.h"

namespace {

// The next code point of UTF-8 text; each byte that starts no well-formed sequence stands for one U+FFFD.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    char32_t c = 0xFFFD;
    const size_t n = Utf8SequenceAt(s.substr(i), c);
    // A result of 0 still moves on by one byte, so the caller's loop ends on malformed text too.
    i += n > 0 ? n : 1;
    return c;
}

} // namespace

// Folds one code point to one, so a letter whose full folding is longer stays single: "ß" does not
// become "ss". The search text passes through here as the labels do, which lets the two be
// compared code point by code point.
void AfxFoldText(std::string_view text, std::u32string& out) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) { // the common case without the table look-up
            out.push_back(c >= 'A' && c <= 'Z' ? char32_t(c + ('a' - 'A')) : char32_t(c));
            ++i;
        } else {
            out.push_back(QChar::toCaseFolded(NextCodePoint(text, i)));
        }
    }
}

// Labels that differ only in their images have the same key and bytes and compare as 0, so 0 does
// not mean the same label.
int AfxTreeLabels::Compare(const Label& a, const Label& b) {
    return AfxCompareSorted(a.order, a.text, b.order, b.text);
}

// ---- Labels -----------------------------------------------------------------------------------------------

size_t AfxTreeLabels::KeyHash::operator()(const Key& k) const noexcept {
    size_t h = std::hash<std::string_view>()(k.text);
    h ^= size_t(unsigned(k.image)) * 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= size_t(unsigned(k.selectedImage)) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    return h;
}

// Returns the label's number with one use counted for the caller, to be given back with Release.
// The text and both images together make the label, so the same text with another image gets a
// number of its own.
uint32_t AfxTreeLabels::Use(std::string_view text, int image, int selectedImage) {
    if (auto it = m_index.find(Key{text, image, selectedImage}); it != m_index.end()) {
        Label& label = m_labels[it->second];
        ++label.uses;
        // A label left by Retire comes back here with its folded text and collation key intact;
        // with the mark gone, DropUnused passes it over.
        label.retired = false;
        return it->second;
    }
    uint32_t id;
    // The numbers index flat arrays such as the search's m_matched, so freed slots are filled
    // first to keep the range small.
    if (!m_free.empty()) {
        id = m_free.back();
        m_free.pop_back();
    } else {
        id = uint32_t(m_labels.size());
        m_labels.emplace_back();
    }
    Label& label = m_labels[id];
    label.text.assign(text);
    AfxFoldText(label.text, label.key);
    AfxMakeCollationKey(label.text, label.order);
    // The first eight bytes of the collation key, the first one highest and a short key filled up
    // with zeros, so that heads compared as unsigned numbers agree with those bytes compared in
    // order. A key of the bytes 2A 30 gives 0x2A30000000000000. Equal heads decide nothing; the
    // full keys must then be compared.
    label.orderHead = 0;
    for (size_t k = 0; k < 8; ++k)
        label.orderHead = (label.orderHead << 8) | (k < label.order.size() ? uint8_t(label.order[k]) : 0u);
    label.image = image;
    label.selectedImage = selectedImage;
    label.uses = 1;
    // A reused slot gets a new serial too, so a search that matched the slot's former label finds
    // this one newer than its m_madeSeen and matches it again.
    label.made = ++m_made;
    m_index.emplace(Key{label.text, image, selectedImage}, id);
    return id;
}

void AfxTreeLabels::Release(uint32_t id) {
    Label& label = m_labels[id];
    if (--label.uses > 0)
        return;
    // The index entry is found through the label's text, so it must go before the text does.
    m_index.erase(Key{label.text, label.image, label.selectedImage});
    // Swapped with empty strings because clear would keep the memory in a slot that may stay free
    // for long.
    std::string().swap(label.text);
    std::u32string().swap(label.key);
    std::string().swap(label.order);
    m_free.push_back(id);
}

// m_made runs on, so labels made after a clear still count as newer than those a search has seen.
void AfxTreeLabels::Clear() {
    m_index.clear();
    m_labels.clear();
    m_free.clear();
    m_retired.clear();
}

// For items that go without giving their labels back, as in AfxTreeModel::Clear. The uses drop to
// 0 at once, but the labels stay in the index, where Use finds them again without making their
// keys anew.
void AfxTreeLabels::Retire() {
    DropUnused(); // kept from a build before and not taken since
    for (uint32_t id = 0; id < m_labels.size(); ++id) {
        Label& label = m_labels[id];
        if (label.uses == 0)
            continue;
        label.uses = 0;
        label.retired = true;
        m_retired.push_back(id);
    }
}

void AfxTreeLabels::DropUnused() {
    for (uint32_t id : m_retired) {
        Label& label = m_labels[id];
        if (!label.retired)
            continue; // taken again (and maybe let go since)
        label.retired = false;
        // Given one use so that Release takes it back to 0 and does the whole clean-up in one
        // place.
        label.uses = 1;
        Release(id);
    }
    m_retired.clear();
}

// ---- Nodes ------------------------------------------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A node given back is poisoned until it is handed out again, so that a use after its deletion is caught as
// it would be with a node of its own.
#define AFX_NODE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define AFX_NODE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define AFX_NODE_POISON(p, n) ((void)(p), (void)(n))
#define AFX_NODE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// Freed places go out first, the last freed before the others; otherwise the next place in the
// last block is used. Blocks do not move, so item pointers, which Qt's indexes also carry, stay
// good until Delete or Reset.
AfxTreeNode* AfxTreeNodePool::New() {
    void* place;
    if (!m_free.empty()) {
        place = m_free.back();
        m_free.pop_back();
        AFX_NODE_UNPOISON(place, sizeof(AfxTreeNode));
    } else {
        if (m_nUsedInLast == kBlockNodes) {
            m_blocks.push_back(std::make_unique<Block>());
            m_nUsedInLast = 0;
        }
        place = m_blocks.back()->bytes + m_nUsedInLast++ * sizeof(AfxTreeNode);
    }
    return ::new (place) AfxTreeNode;
}

void AfxTreeNodePool::Delete(AfxTreeNode* node) {
    node->~AfxTreeNode();
    m_free.push_back(node);
    // Comes after the destructor, which still works on the item's memory.
    AFX_NODE_POISON(node, sizeof(AfxTreeNode));
}

// Runs no destructors: the items must have been destroyed before, or the memory of their child
// arrays is lost.
void AfxTreeNodePool::Reset() {
    for (const std::unique_ptr<Block>& block : m_blocks)
        AFX_NODE_UNPOISON(block->bytes, sizeof block->bytes);
    m_blocks.clear();
    m_free.clear();
    // Looks like a full last block, so the next New makes a block instead of reaching into an
    // empty list.
    m_nUsedInLast = kBlockNodes;
}

// ---- The model --------------------------------------------------------------------------------------------

AfxTreeModel::AfxTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// The pool's blocks are plain bytes, so the items' destructors are run by hand to free their child
// arrays.
AfxTreeModel::~AfxTreeModel() {
    for (AfxTreeNode* child : m_root.children)
        DestroyAll(child);
}

QModelIndex AfxTreeModel::IndexOf(const AfxTreeNode* node) const {
    if (!node || node == &m_root)
        return QModelIndex();
    return createIndex(AfxRowOf(node), 0, const_cast<AfxTreeNode*>(node));
}

// An index of another model may carry any pointer, so it gives null, as an invalid one does.
// Callers for which an invalid index means the root handle that themselves.
AfxTreeNode* AfxTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() && index.model() == this ? static_cast<AfxTreeNode*>(index.internalPointer()) : nullptr;
}

AfxTreeNode* AfxTreeModel::NewNode(const TVITEM& tv) {
    AfxTreeNode* node = m_nodes.New();
    const int image = (tv.mask & TVIF_IMAGE) ? tv.iImage : 0;
    // Without a selected image of its own the item takes its plain one: iImage 3 alone gives 3 for
    // both.
    const int selectedImage = (tv.mask & TVIF_SELECTEDIMAGE) ? tv.iSelectedImage : image;
    node->label = m_labels.Use((tv.mask & TVIF_TEXT) && tv.pszText ? tv.pszText : "", image, selectedImage);
    if (tv.mask & TVIF_PARAM)
        node->param = tv.lParam;
    const UINT state = (tv.mask & TVIF_STATE) ? (tv.state & tv.stateMask) : 0;
    // Other bits, TVIS_SELECTED among them, are dropped, so a new item does not start selected.
    node->state = state & (TVIS_BOLD | TVIS_EXPANDED | TVIS_CUT);
    return node;
}

// Spares the table look-up when the new item's label equals that of like: one comparison, then one
// more use. Any difference in text or images falls back to NewNode.
AfxTreeNode* AfxTreeModel::NewNodeWithLabelOf(const AfxTreeNode* like, const TVITEM& tv) {
    const AfxTreeLabels::Label& label = m_labels[like->label];
    const int image = (tv.mask & TVIF_IMAGE) ? tv.iImage : 0;
    const int selectedImage = (tv.mask & TVIF_SELECTEDIMAGE) ? tv.iSelectedImage : image;
    const char* pszText = (tv.mask & TVIF_TEXT) && tv.pszText ? tv.pszText : "";
    if (label.image != image || label.selectedImage != selectedImage || label.text != pszText)
        return NewNode(tv);
    AfxTreeNode* node = m_nodes.New();
    m_labels.AddUse(like->label);
    node->label = like->label;
    if (tv.mask & TVIF_PARAM)
        node->param = tv.lParam;
    const UINT state = (tv.mask & TVIF_STATE) ? (tv.state & tv.stateMask) : 0;
    node->state = state & (TVIS_BOLD | TVIS_EXPANDED | TVIS_CUT);
    return node;
}

// Copies the item alone, still outside the tree. TVIS_EXPANDED stays behind, as the copy has no
// children yet.
AfxTreeNode* AfxTreeModel::NewNodeLike(const AfxTreeNode* source) {
    AfxTreeNode* node = m_nodes.New();
    m_labels.AddUse(source->label);
    node->label = source->label;
    node->param = source->param;
    node->state = source->state & (TVIS_BOLD | TVIS_CUT);
    node->sorted = source->sorted;
    return node;
}

// Lowers the mark below which the children's row numbers hold, and never raises it. With 10
// counted, an insertion at 4 sets it to 4, and a removal at 7 after that leaves it there.
void AfxTreeModel::Recount(AfxTreeNode* parent, size_t from) {
    parent->rowsCounted = std::min(parent->rowsCounted, uint32_t(from));
}

// Goes up to the root, since each ancestor's count and label list cover this node's children too.
// A prepared search never has the stamp 0, so the old counts are no longer read.
void AfxTreeModel::Touched(AfxTreeNode* node) {
    for (; node; node = node->parent) {
        node->searchStamp = 0;
        node->labelsKept = false;
    }
}

// The flag lets the search pass over a childless item without reading the item itself. It sits in
// the parent's entry, so the root has none.
void AfxTreeModel::MarkHasChildren(AfxTreeNode* node, bool has) {
    if (node == &m_root)
        return;
    uint32_t& entry = node->parent->childLabels[size_t(AfxRowOf(node))];
    entry = has ? (entry | kLabelHasChildren) : (entry & ~kLabelHasChildren);
}

// pos runs from 0 to the number of children. The node must have no children: its entry gets no
// flag and the count rises by one.
void AfxTreeModel::InsertAt(AfxTreeNode* parent, int pos, AfxTreeNode* node) {
    ++m_generation;
    Touched(parent);
    beginInsertRows(IndexOf(parent), pos, pos);
    node->parent = parent;
    parent->children.insert(parent->children.begin() + pos, node);
    parent->childLabels.insert(parent->childLabels.begin() + pos, node->label);
    Recount(parent, size_t(pos));
    node->row = pos;
    if (parent->children.size() == 1)
        MarkHasChildren(parent, true);
    ++m_count;
    endInsertRows();
}

void AfxTreeModel::InsertAll(AfxTreeNode* parent, std::vector<AfxTreeNode*>&& nodes) {
    if (nodes.empty())
        return;
    Q_ASSERT_X(parent->children.empty(), "AfxTreeModel::InsertAll",
               "a batch goes only under a parent without children");
    ++m_generation;
    Touched(parent);
    beginInsertRows(IndexOf(parent), 0, int(nodes.size()) - 1);
    parent->children = std::move(nodes);
    parent->childLabels.resize(parent->children.size());
    for (size_t k = 0; k < parent->children.size(); ++k) {
        AfxTreeNode* node = parent->children[k];
        node->parent = parent;
        node->row = int(k);
        parent->childLabels[k] = node->label;
    }
    // The loop has just written each row, so none is left to count.
    parent->rowsCounted = uint32_t(parent->children.size());
    MarkHasChildren(parent, true);
    m_count += UINT(parent->children.size());
    endInsertRows();
}

// The children must be childless themselves: their entries get no flag, and the count rises by one
// plus their number.
void AfxTreeModel::InsertWithChildren(AfxTreeNode* parent, int pos, AfxTreeNode* node,
                                      std::vector<AfxTreeNode*>&& children) {
    // The children are the node's before the views hear of it: they learn of one row that has rows below it.
    node->children = std::move(children);
    node->childLabels.resize(node->children.size());
    for (size_t k = 0; k < node->children.size(); ++k) {
        AfxTreeNode* child = node->children[k];
        child->parent = node;
        child->row = int(k);
        node->childLabels[k] = child->label;
    }
    node->rowsCounted = uint32_t(node->children.size());
    ++m_generation;
    beginInsertRows(IndexOf(parent), pos, pos);
    node->parent = parent;
    parent->children.insert(parent->children.begin() + pos, node);
    parent->childLabels.insert(parent->childLabels.begin() + pos,
                               node->children.empty() ? node->label : (node->label | kLabelHasChildren));
    Recount(parent, size_t(pos));
    node->row = pos;
    if (parent->children.size() == 1)
        MarkHasChildren(parent, true);
    m_count += 1 + UINT(node->children.size());
    endInsertRows();
}

// Children go first, because deleting the node destroys the array that names them. Returns the
// number of items freed: 3 for an item with two leaves.
UINT AfxTreeModel::Free(AfxTreeNode* node) {
    UINT n = 1;
    for (AfxTreeNode* child : node->children)
        n += Free(child);
    m_labels.Release(node->label);
    m_nodes.Delete(node);
    return n;
}

// Gives back neither labels nor places, so it fits only where the label uses and the pool are then
// given up as a whole.
void AfxTreeModel::DestroyAll(AfxTreeNode* node) {
    for (AfxTreeNode* child : node->children)
        DestroyAll(child);
    AfxTreeNodePool::DestroyOnly(node);
}

void AfxTreeModel::Remove(AfxTreeNode* node) {
    AfxTreeNode* parent = node->parent;
    const int row = AfxRowOf(node);
    ++m_generation;
    Touched(parent);
    beginRemoveRows(IndexOf(parent), row, row);
    parent->children.erase(parent->children.begin() + row);
    parent->childLabels.erase(parent->childLabels.begin() + row);
    Recount(parent, size_t(row));
    if (parent->children.empty())
        MarkHasChildren(parent, false);
    endRemoveRows();
    // Freed only after endRemoveRows, as the views may hold indexes that point at these items
    // until then.
    m_count -= Free(node);
}

void AfxTreeModel::Clear(bool bRebuild) {
    ++m_generation;
    Touched(&m_root);
    beginResetModel();
    // Taken out so that the views find an empty tree at endResetModel while the old items still
    // exist, and no index they hold dangles during the reset.
    std::vector<AfxTreeNode*> children = std::move(m_root.children);
    m_root.children.clear();
    m_root.childLabels.clear();
    m_root.rowsCounted = 0;
    m_count = 0;
    endResetModel();
    // The whole tree goes: the labels (unless a build takes them again) and the blocks go with it, so no node
    // gives back its own.
    for (AfxTreeNode* child : children)
        DestroyAll(child);
    m_nodes.Reset();
    // Retired labels that the rebuild does not take stay in the table until DropUnused, which the
    // next Retire also calls.
    if (bRebuild)
        m_labels.Retire();
    else
        m_labels.Clear();
}

void AfxTreeModel::SetText(AfxTreeNode* node, std::string_view text) {
    const AfxTreeLabels::Label& old = m_labels[node->label];
    // Taken before the old label is given back: with an unchanged text a sole use goes to 2 and
    // back to 1, where the other order would drop the label and make it again.
    const uint32_t label = m_labels.Use(text, old.image, old.selectedImage);
    m_labels.Release(node->label);
    node->label = label;
    uint32_t& entry = node->parent->childLabels[size_t(AfxRowOf(node))];
    entry = label | (entry & kLabelHasChildren);
    ++m_generation;
    // Starts at the parent, because an item's count covers what is below it and not the item
    // itself.
    Touched(node->parent);
    Changed(node);
}

void AfxTreeModel::SetImages(const CImageList* images) {
    // The list is pointed to, not copied, so it must live as long as data may ask it for icons.
    m_images = images;
}

void AfxTreeModel::MoveTo(AfxTreeNode* node, int to) {
    AfxTreeNode* parent = node->parent;
    const int from = AfxRowOf(node);
    // beginMoveRows refuses a move of a row onto its own place.
    if (to == from)
        return;
    ++m_generation;
    // Qt names the destination by the row it goes before, counted before the move.
    beginMoveRows(IndexOf(parent), from, from, IndexOf(parent), to > from ? to + 1 : to);
    // Copied out first, because the shift overwrites its slot.
    const uint32_t entry = parent->childLabels[size_t(from)];
    const auto shift = [&](auto& list, auto value) {
        // Only the entries between the two places move, by one towards the gap: A B C D with from
        // 0 and to 2 becomes B C A D.
        if (to > from)
            std::move(list.begin() + from + 1, list.begin() + to + 1, list.begin() + from);
        else
            std::move_backward(list.begin() + to, list.begin() + from, list.begin() + from + 1);
        list[size_t(to)] = value;
    };
    shift(parent->children, node);
    shift(parent->childLabels, entry);
    // Rows before the lower of the two places keep their numbers.
    Recount(parent, size_t(std::min(from, to)));
    endMoveRows();
}

void AfxTreeModel::Changed(const AfxTreeNode* node) {
    const QModelIndex index = IndexOf(node);
    if (index.isValid())
        emit dataChanged(index, index);
}

QModelIndex AfxTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const AfxTreeNode* p = parent.isValid() ? NodeOf(parent) : &m_root;
    if (!p || column != 0 || row < 0 || size_t(row) >= p->children.size())
        return QModelIndex();
    return createIndex(row, 0, p->children[size_t(row)]);
}

// For a top-level item the parent is the root, for which IndexOf gives the invalid index that Qt
// expects.
QModelIndex AfxTreeModel::parent(const QModelIndex& child) const {
    const AfxTreeNode* node = NodeOf(child);
    return node ? IndexOf(node->parent) : QModelIndex();
}

int AfxTreeModel::rowCount(const QModelIndex& parent) const {
    // By Qt's convention only the first column has children.
    if (parent.column() > 0)
        return 0;
    const AfxTreeNode* p = parent.isValid() ? NodeOf(parent) : &m_root;
    return p ? int(p->children.size()) : 0;
}

int AfxTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool AfxTreeModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

Qt::ItemFlags AfxTreeModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant AfxTreeModel::data(const QModelIndex& index, int role) const {
    const AfxTreeNode* node = NodeOf(index);
    if (!node)
        return QVariant();
    const AfxTreeLabels::Label& label = LabelOf(node);
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromUtf8(label.text.data(), qsizetype(label.text.size()));
    case Qt::DecorationRole:
        if (m_images)
            return m_images->Icon(label.image);
        return QVariant();
    default:
        return QVariant();
    }
}
