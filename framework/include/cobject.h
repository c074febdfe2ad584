// The root of the framework's classes, with run-time class information and dynamic creation.
#pragma once

#include "wintypes.h"

// Gives classes a static record linked to their base's record, so that objects can be tested for
// their class and created from it at run time. GetRuntimeClass is virtual and yields the record of
// the most derived class that declares one; DYNAMIC_DOWNCAST casts only after IsKindOf has
// accepted that record. A DECLARE_ macro in the class body needs its matching IMPLEMENT_ macro in
// one source file.
class CObject;

struct CRuntimeClass {
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // Null for classes set up with IMPLEMENT_DYNAMIC, which stores no creation function.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Leaves the access at public, so members that follow need their own specifier to be otherwise.
#define DECLARE_DYNAMIC(class_name)                                                                                    \
public:                                                                                                                \
    static const CRuntimeClass class##class_name;                                                                      \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                                  \
    DECLARE_DYNAMIC(class_name)                                                                                        \
    static CObject* CreateObject();

// The record holds only addresses of static objects and functions, so it is ready before any
// dynamic initialisation, whatever the order of the source files.
#define IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, pfnNew)                                                   \
    const CRuntimeClass class_name::class##class_name = {pfnNew, RUNTIME_CLASS(base_class_name)};                      \
    const CRuntimeClass* class_name::GetRuntimeClass() const {                                                         \
        return RUNTIME_CLASS(class_name);                                                                              \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, nullptr)

// Needs a default constructor, which may be protected or private because a member function calls
// it.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                               \
    CObject* class_name::CreateObject() {                                                                              \
        return new class_name;                                                                                         \
    }                                                                                                                  \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, class_name::CreateObject)

// The object a pointer refers to when it is of the class, else null.
template <class T> T* DYNAMIC_DOWNCAST_(const CRuntimeClass* pClass, CObject* p) {
    // The null test must come first, as IsKindOf is called through p. The cast is unchecked, so
    // pClass has to be T's own record; the macro below ensures this by naming the class once.
    return p && p->IsKindOf(pClass) ? static_cast<T*>(p) : nullptr;
}
#define DYNAMIC_DOWNCAST(class_name, p) DYNAMIC_DOWNCAST_<class_name>(RUNTIME_CLASS(class_name), (p))
