// The order of sorted items (TVI_SORT, sorted combo boxes): the collation of the user's locale (the system
// locale's collation, LC_COLLATE or LANG), case ignored, through ICU; texts that collate equal go in byte order.
#pragma once

#include <string>
#include <string_view>

// The collation key of UTF-8 text into out (reused): keys compare with std::string's compare as the texts
// collate. A byte that starts no valid sequence stands for U+FFFD.
// The keys of the last few texts asked for are kept and handed out again.
void AfxCollationKey(std::string_view text, std::string& out);
// The same, made afresh and not kept: for texts met once, such as a new label's.
void AfxMakeCollationKey(std::string_view text, std::string& out);

// The sorted order of two texts with their collation keys: the keys, then the bytes.
inline int AfxCompareSorted(std::string_view keyA, std::string_view textA, std::string_view keyB,
                            std::string_view textB) {
    if (const int c = keyA.compare(keyB))
        return c;
    return textA.compare(textB);
}
