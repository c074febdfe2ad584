// The exported RM_ functions: each checks its frame (store_call.h), asks the open control file, and runs
// enumeration callbacks only over rows already read, so a callback may call any store function.
#include "rmadmin.h"
#include "rmapi.h"

#include "store_call.h"
#include "store_texts.h"

#include <sodium.h>
#include <string>
#include <string_view>
#include <vector>

using namespace rightsstore;

namespace {

// Every walk lists every entry: pattern "*" (or "" or NULL), filter "" (or NULL), first 0 and all 1.
// Other selections are refused rather than ignored, so that no caller mistakes a full list for a filtered one.
int checkSelection(const char* pattern, const char* filter, int first, int all) {
    // NULL is turned into an empty text first, so both spellings of "no selection" take the same
    // path.
    const std::string_view p = pattern ? pattern : "";
    const std::string_view f = filter ? filter : "";
    if ((p != "*" && !p.empty()) || !f.empty() || first != 0 || all != 1)
        return fail(RM_E_ARGUMENT, "The store lists every entry only: pattern \"*\", filter \"\", first 0 and all 1.");
    return RM_OK;
}

// A missing callback is refused before the file is read, so the walks below never have to test it.
int missingCallback() {
    return fail(RM_E_ARGUMENT, "No enumeration callback was given.");
}

// An empty list gives RM_NONE without a single callback. Otherwise the result is RM_OK, even when
// a callback returns 0 and so ends the walk early. The names belong to the rows, so a callback
// that wants to keep one must copy it.
int walkNames(const std::vector<std::string>& rows, RMNAMEPROC pfn, long context) {
    if (rows.empty())
        return RM_NONE;
    for (const std::string& name : rows)
        if (!pfn(context, name.c_str()))
            break;
    clearLastError(); // whatever the callbacks did, the walk itself succeeded
    return RM_OK;
}

// Same rules as walkNames, with the identity passed by address; both pointers lead into the row
// and last only as long as the rows do.
int walkInfobases(const std::vector<InfobaseRow>& rows, RMNFOPROC pfn, long context) {
    if (rows.empty())
        return RM_NONE;
    for (const InfobaseRow& row : rows)
        if (!pfn(context, &row.id, row.title.c_str()))
            break;
    // A store call that failed inside a callback would otherwise leave its text behind and
    // contradict the RM_OK returned here.
    clearLastError();
    return RM_OK;
}

// A walk of the file inside the reading that RMX_BeginReadLCF began, if any: a failed walk ends that
// reading's transaction before its error reaches the caller.
template <class Body> int readingWalk(ControlFile& file, Body&& body) {
    // The body runs only when startRead succeeds, and its result replaces that of startRead, so
    // both kinds of failure reach the same test below.
    int rc = file.startRead();
    if (rc == RM_OK)
        rc = body();
    // RM_NONE only says that there was nothing to list, so it leaves the reading open like RM_OK
    // does.
    if (rc != RM_OK && rc != RM_NONE)
        file.readFailed();
    return rc;
}

} // namespace

namespace rightsstore {
// Shared by the writable and the read-only open, which differ only in bReadOnly. The registry
// takes ownership of the opened file, and the caller gets just a number for it.
int openControlFileHandle(const char* pszPath, bool bReadOnly, HLCF* phLCF) {
    // Cleared before anything can fail, so a caller that ignores the result holds 0 and not a
    // leftover value.
    if (phLCF)
        *phLCF = 0;
    return storeCall([&](StoreRegistry& registry) {
        if (!phLCF)
            return fail(RM_E_ARGUMENT, "No place for the control file handle was given.");
        if (!pszPath || !*pszPath)
            return fail(RM_E_ARGUMENT, "No control file path was given.");
        std::unique_ptr<ControlFile> file;
        // On failure no handle is registered, and whatever the pointer holds is released on
        // return.
        if (int rc = ControlFile::open(pszPath, bReadOnly, file))
            return rc;
        *phLCF = registry.add(std::move(file));
        return RM_OK;
    });
}
} // namespace rightsstore

