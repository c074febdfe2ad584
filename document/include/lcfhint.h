// What changed in a control file: the hint codes of UpdateAllViews and the hint object that names the
// entries concerned. The sender fills the fields its hint uses; receivers read only those.
#pragma once

#include "cobject.h"
#include "wintypes.h"

constexpr int LCFHINT_LOGIN = 1;          // login or logout; no hint object
constexpr int LCFHINT_LICENSE_NEW = 2;    // first pair: (licence kind, the new licence)
constexpr int LCFHINT_ITEM_DELETE = 3;    // first pair: the deleted entry
constexpr int LCFHINT_ITEM_ADD = 4;       // both pairs: a licence and what was attached, in either order
constexpr int LCFHINT_ITEM_REMOVE = 5;    // first pair: the licence; second: what was detached
constexpr int LCFHINT_LICENSE_CHANGE = 6; // first pair: the rewritten licence
constexpr int LCFHINT_RELOAD = 7;         // the file was read again (Edit > Reload): rebuild; no hint object

class CLCFDocUpdate : public CObject {
public:
    CLCFDocUpdate() = default;
    CLCFDocUpdate(int nType1, DWORD dwID1, int nType2 = 0, DWORD dwID2 = 0)
        : m_nType1(nType1), m_dwID1(dwID1), m_nType2(nType2), m_dwID2(dwID2) {}

    int m_nType1 = 0;
    DWORD m_dwID1 = 0;
    int m_nType2 = 0;
    DWORD m_dwID2 = 0;
};
