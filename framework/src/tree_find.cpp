#include "tree_find.h"

void AfxTreeFind::Prepare(std::string_view part, int nImage) {
    AfxFoldText(part, m_key);
    const AfxTreeLabels& labels = m_model.Labels();
    if (m_generation != 0 && m_key == m_part && nImage == m_image) {
        if (m_generation == m_model.Generation())
            return; // the same search over the same tree: what it counted still holds
        // The same search after changes: the counts kept in the items the changes did not reach still hold.
        // Only the labels made since are matched, and the total is summed again.
        m_generation = m_model.Generation();
        m_matched.resize(labels.Slots(), 0);
        m_total = 0;
        const uint32_t nSlots = labels.Slots();
        for (uint32_t id = 0; id < nSlots; ++id) {
            if (id + 16 < nSlots)
                __builtin_prefetch(&labels[id + 16]); // read from memory ahead, as below
            const AfxTreeLabels::Label& label = labels[id];
            if (label.made > m_madeSeen)
                m_matched[id] = MatchesLabel(label) ? 1 : 0;
            if (m_matched[id])
                m_total += label.uses;
        }
        m_madeSeen = labels.Made();
        return;
    }
    m_part = m_key;
    m_image = nImage;
    m_generation = m_model.Generation();
    if (++m_stamp == 0) // after a wrap-around no item may keep a stamp that looks current
        ++m_stamp;
    m_matched.assign(labels.Slots(), 0);
    m_total = 0;
    // Every label is read once, and its folded text lies elsewhere: both are asked for from memory some labels
    // ahead (a large tree's labels are far beyond the caches).
    constexpr uint32_t kAhead = 8;
    const uint32_t nSlots = labels.Slots();
    for (uint32_t id = 0; id < nSlots; ++id) {
        if (id + 2 * kAhead < nSlots)
            __builtin_prefetch(&labels[id + 2 * kAhead]);
        if (id + kAhead < nSlots)
            __builtin_prefetch(labels[id + kAhead].key.data());
        const AfxTreeLabels::Label& label = labels[id];
        if (MatchesLabel(label)) {
            m_matched[id] = 1;
            m_total += label.uses;
        }
    }
    m_madeSeen = labels.Made();
}

bool AfxTreeFind::MatchesLabel(const AfxTreeLabels::Label& label) const {
    return label.uses > 0 && (m_image < 0 || label.image == m_image) && label.key.find(m_part) != std::u32string::npos;
}

namespace {
// An item among this many siblings or more keeps the list of the labels below it: a search from the middle of
// such a run counts the branches of half of it.
constexpr size_t kKeepAmongSiblings = 64;
} // namespace

void AfxTreeFind::CollectLabels(const AfxTreeNode* node, std::vector<uint32_t>& out) {
    for (size_t k = 0; k < node->children.size(); ++k) {
        const uint32_t entry = node->childLabels[k];
        out.push_back(entry & ~kLabelHasChildren);
        if (entry & kLabelHasChildren)
            CollectLabels(node->children[k], out);
    }
}

bool AfxTreeFind::HasKeptList(const AfxTreeNode* node) {
    return !node->children.empty() && node->parent && node->parent->children.size() >= kKeepAmongSiblings;
}

AfxTreeFind::KeptList& AfxTreeFind::KeptListOf(AfxTreeNode* node) {
    // The item's searchBelow names its slot; its own stamp stays 0, so that nothing reads the slot as a count.
    uint32_t slot = node->searchBelow;
    if (node->labelsKept && slot < m_kept.size() && m_kept[slot].owner == node)
        return m_kept[slot];
    // Lists of items that went are given up all at once when they hold as many labels as the tree has items.
    if (m_keptLabels > size_t(m_model.Count()) + 4096) {
        m_kept.clear();
        m_keptLabels = 0;
    }
    if (slot >= m_kept.size() || m_kept[slot].owner != node) {
        slot = uint32_t(m_kept.size());
        m_kept.emplace_back();
    }
    KeptList& kept = m_kept[slot];
    m_keptLabels -= kept.labels.size();
    kept.owner = node;
    kept.labels.clear();
    CollectLabels(node, kept.labels);
    kept.labels.shrink_to_fit();
    kept.stamp = 0;
    m_keptLabels += kept.labels.size();
    node->searchStamp = 0;
    node->searchBelow = slot;
    node->labelsKept = true;
    return kept;
}

// The matches below the node, counted once per search.
uint32_t AfxTreeFind::Below(AfxTreeNode* node) {
    if (HasKeptList(node)) {
        KeptList& kept = KeptListOf(node);
        if (kept.stamp != m_stamp) {
            uint32_t n = 0;
            for (uint32_t id : kept.labels)
                n += uint32_t(m_matched[id]);
            kept.stamp = m_stamp;
            kept.count = n;
        }
        return kept.count;
    }
    if (node->searchStamp == m_stamp)
        return node->searchBelow;
    uint32_t n = 0;
    for (size_t k = 0; k < node->children.size(); ++k) {
        const uint32_t entry = node->childLabels[k];
        n += Matches(entry) ? 1 : 0;
        if (entry & kLabelHasChildren)
            n += Below(node->children[k]);
    }
    node->searchStamp = m_stamp;
    node->searchBelow = n;
    return n;
}