extern "C" {

// Takes the registry mutex and clears the last error itself instead of going through storeCall.
// The flag is set only after both checks, so a failed call leaves it as it was.
RMAPI int RM_Initialize(int nVersion) {
    StoreRegistry& registry = StoreRegistry::instance();
    std::lock_guard lock(registry.mutex());
    clearLastError();
    // Only the exact version is accepted; neither an older nor a newer one is treated as
    // compatible.
    if (nVersion != RM_INTERFACE_VERSION)
        return fail(RM_E_VERSION, "The rights store implements interface version " +
                                      std::to_string(RM_INTERFACE_VERSION) + ", not version " +
                                      std::to_string(nVersion) + ".");
    // sodium_init returns 1 when the library is set up already, so a repeated RM_Initialize
    // succeeds; only a negative result is a failure.
    if (sodium_init() < 0)
        return fail(RM_E_INTERNAL, "The rights store could not initialise its cryptography library.");
    registry.setInitialised(true);
    return RM_OK;
}

// The open files are closed while the store still counts as initialised, and the flag is cleared
// last.
RMAPI int RM_Terminate(void) {
    return storeCall([](StoreRegistry& registry) {
        registry.closeAll();
        registry.setInitialised(false);
        return RM_OK;
    });
}

RMAPI const char* RM_GetErrorA(void) {
    // Kept per thread, like the text itself, in the language the program chose.
    thread_local std::string tlsShown;
    const char* text = lastErrorText();
    if (!text || rightsstore::textLanguage() == rightsstore::TextLanguage::English)
        return text;
    tlsShown = rightsstore::localisedText(text);
    return tlsShown.c_str();
}

RMAPI int RM_OpenLCFA(const char* pszPath, HLCF* phLCF) {
    return rightsstore::openControlFileHandle(pszPath, false, phLCF);
}

RMAPI int RM_CommitLCF(HLCF hLCF) {
    return fileCall(hLCF, [](ControlFile& file) { return file.commit(); });
}

// Goes through storeCall because closing is the registry's work. A handle that the registry does
// not know gives RM_E_NOTFOUND with the number in the text.
RMAPI int RM_CloseLCF(HLCF hLCF) {
    return storeCall([&](StoreRegistry& registry) {
        return registry.close(hLCF)
                   ? RM_OK
                   : fail(RM_E_NOTFOUND, "Control file handle " + std::to_string(hLCF) + " is not open.");
    });
}

RMAPI int RM_LCFLoginA(HLCF hLCF, int nMode, const char* pszPassword) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.login(nMode, pszPassword); });
}

RMAPI int RM_LCFLogout(HLCF hLCF) {
    return fileCall(hLCF, [](ControlFile& file) { return file.logout(); });
}

// Passes on the current password as well as the new one, unlike RMX_ResetLCFPasswordA, which takes
// only the new one.
RMAPI int RM_SetLCFPasswordA(HLCF hLCF, int nMode, const char* pszCurrent, const char* pszNew) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.setPassword(nMode, pszCurrent, pszNew); });
}

RMAPI int RM_GetLCFHeader(HLCF hLCF, RMLCFHEADER* pHeader) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.readHeader(pHeader); });
}

RMAPI int RM_CreateLicenseA(HLCF hLCF, const RMLICENSEA* pLicense) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.createLicence(pLicense); });
}

RMAPI int RM_WriteLicenseA(HLCF hLCF, const RMLICENSEA* pLicense) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.writeLicence(pLicense); });
}

RMAPI int RM_ReadLicenseA(HLCF hLCF, const char* pszLicense, RMLICENSEA* pLicense) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.readLicence(pszLicense, pLicense); });
}

RMAPI int RM_RemoveLicenseA(HLCF hLCF, const char* pszLicense) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.removeLicence(pszLicense); });
}

