// Everything the program's classes are written against.
#pragma once

#include "carchive.h"
#include "ccmdtarget.h"
#include "cdocument.h"
#include "cobject.h"
#include "cstring.h"
#include "cview.h"
#include "msgbox.h"