// The matches before the node in tree order: those under its ancestors' earlier children, and its ancestors.
uint32_t AfxTreeFind::CountUpTo(const AfxTreeNode* node) {
    uint32_t n = 0;
    for (; !IsRoot(node); node = node->parent) {
        AfxTreeNode* parent = node->parent;
        for (size_t k = 0; k < size_t(AfxRowOf(node)); ++k) {
            const uint32_t entry = parent->childLabels[k];
            n += Matches(entry) ? 1 : 0;
            if (entry & kLabelHasChildren)
                n += Below(parent->children[k]);
        }
        if (!IsRoot(parent) && MatchesItem(parent))
            ++n;
    }
    return n;
}

// The matches from the node on in tree order: the node, the items under it, and its ancestors' later
// children with the items under those.
uint32_t AfxTreeFind::CountFrom(AfxTreeNode* node) {
    uint32_t n = (MatchesItem(node) ? 1 : 0) + Below(node);
    for (; !IsRoot(node); node = node->parent) {
        AfxTreeNode* parent = node->parent;
        for (size_t k = size_t(AfxRowOf(node)) + 1; k < parent->children.size(); ++k) {
            const uint32_t entry = parent->childLabels[k];
            n += Matches(entry) ? 1 : 0;
            if (entry & kLabelHasChildren)
                n += Below(parent->children[k]);
        }
    }
    return n;
}

// Counted on the shorter side, as seen where the path to the node passes the most siblings: the matches
// before the node, or all of them less those from the node on.
uint32_t AfxTreeFind::CountBefore(AfxTreeNode* node) {
    size_t widest = 0;
    bool fromEnd = false;
    for (const AfxTreeNode* p = node; !IsRoot(p); p = p->parent) {
        const size_t n = p->parent->children.size();
        if (n > widest) {
            widest = n;
            fromEnd = size_t(AfxRowOf(p)) * 2 > n;
        }
    }
    return fromEnd ? uint32_t(m_total) - CountFrom(node) : CountUpTo(node);
}

// Known to hold no match for this search. A branch with a kept list is counted from it before it is walked:
// most such branches hold no match of a narrow search, and reading the list is cheaper than walking the branch.
bool AfxTreeFind::HoldsNone(AfxTreeNode* node) {
    if (HasKeptList(node))
        return Below(node) == 0;
    return node->searchStamp == m_stamp && node->searchBelow == 0;
}

// A branch walked without a match holds none for the rest of the search (a branch with a kept list knows its
// count already).
void AfxTreeFind::MarkNone(AfxTreeNode* node) {
    if (HasKeptList(node))
        return;
    node->searchStamp = m_stamp;
    node->searchBelow = 0;
}

AfxTreeNode* AfxTreeFind::FirstIn(AfxTreeNode* node) {
    if (HoldsNone(node))
        return nullptr;
    for (size_t k = 0; k < node->children.size(); ++k) {
        const uint32_t entry = node->childLabels[k];
        if (Matches(entry))
            return node->children[k];
        if (entry & kLabelHasChildren)
            if (AfxTreeNode* found = FirstIn(node->children[k]))
                return found;
    }
    MarkNone(node);
    return nullptr;
}

// The last match below the node in tree order: an item comes before the items under it.
AfxTreeNode* AfxTreeFind::LastIn(AfxTreeNode* node) {
    if (HoldsNone(node))
        return nullptr;
    for (size_t k = node->children.size(); k-- > 0;) {
        const uint32_t entry = node->childLabels[k];
        if (entry & kLabelHasChildren)
            if (AfxTreeNode* found = LastIn(node->children[k]))
                return found;
        if (Matches(entry))
            return node->children[k];
    }
    MarkNone(node);
    return nullptr;
}

AfxTreeNode* AfxTreeFind::NextAfter(AfxTreeNode* node) {
    if (AfxTreeNode* found = FirstIn(node))
        return found;
    for (; !IsRoot(node); node = node->parent) {
        AfxTreeNode* parent = node->parent;
        for (size_t k = size_t(AfxRowOf(node)) + 1; k < parent->children.size(); ++k) {
            const uint32_t entry = parent->childLabels[k];
            if (Matches(entry))
                return parent->children[k];
            if (entry & kLabelHasChildren)
                if (AfxTreeNode* found = FirstIn(parent->children[k]))
                    return found;
        }
    }
    return nullptr;
}

AfxTreeNode* AfxTreeFind::PreviousBefore(const AfxTreeNode* node) {
    for (; !IsRoot(node); node = node->parent) {
        AfxTreeNode* parent = node->parent;
        for (size_t k = size_t(AfxRowOf(node)); k-- > 0;) {
            const uint32_t entry = parent->childLabels[k];
            if (entry & kLabelHasChildren)
                if (AfxTreeNode* found = LastIn(parent->children[k]))
                    return found;
            if (Matches(entry))
                return parent->children[k];
        }
        if (!IsRoot(parent) && MatchesItem(parent))
            return parent;
    }
    return nullptr;
}

AfxTreeFind::Result AfxTreeFind::Find(std::string_view part, int nImage, AfxTreeNode* from, bool backward) {
    Prepare(part, nImage);
    Result result;
    if (m_total == 0)
        return result;
    result.count = int(m_total);
    AfxTreeNode* root = m_model.Root();
    if (!backward) {
        result.item = from ? NextAfter(from) : nullptr;
        if (result.item) {
            result.index = int(CountBefore(from)) + (MatchesItem(from) ? 1 : 0) + 1;
        } else {
            result.item = FirstIn(root);
            result.index = 1;
        }
    } else {
        result.item = from ? PreviousBefore(from) : nullptr;
        if (result.item) {
            result.index = int(CountBefore(from)); // the match is the last of those before from
        } else {
            result.item = LastIn(root);
            result.index = result.count;
        }
    }
    return result;
}
