// The exported RMX_ calls of a session's steps (rmsteps.h).
#include "rmsteps.h"

#include "control_file.h"
#include "store_call.h"

using namespace rightsstore;

namespace {

// The bracket of a step and the look at the steps leave the text of the last failure as it was when they
// succeed, so that a caller can show the error of the change they bracket after the bracket has closed.
template <class Body> int keepingError(HLCF hLCF, Body&& body) {
    const char* before = lastErrorText();
    const std::string kept = before ? before : "";
    const int rc = fileCall(hLCF, body);
    if (rc == RM_OK && !kept.empty())
        fail(RM_OK, kept);
    return rc;
}

} // namespace

extern "C" {

RMAPI int RMX_BeginStepLCF(HLCF hLCF) {
    return keepingError(hLCF, [&](ControlFile& file) { return file.beginStep(); });
}

RMAPI int RMX_EndStepLCF(HLCF hLCF, int* pbKept) {
    return keepingError(hLCF, [&](ControlFile& file) { return file.endStep(pbKept); });
}

RMAPI int RMX_GetLCFSteps(HLCF hLCF, RMXSTEPS* pSteps) {
    return keepingError(hLCF, [&](ControlFile& file) { return file.steps(pSteps); });
}

RMAPI int RMX_IterateStepChangesA(HLCF hLCF, uint32_t nStep, RMXSTEPPROC pfn, long lContext) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.stepChanges(nStep, pfn, lContext); });
}

RMAPI int RMX_UndoLCF(HLCF hLCF, RMXSTEPPROC pfn, long lContext) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.undo(pfn, lContext); });
}

RMAPI int RMX_RedoLCF(HLCF hLCF, RMXSTEPPROC pfn, long lContext) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.redo(pfn, lContext); });
}

RMAPI int RMX_DiscardLCF(HLCF hLCF) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.discard(); });
}

RMAPI int RMX_DropRedoLCF(HLCF hLCF) {
    return fileCall(hLCF, [&](ControlFile& file) { return file.dropRedo(); });
}

RMAPI void RMX_SetCommitHook(RMXCOMMITHOOK pfnHook) {
    std::lock_guard lock(StoreRegistry::instance().mutex());
    ControlFile::setCommitHook(pfnHook);
}

} // extern "C"
