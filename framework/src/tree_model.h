// The items of the tree control and the item model the tree view shows them through. An item is a compact
// node: its label (text and images, kept once per tree however often it repeats, with its fold and
// collation keys made once), its item data, its state, its parent and its children, and its own place among its
// siblings.
#pragma once

#include <QAbstractItemModel>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ctreectrl.h"

class CImageList;

// UTF-8 text as the case-folded code points that TVI_SORT and FindItem compare, into out (reused).
void AfxFoldText(std::string_view text, std::u32string& out);

// The distinct labels of one tree, each with the number of items that show it.
class AfxTreeLabels {
public:
    struct Label {
        std::string text;       // UTF-8
        std::u32string key;     // the text case-folded, as Find searches it
        std::string order;      // the text's collation key, as sorting compares it (text_order.h)
        uint64_t orderHead = 0; // the key's first eight bytes as one number (big-endian, padded with zeros)
        int image = 0;
        int selectedImage = 0;
        uint32_t uses = 0;
        uint64_t made = 0;    // the serial of its making: a slot used again for another label takes a new one
        bool retired = false; // kept by Retire and not taken again yet
    };

    // The label with this text and these images, one more item using it.
    uint32_t Use(std::string_view text, int image, int selectedImage);
    // One more item using a label that is in use.
    void AddUse(uint32_t id) { ++m_labels[id].uses; }
    void Release(uint32_t id);
    const Label& operator[](uint32_t id) const { return m_labels[id]; }
    // The sorted order of two labels' texts (< 0: a goes first; 0: the same text).
    static int Compare(const Label& a, const Label& b);
    // The number of label slots (some may be free: their uses are 0).
    uint32_t Slots() const { return uint32_t(m_labels.size()); }
    // The serial of the label made last; it goes on through Clear.
    uint64_t Made() const { return m_made; }
    void Clear();
    // Every item is gone, and a build of the tree follows: every label is kept, unused, with its keys, so that
    // the build takes those it shows again as they are; DropUnused then lets go of the others.
    void Retire();
    void DropUnused();

private:
    struct Key {
        std::string_view text;
        int image;
        int selectedImage;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept;
    };
    std::deque<Label> m_labels; // a deque: the index's keys point into the texts, which must not move
    std::vector<uint32_t> m_free;
    std::vector<uint32_t> m_retired; // the labels Retire kept
    std::unordered_map<Key, uint32_t, KeyHash> m_index;
    uint64_t m_made = 0;
};

// In AfxTreeNode::childLabels: the child has children of its own.
constexpr uint32_t kLabelHasChildren = 0x80000000u;

struct AfxTreeNode {
    AfxTreeNode* parent = nullptr;
    std::vector<AfxTreeNode*> children;
    // Each child's label beside it (with kLabelHasChildren), so that sorting and searching the children read
    // one array instead of every child.
    std::vector<uint32_t> childLabels;
    LPARAM param = 0;
    uint32_t label = 0;
    // The place among the parent's children as last counted: read it through AfxRowOf.
    mutable int row = 0;
    UINT state = 0;
    // The first children, this many, have their row counted right. A change among the children counts again
    // only from its place on, and only when a row after it is asked for that is no longer right: deleting or
    // inserting many children in order then costs each one the steps to the next, not a count of every
    // sibling after it.
    mutable uint32_t rowsCounted : 30 = 0;
    // Inserted at its sorted place (TVI_SORT): a new text moves it to the place of that text. A bit beside
    // rowsCounted, so that a node takes 88 bytes, not 96.
    uint32_t sorted : 1 = 0;
    // Find keeps a flat list of the labels below an item that stands among many siblings (tree_find.h); a
    // change below the item takes it away, as it takes the stamp.
    uint32_t labelsKept : 1 = 0;
    // The number of matches below the item for the search that stamped it. A change below the item takes the
    // stamp away from it and every item above it, so that the counts elsewhere hold through changes. An item
    // with a kept label list keeps its count with the list, and searchBelow names the list's slot.
    uint32_t searchStamp = 0;
    uint32_t searchBelow = 0;
};
static_assert(sizeof(void*) != 8 || sizeof(AfxTreeNode) == 88, "a tree node is kept small: a tree holds millions");

// The node's place among its parent's children (0 for the root).
inline int AfxRowOf(const AfxTreeNode* node) {
    const AfxTreeNode* parent = node->parent;
    if (!parent || (size_t(node->row) < parent->children.size() && parent->children[size_t(node->row)] == node))
        return node->row;
    // Every row before rowsCounted is right, so a node whose row is not is further on: count on to it.
    for (size_t k = parent->rowsCounted; k < parent->children.size(); ++k) {
        parent->children[k]->row = int(k);
        parent->rowsCounted = uint32_t(k + 1);
        if (parent->children[k] == node)
            break;
    }
    return node->row;
}

