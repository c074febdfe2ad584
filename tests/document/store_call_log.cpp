/*
 * Stands between the tested code and the store library: each RECORDED row defines a store function
 * in the test executable, where the dynamic linker finds it before the library's. A call appends
 * the function's name to one shared list, then goes on to the library's definition. Tests empty
 * the list with ClearStoreCalls, run the code under test and ask CountStoreCalls how often a
 * function was reached. Nothing locks the list, so store calls must not come from two threads at
 * once.
 */
#include "store_call_log.h"

#include <algorithm>
#include <dlfcn.h>

#include "rmadmin.h"
#include "rmapi.h"

namespace {
// The list is built on first use, so a store call made while other static objects are still being
// constructed finds it ready.
std::vector<std::string>& Log() {
    static std::vector<std::string> s_calls;
    return s_calls;
}

// The store library's own definition of a function: the next one after this executable's.
template <class F> F RealFunction(const char* pszName) {
    // RTLD_NEXT skips this executable's definition; a plain lookup would find the wrapper itself,
    // which would then call itself without end.
    F pfn = reinterpret_cast<F>(dlsym(RTLD_NEXT, pszName));
    // The wrappers call the result unchecked, so a name the library lacks has to stop the test
    // here.
    if (!pfn)
        abort();
    return pfn;
}
} // namespace

const std::vector<std::string>& StoreCalls() {
    // This is the live list, not a copy: later store calls lengthen it and ClearStoreCalls empties
    // it.
    return Log();
}
void ClearStoreCalls() {
    Log().clear();
}
int CountStoreCalls(const std::string& name) {
    // Names are compared whole and by case, so a misspelt one counts as 0.
    return int(std::count(Log().begin(), Log().end(), name));
}

// Both lists keep their parentheses: (h) after pfnReal makes the call pfnReal(h). The name is
// noted before the call, so store calls made from a callback come later in the list. The lookup
// runs once for each function, at its first call.
#define RECORDED(ret, name, params, args)                                                                              \
    extern "C" ret name params {                                                                                       \
        Log().push_back(#name);                                                                                        \
        static const auto pfnReal = RealFunction<decltype(&name)>(#name);                                              \
        return pfnReal args;                                                                                           \
    }

// A row must match the prototype in the store's headers; a store function without a row still
// works but leaves no trace in the list.
RECORDED(int, RM_Initialize, (int n), (n))
RECORDED(int, RM_Terminate, (void), ())
RECORDED(const char*, RM_GetErrorA, (void), ())
RECORDED(int, RM_OpenLCFA, (const char* p, HLCF* ph), (p, ph))
RECORDED(int, RM_CommitLCF, (HLCF h), (h))
RECORDED(int, RM_CloseLCF, (HLCF h), (h))
RECORDED(int, RM_LCFLoginA, (HLCF h, int m, const char* pw), (h, m, pw))
RECORDED(int, RM_LCFLogout, (HLCF h), (h))
RECORDED(int, RM_SetLCFPasswordA, (HLCF h, int m, const char* a, const char* b), (h, m, a, b))
RECORDED(int, RM_GetLCFHeader, (HLCF h, RMLCFHEADER* p), (h, p))
RECORDED(int, RM_CreateLicenseA, (HLCF h, const RMLICENSEA* p), (h, p))
RECORDED(int, RM_WriteLicenseA, (HLCF h, const RMLICENSEA* p), (h, p))
RECORDED(int, RM_ReadLicenseA, (HLCF h, const char* n, RMLICENSEA* p), (h, n, p))
RECORDED(int, RM_RemoveLicenseA, (HLCF h, const char* n), (h, n))
RECORDED(int, RM_AddInfobaseA, (HLCF h, const char* n, const char* p, const char* pw, NFOID* id), (h, n, p, pw, id))
RECORDED(int, RM_ReadInfobaseA, (HLCF h, const char* n, const NFOID* id, RMINFOBASEA* p), (h, n, id, p))
RECORDED(int, RM_CopyLicenseInfobasesA, (HLCF h, const char* t, const char* s, const NFOID* id), (h, t, s, id))
RECORDED(int, RM_RemoveInfobaseA, (HLCF h, const char* n, const NFOID* id), (h, n, id))
RECORDED(int, RM_AddUserA, (HLCF h, const char* n, const char* u), (h, n, u))
RECORDED(int, RM_RemoveUserA, (HLCF h, const char* n, const char* u), (h, n, u))
RECORDED(int, RM_IterateLicensesA, (HLCF h, const char* p, const char* f, int a, int b, RMNAMEPROC pfn, long c),
         (h, p, f, a, b, pfn, c))
RECORDED(int, RM_IterateUsersA, (HLCF h, const char* p, const char* f, int a, int b, RMNAMEPROC pfn, long c),
         (h, p, f, a, b, pfn, c))
RECORDED(int, RM_IterateInfobasesA, (HLCF h, int a, int b, RMNFOPROC pfn, long c), (h, a, b, pfn, c))
RECORDED(int, RM_IterateLicenseUsersA,
         (HLCF h, const char* n, const char* p, const char* f, int a, int b, RMNAMEPROC pfn, long c),
         (h, n, p, f, a, b, pfn, c))
RECORDED(int, RM_IterateLicenseInfobasesA, (HLCF h, const char* n, int a, int b, RMNFOPROC pfn, long c),
         (h, n, a, b, pfn, c))
RECORDED(int, RM_IterateUserLicensesA, (HLCF h, const char* u, RMNAMEPROC pfn, long c), (h, u, pfn, c))
RECORDED(int, RM_IterateInfobaseLicensesA, (HLCF h, const NFOID* id, RMNAMEPROC pfn, long c), (h, id, pfn, c))
RECORDED(int, RMX_IterateLicenseMembersA, (HLCF h, int n, RMXMEMBERSPROC pfn, long c), (h, n, pfn, c))
