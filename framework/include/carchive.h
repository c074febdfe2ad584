// The framework's serialisation stream; our documents store nothing through it.
#pragma once

#include "wintypes.h"

class CArchive {};
