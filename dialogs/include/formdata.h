// Form data helpers on top of the framework's data exchange: texts bound to fixed-size buffers, dates as
// day numbers, values gated by a check box, bit sets over runs of check boxes, the text form of dates,
// and the doubling of "&" for texts shown in static controls. None keeps state between calls. Texts are
// UTF-8 and every limit counts bytes; nothing here cuts a character in two.
#pragma once

#include <cstdint>

#include "cdialog.h"
#include "cstring.h"
#include "wintypes.h"

// The latest time value that RenderDate shows (2036-02-05 06:59:59 UTC); later and negative values show as it.
constexpr int32_t DATE_RENDER_CEILING = 2085807599;
// The first day number that DDXV_Date refuses (2036-02-05).
constexpr DWORD DATE_DAY_LIMIT = 24141;
constexpr int32_t SECONDS_PER_DAY = 86400;

// An edit bound to a zero-terminated buffer of nCapacity bytes: loading sets the edit's limit to
// nCapacity - 1 bytes; saving refuses a longer text (framework prompt 61716).
void DDXV_String(CDataExchange* pDX, int nIDC, char* pszBuffer, int nCapacity);

// An edit bound to a time value: loading shows RenderDate (UTC), saving stores ParseDate (local midnight) and
// refuses a text that is no date (framework prompt 61720). The two directions therefore differ by the local
// zone's offset; no form of this program binds a time value to it, they bind day numbers through DDXV_Date.
void DDX_DateStuff(CDataExchange* pDX, int nIDC, int32_t& tValue);

// An edit bound to a day number (days since 1970-01-01). Saving stores the day of the date typed, whatever
// the local zone, and refuses 5 February 2036 and later (string 201).
void DDXV_Date(CDataExchange* pDX, int nIDC, DWORD& dwDay);

// A check box saying whether a value applies and an edit holding it; an unchecked box stores 0 and leaves
// the edit unread.
void DDXV_CheckDate(CDataExchange* pDX, int nIDCCheck, int nIDCEdit, DWORD& dwDay);
void DDXV_CheckUInt(CDataExchange* pDX, int nIDCCheck, int nIDCEdit, UINT& nValue, UINT nMin, UINT nMax);

// Bit i of the value belongs to check box nIDCFirst + i, for the bits set in dwMask; other bits come back 0.
void DDX_Bitmask(CDataExchange* pDX, int nIDCFirst, DWORD dwMask, DWORD& dwValue);

// "month/day/year" of a time value in UTC; negative values and values above the ceiling show the ceiling.
CString RenderDate(int32_t tValue);
// Local midnight (standard time, from TZ) of a "month/day/year" text with any non-digit separators; 0 when
// the text is no acceptable date, -1 when that midnight lies outside 0 to 2^31 - 1.
int32_t ParseDate(const CString& strText);

int CountAmpersands(const char* psz);
// Copies pszSource into pszDest (nCapacity bytes, filled with zeros by the caller) with every "&" doubled;
// 0 when it does not fit, leaving what was written. A character is never cut.
int EscapeAmpersands(const char* pszSource, char* pszDest, int nCapacity);
// A new copy with every "&" doubled; the caller releases it with delete[].
char* CreateEscapedAmpersandString(const char* psz);