// The nodes of one tree, from blocks of many: a node costs no allocation of its own, and a tree cleared at once
// gives its blocks back at once.
class AfxTreeNodePool {
public:
    AfxTreeNodePool() = default;
    ~AfxTreeNodePool() { Reset(); } // the nodes are destroyed by the model before
    AfxTreeNodePool(const AfxTreeNodePool&) = delete;
    AfxTreeNodePool& operator=(const AfxTreeNodePool&) = delete;

    AfxTreeNode* New();
    void Delete(AfxTreeNode* node);
    // Forgets every block; every node must have been destroyed (DestroyOnly) or deleted.
    void Reset();
    static void DestroyOnly(AfxTreeNode* node) { node->~AfxTreeNode(); }

private:
    static constexpr size_t kBlockNodes = 1024;
    struct Block {
        alignas(AfxTreeNode) unsigned char bytes[kBlockNodes * sizeof(AfxTreeNode)];
    };
    std::vector<std::unique_ptr<Block>> m_blocks;
    size_t m_nUsedInLast = kBlockNodes;
    std::vector<void*> m_free;
};

class AfxTreeModel : public QAbstractItemModel {
public:
    explicit AfxTreeModel(QObject* parent);
    ~AfxTreeModel() override;

    AfxTreeNode* Root() { return &m_root; }
    const AfxTreeLabels& Labels() const { return m_labels; }
    const AfxTreeLabels::Label& LabelOf(const AfxTreeNode* node) const { return m_labels[node->label]; }
    // Changes with every insertion, deletion and change of text: what a search remembered of the tree holds
    // while it stays the same.
    uint32_t Generation() const { return m_generation; }
    UINT Count() const { return m_count; }

    QModelIndex IndexOf(const AfxTreeNode* node) const;
    AfxTreeNode* NodeOf(const QModelIndex& index) const;

    AfxTreeNode* NewNode(const TVITEM& tv);
    // As NewNode, with the label of another node when that shows the same text and images (else as NewNode).
    AfxTreeNode* NewNodeWithLabelOf(const AfxTreeNode* like, const TVITEM& tv);
    // A new node with the label, item data and look of another (not its children, place or selected look).
    AfxTreeNode* NewNodeLike(const AfxTreeNode* source);
    // Puts a new node (from NewNode) at pos among the parent's children.
    void InsertAt(AfxTreeNode* parent, int pos, AfxTreeNode* node);
    // New nodes as the whole list of children of a parent that has none, with one notification.
    void InsertAll(AfxTreeNode* parent, std::vector<AfxTreeNode*>&& nodes);
    // A new node at pos among the parent's children with new nodes as all of its own, with one notification.
    void InsertWithChildren(AfxTreeNode* parent, int pos, AfxTreeNode* node, std::vector<AfxTreeNode*>&& children);
    // Removes the node and everything under it.
    void Remove(AfxTreeNode* node);
    // Removes every node; with bRebuild the labels are kept for a build that follows (AfxTreeLabels::Retire)
    // until DropUnusedLabels.
    void Clear(bool bRebuild = false);
    void DropUnusedLabels() { m_labels.DropUnused(); }
    void SetText(AfxTreeNode* node, std::string_view text);
    // Moves the node to place `to` among its siblings (counted as they stand after the move).
    void MoveTo(AfxTreeNode* node, int to);
    // Tells the view that the node's text, image or look changed.
    void Changed(const AfxTreeNode* node);
    // The images the items show (their image index into the list), taken as rows are painted.
    void SetImages(const CImageList* images);

    QModelIndex index(int row, int column, const QModelIndex& parent) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    bool hasChildren(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Rows from this place on are counted again when asked for.
    static void Recount(AfxTreeNode* parent, size_t from);
    // What lies below the node changed: the search counts of it and of every item above it no longer hold.
    static void Touched(AfxTreeNode* node);
    void MarkHasChildren(AfxTreeNode* node, bool has);
    // Frees the node and everything under it; returns the number of nodes freed.
    UINT Free(AfxTreeNode* node);
    // Destroys the node and everything under it without giving back labels or places: the whole tree goes.
    static void DestroyAll(AfxTreeNode* node);

    const CImageList* m_images = nullptr;
    AfxTreeNodePool m_nodes;
    AfxTreeNode m_root;
    AfxTreeLabels m_labels;
    uint32_t m_generation = 1;
    UINT m_count = 0;
};
