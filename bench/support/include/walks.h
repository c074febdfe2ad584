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
// users and infobases, in one read transaction as the tree view reads them: first on the fresh document,
// which meets every entry for the first time, then again with the catalogues filled. -1 on failure.
struct DocumentWalk {
    double firstMs = -1;
    double againMs = -1;
    long nRows = 0;
};
DocumentWalk WalkThroughDocument(const std::string& path);

// (c) The same rows by plain SQL on the same file, read-only, in the store's orders, in one read transaction:
// every plan is timed (best of 3) and checked to read the same rows in the same order as the first; the
// fastest plan's time, with its number in pnBestPlan, each plan's time printed with bPrint. -1 on failure.
double WalkThroughSql(const std::string& path, std::vector<LicenceRows>& rows, int* pnBestPlan = nullptr,
                      bool bPrint = false);
// One plan of (c), timed once.
double WalkThroughSqlPlan(const std::string& path, int nPlan, std::vector<LicenceRows>& rows);
int SqlPlanCount();
const char* SqlPlanName(int nPlan);

// The catalogue maps' own work in the first (b): binding every entry once, when it is first met, on fresh
// maps in the same order, sized as the document sizes them.
// Milliseconds.
double MapBindingsOnly(const std::vector<LicenceRows>& rows);
