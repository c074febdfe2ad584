#include "text_order.h"

#include <QLocale>
#include <memory>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <vector>

#include "ctreectrl.h"

namespace {

struct CollatorClose {
    void operator()(UCollator* c) const { ucol_close(c); }
};

// The user's collation, made once: ICU's for the system locale's collation (the root collation for "C"),
// at secondary strength, so that case is ignored and accents are not, with spaces and punctuation weighed like
// letters (a leading space sorts first).
UCollator* Collator() {
    static const std::unique_ptr<UCollator, CollatorClose> s_collator = [] {
        const QString name = QLocale::system().collation().name();
        const std::string locale = name == QLatin1String("C") ? std::string() : name.toStdString();
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open(locale.c_str(), &status);
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            c = ucol_open("", &status);
        }
        if (c) {
            ucol_setStrength(c, UCOL_SECONDARY);
            ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        }
        return std::unique_ptr<UCollator, CollatorClose>(c);
    }();
    return s_collator.get();
}

} // namespace

void AfxMakeCollationKey(std::string_view text, std::string& out) {
    thread_local std::vector<UChar> utf16;
    utf16.resize(text.size() + 1);
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(utf16.data(), int32_t(utf16.size()), &length, text.data(), int32_t(text.size()), 0xFFFD,
                         nullptr, &status);
    if (U_FAILURE(status))
        length = 0;
    UCollator* collator = Collator();
    out.resize(out.capacity() > 32 ? out.capacity() : 32);
    int32_t size = collator ? ucol_getSortKey(collator, utf16.data(), length, reinterpret_cast<uint8_t*>(out.data()),
                                              int32_t(out.size()))
                            : 0;
    if (size > int32_t(out.size())) {
        out.resize(size_t(size));
        size = ucol_getSortKey(collator, utf16.data(), length, reinterpret_cast<uint8_t*>(out.data()),
                               int32_t(out.size()));
    }
    // The key ends in a zero byte, which adds nothing to a comparison.
    out.resize(size > 0 ? size_t(size - 1) : 0);
}

void AfxCollationKey(std::string_view text, std::string& out) {
    // One change of the file looks for the same few names several times over (the place of a user among a
    // licence's members, then the user among equal texts): the last keys made are kept, as the collation
    // stays the same for the whole run.
    struct Recent {
        bool bUsed = false;
        std::string text, key;
    };
    constexpr size_t kRecent = 8;
    thread_local Recent recent[kRecent];
    thread_local size_t nNext = 0;
    for (const Recent& r : recent)
        if (r.bUsed && r.text == text) {
            out = r.key;
            return;
        }
    AfxMakeCollationKey(text, out);
    Recent& slot = recent[nNext];
    slot.bUsed = true;
    nNext = (nNext + 1) % kRecent;
    slot.text.assign(text);
    slot.key = out;
}

int AfxCompareTextSorted(const char* a, const char* b) {
    std::string ka, kb;
    AfxCollationKey(a ? a : "", ka);
    AfxCollationKey(b ? b : "", kb);
    const int c = AfxCompareSorted(ka, a ? a : "", kb, b ? b : "");
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int AfxCollate(const char* a, const char* b) {
    std::string ka, kb;
    AfxCollationKey(a ? a : "", ka);
    AfxCollationKey(b ? b : "", kb);
    const int c = ka.compare(kb);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}
