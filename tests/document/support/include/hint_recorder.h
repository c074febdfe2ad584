// A view of a control-file document without a window that keeps every hint it is sent, so that tests can
// check what the other views of the document were told.
#pragma once

#include <vector>

#include "cview.h"

class HintRecorder : public CView {
public:
    // Who sent the hint, its kind and, for a hint about items, the two items it names (0 when none).
    struct Hint {
        CView* pSender;
        LPARAM lHint;
        int nType1;
        DWORD dwID1;
        int nType2;
        DWORD dwID2;
        bool operator==(const Hint&) const = default;
    };
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    // The kinds of the hints received, in order.
    std::vector<LPARAM> Kinds() const;

    std::vector<Hint> m_hints;
};
