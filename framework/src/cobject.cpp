/*
 * Answers whether an object is of a given class by following base-class records from its own class
 * until the null base of CObject.
 */
#include "cobject.h"

const CRuntimeClass CObject::classCObject = {nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
    for (const CRuntimeClass* p = GetRuntimeClass(); p; p = p->m_pBaseClass)
        if (p == pClass)
            return TRUE;
    return FALSE;
}
