// Passwords held in CStrings are overwritten in place before they are let go, so that the text does not
// linger in freed memory.
#pragma once

#include "cstring.h"

void WipeSecret(CString& strSecret);
