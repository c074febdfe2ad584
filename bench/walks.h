// The three ways the benchmark reads every licence's users and infobases from a finished file.
#pragma once

#include <string>
#include <vector>

#include "rmapi.h"

// The rows one reading sees, in the order it sees them.
struct LicenceRows {
    std::string name;
    std::vector<std::string> users;
    std::vector<NFOID> identities;
    std::vector<std::string> titles;
};

// (b) Through a CLCFDoc opened on the file: the licences (LcfItemEnum of the file), then each licence's
// users and infobases. Returns the rows counted and the milliseconds the walks took; -1 on failure.
double WalkThroughDocument(const std::string& path, long& nRows);

// (c) The same rows by plain SQL on the same file, read-only, in the store's orders.
double WalkThroughSql(const std::string& path, std::vector<LicenceRows>& rows);

// The catalogue work of (b) alone: the identifier lookups and allocations of a fresh document for the rows
// (b) saw, in the same order, and the name lookups of each licence walk. Milliseconds.
double CatalogueLookupsOnly(const std::vector<LicenceRows>& rows);
