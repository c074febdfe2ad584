/*
 * Finds command handlers in message maps and runs them, and lets a user-interface item ask a
 * target about its state. DoUpdate goes through OnCmdMsg, which searches with FindMessageEntry
 * along the chain of maps.
 */
#include "ccmdtarget.h"

#include <QApplication>
#include <QCursor>

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const {
    // The object's own map is searched before its base maps, so a derived entry wins over a base
    // entry for the same ID.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e)
            if (e->nMessage == nMessage && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID)
                return e;
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_COMMAND, UINT(nCode), nID);
    if (!e)
        return FALSE;
    // A caller that passes pHandlerInfo only asks whether a handler exists, so nothing runs.
    if (pHandlerInfo)
        return TRUE;
    AFX_MSGCALL call{WPARAM(nID), 0, nID, pExtra, 0};
    e->pfn(this, call);
    return TRUE;
}

void CCmdTarget::BeginWaitCursor() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}
void CCmdTarget::EndWaitCursor() {
    QApplication::restoreOverrideCursor();
}
void CCmdUI::Enable(BOOL) {
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetText(const char*) {}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler) {
    if (!pTarget)
        return FALSE;
    m_bEnableChanged = FALSE;
    BOOL bResult = pTarget->OnCmdMsg(m_nID, int(CN_UPDATE_COMMAND_UI), this, nullptr);
    // If the update handler never called Enable, the item is enabled exactly when the target has a
    // command handler for it.
    if (bDisableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        BOOL bHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(bHandler);
    }
    return bResult;
}
