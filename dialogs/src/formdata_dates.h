// What the date exchange needs of the date parser beyond ParseDate.
#pragma once

#include <ctime>

#include "formdata.h"

// ParseDate, also giving the broken-down date it converted (before the conversion normalised it); *pDate is
// set only when the text passed the checks (the result is then not 0).
int32_t ParseDateParts(const CString& strText, struct tm* pDate);
// The day number of a broken-down date, normalised without any zone (month 13 is January of the next year).
DWORD DayNumberOf(const struct tm& date);
