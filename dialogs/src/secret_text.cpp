#include "secret_text.h"

void WipeSecret(CString& strSecret) {
    const int nLength = strSecret.GetLength();
    // Through a volatile pointer, so that the stores are not dropped as dead before the text goes.
    volatile char* pch = strSecret.GetBuffer(nLength);
    for (int i = 0; i < nLength; ++i)
        pch[i] = '\0';
    strSecret.ReleaseBuffer(0);
}
