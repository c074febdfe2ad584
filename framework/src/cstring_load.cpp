#include <vector>

#include "cstring.h"
#include "resource_module.h"

BOOL CString::LoadString(UINT nID) {
    std::vector<char> buf(256);
    for (;;) {
        int n = LoadStringA(AfxGetResourceHandle(), nID, buf.data(), int(buf.size()));
        if (n <= 0)
            return FALSE;
        // A string that filled the buffer may have been cut: try again with more room.
        if (size_t(n) + 8 < buf.size() || buf.size() >= (1u << 20)) {
            m_str.assign(buf.data(), size_t(n));
            return TRUE;
        }
        buf.resize(buf.size() * 4);
    }
}
