// The text form of dates: "month/day/year", shown in UTC and read as local midnight.
#include <cctype>
#include <climits>
#include <ctime>

#include "formdata_dates.h"

namespace {
// Skips non-digits, then reads a run of digits; a missing run reads as 0 and a run too long for an int
// reads as INT_MAX (every such value is refused or lands past the latest date).
int ReadNumber(const char*& p) {
    while (*p && !std::isdigit(static_cast<unsigned char>(*p)))
        ++p;
    long long n = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        if (n <= INT_MAX)
            n = n * 10 + (*p - '0');
    return n > INT_MAX ? INT_MAX : int(n);
}
} // namespace

CString RenderDate(int32_t tValue) {
    if (tValue < 0 || tValue > DATE_RENDER_CEILING)
        tValue = DATE_RENDER_CEILING;
    const time_t t = tValue;
    struct tm date {};
    gmtime_r(&t, &date);
    CString strText;
    strText.Format("%d/%d/%04d", date.tm_mon + 1, date.tm_mday, date.tm_year + 1900);
    return strText;
}

int32_t ParseDateParts(const CString& strText, struct tm* pDate) {
    const char* p = strText;
    const int nMonth = ReadNumber(p);
    const int nDay = ReadNumber(p);
    int nYear = ReadNumber(p);
    if (nYear < 70)
        nYear += 2000;
    else if (nYear < 100)
        nYear += 1900;

    if (nDay == 0 || nDay > 31)
        return 0;
    if (nYear < 1970 || nYear > 2036)
        return 0;
    if (nYear == 2036 && (nMonth > 2 || (nMonth == 2 && nDay > 5)))
        return 0;

    // The month is left to the conversion, which carries it into the years around; months this large land
    // far past the latest date whatever they are, and stay clear of overflow in the conversion.
    struct tm date {};
    date.tm_mday = nDay;
    date.tm_mon = (nMonth > 12 * 200 ? 12 * 200 : nMonth) - 1;
    date.tm_year = nYear - 1900;
    date.tm_isdst = 0;
    if (pDate)
        *pDate = date;
    const time_t t = mktime(&date);
    // time_t has 64 bits here: a midnight outside the 32-bit time value fails as the conversion would.
    if (t < 0 || t > INT32_MAX)
        return -1;
    return int32_t(t);
}

int32_t ParseDate(const CString& strText) {
    return ParseDateParts(strText, nullptr);
}

DWORD DayNumberOf(const struct tm& date) {
    struct tm copy = date;
    const time_t t = timegm(&copy);
    if (t < 0)
        return 0;
    const time_t nDay = t / SECONDS_PER_DAY;
    return nDay > time_t(UINT32_MAX) ? UINT32_MAX : DWORD(nDay);
}
