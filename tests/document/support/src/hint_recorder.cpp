/*
 * Copies each hint's fields into a record at once, so nothing points into the hint object later;
 * without a CLCFDocUpdate, a null pHint included, the item fields stay 0.
 */
#include "hint_recorder.h"

#include "lcfdoc.h"

void HintRecorder::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    Hint hint{pSender, lHint, 0, 0, 0, 0};
    if (auto* pUpdate = dynamic_cast<CLCFDocUpdate*>(pHint)) {
        hint.nType1 = pUpdate->m_nType1;
        hint.dwID1 = pUpdate->m_dwID1;
        hint.nType2 = pUpdate->m_nType2;
        hint.dwID2 = pUpdate->m_dwID2;
    }
    m_hints.push_back(hint);
}

std::vector<LPARAM> HintRecorder::Kinds() const {
    std::vector<LPARAM> kinds;
    for (const Hint& hint : m_hints)
        kinds.push_back(hint.lHint);
    return kinds;
}
