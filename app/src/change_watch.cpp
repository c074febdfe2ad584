// Noticing at idle time that another program has saved an open control file.
#include <chrono>

#include "cdoctemplate.h"
#include "cwnd.h"
#include "lcfdoc.h"
#include "tolvane.h"

namespace {
constexpr unsigned long long kCheckEveryMs = 1000;

// Steady time never runs backwards, so the unsigned subtraction in the caller cannot wrap when the
// wall clock is set back.
unsigned long long NowMs() {
    using namespace std::chrono;
    return static_cast<unsigned long long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
} // namespace

void CTolvaneApp::CheckFilesChangedElsewhere() {
    CWnd* pActive = CWnd::GetActiveWindow();
    const HWND hWndActive = pActive ? pActive->m_hWnd : nullptr;
    const unsigned long long nNow = NowMs();
    // Losing the active window is no activation, but the null is still stored below, so the same
    // window counts as newly active when it returns.
    const bool bActivated = hWndActive != m_hWndLastActive && hWndActive != nullptr;
    m_hWndLastActive = hWndActive;
    // With the last check at 5000, a pass at 5400 stops here unless a window was just activated.
    if (!bActivated && nNow - m_nLastChangeCheckMs < kCheckEveryMs)
        return;
    m_nLastChangeCheckMs = nNow;
    for (POSITION posTemplate = GetFirstDocTemplatePosition(); posTemplate;) {
        CDocTemplate* pTemplate = GetNextDocTemplate(posTemplate);
        for (POSITION posDoc = pTemplate->GetFirstDocPosition(); posDoc;)
            if (auto* pDoc = DYNAMIC_DOWNCAST(CLCFDoc, pTemplate->GetNextDoc(posDoc)))
                pDoc->CheckChangedElsewhere();
    }
}
