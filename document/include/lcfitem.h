// The kinds of entry of a control file. An entry is named everywhere outside the document by its kind and
// its identifier; the kinds are also the image indexes of the tree and of its view-by tabs.
#pragma once

constexpr int LCFITEM_LICENSE = 0; // a licence
constexpr int LCFITEM_NFO = 1;     // an infobase
constexpr int LCFITEM_USER = 2;    // a user
constexpr int LCFITEM_FILE = 3;    // the control file itself; its identifier is always 0