// The only call here that hands the registry on together with the control file.
RMAPI int RM_AddInfobaseA(HLCF hLCF, const char* pszLicense, const char* pszPath, const char* pszPassword, NFOID* pId) {
    return fileCall(hLCF, [&](ControlFile& file, StoreRegistry& registry) {
        return file.addInfobase(pszLicense, pszPath, pszPassword, pId, registry);
    });
}

RMAPI int RM_ReadInfobaseA(HLCF hLCF, const char* pszLicense, const NFOID* pId, RMINFOBASEA* pInfobase) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.readInfobase(pszLicense, pId, pInfobase); });
}

// The target comes before the source, as in copyInfobase; both are plain strings, so the compiler
// would not notice a swap.
RMAPI int RM_CopyLicenseInfobasesA(HLCF hLCF, const char* pszTarget, const char* pszSource, const NFOID* pId) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.copyInfobase(pszTarget, pszSource, pId); });
}

RMAPI int RM_RemoveInfobaseA(HLCF hLCF, const char* pszLicense, const NFOID* pId) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.removeInfobase(pszLicense, pId); });
}

RMAPI int RM_AddUserA(HLCF hLCF, const char* pszLicense, const char* pszUser) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.addUser(pszLicense, pszUser); });
}

RMAPI int RM_RemoveUserA(HLCF hLCF, const char* pszLicense, const char* pszUser) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.removeUser(pszLicense, pszUser); });
}

// The pattern for all the walks: check the arguments, read every row, then call back. Since the
// rows are complete before the first callback, a licence that a callback removes is still listed
// if its turn comes later.
RMAPI int RM_IterateLicensesA(HLCF hLCF, const char* pszPattern, const char* pszFilter, int nFirst, int nAll,
                              RMNAMEPROC pfn, long lContext) {
    return fileCall(hLCF, [&](ControlFile& file) {
        if (int rc = checkSelection(pszPattern, pszFilter, nFirst, nAll))
            return rc;
        if (!pfn)
            return missingCallback();
        std::vector<std::string> rows;
        // Any result but RM_OK ends the call here, so no callback ever sees the rows of a failed
        // reading.
        if (int rc = readingWalk(file, [&] { return file.licenceNames(rows); }))
            return rc;
        // From here on only the local rows are used and the control file is not touched again, so
        // the walk does not depend on what the callbacks do to it.
        return walkNames(rows, pfn, lContext);
    });
}

RMAPI int RM_IterateUsersA(HLCF hLCF, const char* pszPattern, const char* pszFilter, int nFirst, int nAll,
                           RMNAMEPROC pfn, long lContext) {
    return fileCall(hLCF, [&](ControlFile& file) {
        if (int rc = checkSelection(pszPattern, pszFilter, nFirst, nAll))
            return rc;
        if (!pfn)
            return missingCallback();
        std::vector<std::string> rows;
        if (int rc = readingWalk(file, [&] { return file.userNames(rows); }))
            return rc;
        return walkNames(rows, pfn, lContext);
    });
}

// This call has no pattern or filter, so the accepted constants are passed and only nFirst and
// nAll are really tested.
RMAPI int RM_IterateInfobasesA(HLCF hLCF, int nFirst, int nAll, RMNFOPROC pfn, long lContext) {
    return fileCall(hLCF, [&](ControlFile& file) {
        if (int rc = checkSelection("*", "", nFirst, nAll))
            return rc;
        if (!pfn)
            return missingCallback();
        std::vector<InfobaseRow> rows;
        if (int rc = readingWalk(file, [&] { return file.infobases(rows); }))
            return rc;
        return walkInfobases(rows, pfn, lContext);
    });
}

RMAPI int RM_IterateLicenseUsersA(HLCF hLCF, const char* pszLicense, const char* pszPattern, const char* pszFilter,
                                  int nFirst, int nAll, RMNAMEPROC pfn, long lContext) {
    return fileCall(hLCF, [&](ControlFile& file) {
        if (int rc = checkSelection(pszPattern, pszFilter, nFirst, nAll))
            return rc;
        if (!pfn)
            return missingCallback();
        std::vector<std::string> rows;
        // The licence name is not tested here but handed to licenceUsers, whose error comes back
        // through readingWalk and so also ends a running reading.
        if (int rc = readingWalk(file, [&] { return file.licenceUsers(pszLicense, rows); }))
            return rc;
        return walkNames(rows, pfn, lContext);
    });
}

