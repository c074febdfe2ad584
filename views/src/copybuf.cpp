// The tree view's lists of entries.
#include "lcfview.h"

CLCFView::CopyBuf::~CopyBuf() {
    Empty();
}

void CLCFView::CopyBuf::Empty() {
    delete[] m_pIDs;
    m_pIDs = nullptr;
    DropItems();
    m_nType = 0;
    m_nCount = 0;
}

void CLCFView::CopyBuf::DropItems() {
    delete[] m_pItems;
    m_pItems = nullptr;
}

// Compacts the identifiers in place and in order: {5, 7, 5} without 5 becomes {7}. The handles in
// m_pItems would no longer match by index, so they go.
void CLCFView::CopyBuf::RemoveID(unsigned long dwID) {
    int nKept = 0;
    for (int i = 0; i < m_nCount; ++i)
        if (m_pIDs[i] != dwID)
            m_pIDs[nKept++] = m_pIDs[i];
    m_nCount = nKept;
    DropItems();
}
