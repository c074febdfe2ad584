// Several tree views of one control file held against what a build of their modes shows: the whole tree of
// a view as text (kinds, identifiers and texts in tree order), and a build of a mode made afresh in a view
// kept for the purpose.
#pragma once

#include <string>

#include "lcfview.h"

// "kind:identifier:text{children}" for every item from the control-file item down.
std::string TreeDump(const CLCFView& view);

// A view that is rebuilt in a mode whenever a build of that mode is wanted; no one works in it.
class FreshBuilds {
public:
    explicit FreshBuilds(CLCFView* pView) : m_pView(pView) {}
    // The dump of a build of the mode, made now.
    std::string Of(int nMode);

private:
    CLCFView* m_pView;
};

// A copy of an infobase file (its identity, password and content) under another title; false on failure.
bool CopyRetitled(const std::string& from, const std::string& to, const std::string& title);