// Takes nFirst and nAll but no pattern or filter, as in RM_IterateInfobasesA.
RMAPI int RM_IterateLicenseInfobasesA(HLCF hLCF, const char* pszLicense, int nFirst, int nAll, RMNFOPROC pfn,
                                      long lContext) {
    return fileCall(hLCF, [&](ControlFile& file) {
        if (int rc = checkSelection("*", "", nFirst, nAll))
            return rc;
        if (!pfn)
            return missingCallback();
        std::vector<InfobaseRow> rows;
        if (int rc = readingWalk(file, [&] { return file.licenceInfobases(pszLicense, rows); }))
            return rc;
        return walkInfobases(rows, pfn, lContext);
    });
}

// There are no selection arguments at all, so the callback is the first thing checked.
RMAPI int RM_IterateUserLicensesA(HLCF hLCF, const char* pszUser, RMNAMEPROC pfn, long lContext) {
    return fileCall(hLCF, [&](ControlFile& file) {
        if (!pfn)
            return missingCallback();
        std::vector<std::string> rows;
        if (int rc = readingWalk(file, [&] { return file.userLicences(pszUser, rows); }))
            return rc;
        return walkNames(rows, pfn, lContext);
    });
}

// Walks from an infobase to its licences, the reverse of RM_IterateLicenseInfobasesA; the rows are
// names, so walkNames serves here too.
RMAPI int RM_IterateInfobaseLicensesA(HLCF hLCF, const NFOID* pId, RMNAMEPROC pfn, long lContext) {
    return fileCall(hLCF, [&](ControlFile& file) {
        if (!pfn)
            return missingCallback();
        std::vector<std::string> rows;
        if (int rc = readingWalk(file, [&] { return file.infobaseLicences(pId, rows); }))
            return rc;
        return walkNames(rows, pfn, lContext);
    });
}

RMAPI int RMX_IterateLicenseMembersA(HLCF hLCF, int nMembers, RMXMEMBERSPROC pfn, long lContext) {
    return fileCall(hLCF, [&](ControlFile& file, StoreRegistry& registry) {
        if (nMembers != RMX_MEMBERS_USERS && nMembers != RMX_MEMBERS_INFOBASES)
            return fail(RM_E_ARGUMENT, "The members to walk are users (" + std::to_string(RMX_MEMBERS_USERS) +
                                           ") or infobases (" + std::to_string(RMX_MEMBERS_INFOBASES) + "), not " +
                                           std::to_string(nMembers) + ".");
        if (!pfn)
            return missingCallback();
        std::unique_ptr<MemberTable> table = file.lendMemberTable();
        if (int rc =
                readingWalk(file, [&] { return file.licenceMembers(nMembers == RMX_MEMBERS_INFOBASES, *table); })) {
            file.giveBackMemberTable(std::move(table));
            return rc;
        }
        for (const std::string& name : table->licences)
            table->licenceTexts.push_back(name.c_str());
        for (uint32_t at : table->entryAt)
            table->entryPointers.push_back(table->entryTexts.c_str() + at);
        const RMXLICENSEMEMBERSA members{uint32_t(table->licenceTexts.size()),
                                         table->licenceTexts.data(),
                                         table->first.data(),
                                         table->members.data(),
                                         uint32_t(table->entryPointers.size()),
                                         table->entryPointers.data(),
                                         nMembers == RMX_MEMBERS_INFOBASES ? table->ids.data() : nullptr};
        pfn(lContext, &members);
        // Looked up again: the callback may have closed the file.
        if (ControlFile* after = registry.find(hLCF))
            after->giveBackMemberTable(std::move(table));
        clearLastError(); // whatever the callback did, the walk itself succeeded
        return RM_OK;
    });
}

} // extern "C"
