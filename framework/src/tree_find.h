// Search of a tree's item texts in tree order. Each distinct label is matched once per search; the number of
// matches below an item is counted when a search first needs it and kept in the item until the search changes
// or something below the item does, so that going from match to match, with the match's place among all of
// them, costs little more than the steps between them, and the same search after a change counts again only
// along the changed items' paths to the top. The labels below an item among many siblings are kept in one flat
// list across searches (until something below the item changes), so that a new search counts such a branch by
// reading one array instead of walking its items.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tree_model.h"

class AfxTreeFind {
public:
    struct Result {
        AfxTreeNode* item = nullptr;
        int index = 0; // the match's place among all matches in tree order, from 1
        int count = 0;
    };
    explicit AfxTreeFind(AfxTreeModel& model) : m_model(model) {}

    // The match for pszPart (case-folded; nImage >= 0: only items with that image) after from (before it when
    // backward), wrapping around; a null from starts at the first (last) item.
    Result Find(std::string_view part, int nImage, AfxTreeNode* from, bool backward);

private:
    void Prepare(std::string_view part, int nImage);
    bool MatchesLabel(const AfxTreeLabels::Label& label) const;
    bool Matches(uint32_t childLabel) const { return m_matched[childLabel & ~kLabelHasChildren] != 0; }
    bool MatchesItem(const AfxTreeNode* node) const {
        return Matches(node->parent->childLabels[size_t(AfxRowOf(node))]);
    }
    uint32_t Below(AfxTreeNode* node);
    static void CollectLabels(const AfxTreeNode* node, std::vector<uint32_t>& out);
    uint32_t CountUpTo(const AfxTreeNode* node);
    uint32_t CountFrom(AfxTreeNode* node);
    uint32_t CountBefore(AfxTreeNode* node);
    bool HoldsNone(AfxTreeNode* node);
    void MarkNone(AfxTreeNode* node);
    AfxTreeNode* FirstIn(AfxTreeNode* node);
    AfxTreeNode* LastIn(AfxTreeNode* node);
    AfxTreeNode* NextAfter(AfxTreeNode* node);
    AfxTreeNode* PreviousBefore(const AfxTreeNode* node);
    bool IsRoot(const AfxTreeNode* node) const { return node == m_model.Root(); }

    AfxTreeModel& m_model;
    std::u32string m_part;
    std::u32string m_key; // the folded text of the search asked for (kept to reuse its memory)
    int m_image = -1;
    uint32_t m_generation = 0;   // of the tree the prepared search belongs to (0: none)
    uint32_t m_stamp = 0;        // marks the counts kept in the items for the prepared search
    std::vector<char> m_matched; // by label
    uint64_t m_madeSeen = 0;     // the labels made up to this serial were matched
    long long m_total = 0;
    // The kept label lists, each with the item it is of (a slot whose item went is used again by another), and
    // the matches below the item for the search that stamped the list.
    struct KeptList {
        const AfxTreeNode* owner = nullptr;
        std::vector<uint32_t> labels;
        uint32_t stamp = 0;
        uint32_t count = 0;
    };
    static bool HasKeptList(const AfxTreeNode* node);
    KeptList& KeptListOf(AfxTreeNode* node);
    std::vector<KeptList> m_kept;
    size_t m_keptLabels = 0; // the labels in all lists, to bound what lists of items that went hold
};
