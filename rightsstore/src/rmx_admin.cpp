// The exported RMX_ administration calls (rmadmin.h).
#include "rmadmin.h"

#include "control_file.h"
#include "control_file_check.h"
#include "control_file_format.h"
#include "infobase_file.h"
#include "store_call.h"

using namespace rightsstore;

extern "C" {

// Works on a path and not on a handle, so it opens nothing for the caller; RM_OpenLCFA must
// follow.
RMAPI int RMX_CreateLCFA(const char* pszPath, const char* pszLevel1Password, const char* pszLevel2Password) {
    return storeCall([&](StoreRegistry&) { return createControlFile(pszPath, pszLevel1Password, pszLevel2Password); });
}

// Has no result to return, so it only takes the mutex and leaves the thread's last error as it
// was.
RMAPI void RMX_SetCreateHook(RMXCREATEHOOK pfnHook) {
    std::lock_guard lock(StoreRegistry::instance().mutex());
    setCreateHook(pfnHook);
}

// Uses the defaults of createInfobaseFile: no content, and a file that only its owner may read.
RMAPI int RMX_CreateInfobaseFileA(const char* pszPath, const char* pszTitle, const char* pszPassword) {
    return storeCall([&](StoreRegistry&) { return createInfobaseFile(pszPath, pszTitle, pszPassword); });
}

RMAPI int RMX_GetInfobasePathA(HLCF hLCF, const char* pszLicense, const NFOID* pId, char* pszPath, size_t cbPath) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.infobasePath(pszLicense, pId, pszPath, cbPath); });
}

RMAPI int RMX_MoveInfobasePathA(HLCF hLCF, const char* pszOldPath, const char* pszNewPath, uint32_t dwFlags) {
    return fileCall(hLCF, [&](ControlFile& file, StoreRegistry& registry) {
        return file.moveInfobasePath(pszOldPath, pszNewPath, dwFlags, registry);
    });
}

// Asks for no current password here; any condition on the reset is left to resetPassword.
RMAPI int RMX_ResetLCFPasswordA(HLCF hLCF, int nMode, const char* pszNew) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.resetPassword(nMode, pszNew); });
}

RMAPI int RMX_GetLCFDataVersion(HLCF hLCF, uint32_t* pdwVersion) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.dataVersion(pdwVersion); });
}

// A walk that fails afterwards ends this reading (see readingWalk in rm_api.cpp), so a caller
// cannot count on it after an error.
RMAPI int RMX_BeginReadLCF(HLCF hLCF) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.beginReading(); });
}

RMAPI int RMX_EndReadLCF(HLCF hLCF) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.endReading(); });
}

RMAPI int RMX_OpenLCFReadOnlyA(const char* pszPath, HLCF* phLCF) {
    return openControlFileHandle(pszPath, true, phLCF);
}

// Takes a path, so the file needs no handle from RM_OpenLCFA.
RMAPI int RMX_CheckLCFA(const char* pszPath) {
    return storeCall([&](StoreRegistry&) {
        if (!pszPath || !*pszPath)
            return fail(RM_E_ARGUMENT, "No control file path was given.");
        return checkControlFile(pszPath);
    });
}

} // extern "C"
