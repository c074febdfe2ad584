// bench_store: how fast a control file is built through the store and read back through the document,
// against plain SQL on the same file, at 1x, 2x and 4x of 500 licences, 5,000 users, 200 infobases and
// 50,000 memberships; and how much of the document's reading its catalogues take.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_files.h"
#include "bench_plan.h"
#include "stopwatch.h"
#include "walks.h"

namespace {
// Licences and users are multiplied by the scale, while the infobases stay at 200, because every
// size starts as a copy of one seed file that has them attached. At 4x that gives 2,000 licences
// and 20,000 users, still with 200 infobases.
constexpr int kBaseLicences = 500, kBaseUsers = 5000, kInfobases = 200;
constexpr int kRounds = 7; // interleaved rounds of the readings; medians

// Takes its values by copy, so sorting leaves the caller's rounds in the order they ran. An even
// count averages the middle two: 10, 1, 3, 2 gives 2.5. An empty list gives -1.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? -1 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The readings of one file, side by side: each round reads through the document (first and again) and by every
// SQL plan, the floor of the round being its fastest plan. Medians over the rounds; the ratios are the medians
// of each round's ratio.
struct Reading {
    // -1 stands for "not measured", as no real time or ratio is negative.
    double first = -1, again = -1, sql = -1, map = -1, firstRatio = -1, againRatio = -1;
    long nDocRows = 0, nSqlRows = 0;
};

// Stops at the first walk that reports a negative time and returns false. The reading is complete
// only on true, so callers must check the result before using its figures.
bool ReadFile(const std::string& path, int nRounds, Reading& reading) {
    std::vector<LicenceRows> rows;
    // Every plan checked once to read the same rows in the same order.
    if (WalkThroughSql(path, rows) < 0)
        return false;
    // Counts one row per licence plus one per member, to be compared with the document's own
    // count: a licence with 3 users and 2 identities adds 6.
    reading.nSqlRows = long(rows.size());
    for (const LicenceRows& licence : rows)
        reading.nSqlRows += long(licence.users.size() + licence.identities.size());
    std::vector<double> first, again, sql, map, firstRatio, againRatio;
    for (int r = 0; r < nRounds; ++r) {
        const DocumentWalk walk = WalkThroughDocument(path);
        if (walk.firstMs < 0 || walk.againMs < 0)
            return false;
        reading.nDocRows = walk.nRows;
        // -1 means no plan has run yet in this round; the first plan's time replaces it and later
        // ones can only lower it.
        double floor = -1;
        for (int nPlan = 0; nPlan < SqlPlanCount(); ++nPlan) {
            std::vector<LicenceRows> planRows;
            const double ms = WalkThroughSqlPlan(path, nPlan, planRows);
            if (ms < 0)
                return false;
            floor = floor < 0 ? ms : std::min(floor, ms);
        }
        // Replays the bindings on the rows kept from the check before the rounds, so each round
        // binds the same entries.
        const double mapMs = MapBindingsOnly(rows);
        if (mapMs < 0)
            return false;
        first.push_back(walk.firstMs);
        again.push_back(walk.againMs);
        sql.push_back(floor);
        map.push_back(mapMs);
        // Divided within the round, so a slow spell of the machine weighs on both sides: 30 ms
        // against a floor of 10 ms gives 3.0, and so does 60 against 20.
        firstRatio.push_back(walk.firstMs / floor);
        againRatio.push_back(walk.againMs / floor);
    }
    // The values follow the order of Reading's fields. The whole struct is replaced, so the two
    // row counts set earlier have to be passed through again.
    reading = {Median(first),      Median(again),      Median(sql),      Median(map),
               Median(firstRatio), Median(againRatio), reading.nDocRows, reading.nSqlRows};
    return true;
}

void PrintReading(const std::string& size, const Reading& r) {
    std::printf("%-5s | %7.1f ms | %7.1f ms | %7.1f ms | %6.1f ms | %15.2f | %15.2f | %4.0f%%\n", size.c_str(), r.first,
                r.again, r.sql, r.map, r.firstRatio, r.againRatio, 100.0 * r.map / r.first);
    std::fflush(stdout);
}

void PrintReadingHead(int nRounds) {
    std::printf("\nreading, medians of %d interleaved rounds:\n", nRounds);
    std::printf("%-5s | %10s | %10s | %9s | %9s | %15s | %15s | %s\n", "size", "(b) first", "(b) again", "(c) SQL",
                "map", "(b) first / (c)", "(b) again / (c)", "map of first");
}

// The power of the size by which the time grows. From 1x to 4x, 10 ms to 40 ms gives 1 (linear)
// and 10 ms to 160 ms gives 2 (quadratic). The sizes must differ, since log 1 = 0 would be the
// divisor.
double Exponent(double t1, double t2, double n1, double n2) {
    return std::log(t2 / t1) / std::log(n2 / n1);
}

int Run(const std::string& dir, const std::vector<int>& scales, int nRounds) {
    std::printf("Making %d infobase files...\n", kInfobases);
    std::vector<std::string> infobaseFiles = MakeInfobaseFiles(dir, kInfobases);
    if (infobaseFiles.empty())
        return 1;
    if (RM_Initialize(RM_INTERFACE_VERSION) != 0) {
        std::fprintf(stderr, "bench_store: %s\n", RM_GetErrorA());
        return 1;
    }
    const std::string seed = dir + "/seed.lcf";
    Stopwatch seedWatch;
    // The infobases are attached once here, and the identities returned serve every copy of the
    // seed below, so no size pays for attaching them again.
    std::vector<NFOID> identities = MakeSeedFile(seed, infobaseFiles);
    if (identities.empty())
        return 1;
    std::printf("Seed file: %d infobase files attached in %.0f ms (%.0f ms each, mostly the password check)\n\n",
                kInfobases, seedWatch.Milliseconds(), seedWatch.Milliseconds() / kInfobases);

    std::printf("%-5s %9s %7s %9s %11s | %10s\n", "size", "licences", "users", "infobases", "memberships", "(a) build");
    std::vector<std::string> paths;
    for (int scale : scales) {
        // The last argument depends on the scale alone (43 for 1x, 46 for 4x), so a repeated run
        // asks for the same plan.
        BenchPlan plan = MakePlan(kBaseLicences * scale, kBaseUsers * scale, kInfobases, 42u + unsigned(scale));
        paths.push_back(dir + "/bench" + std::to_string(scale) + "x.lcf");
        std::filesystem::copy_file(seed, paths.back());
        // Started after the copy, so the build time leaves out copying the seed file.
        Stopwatch buildWatch;
        if (!BuildPlan(paths.back(), plan, identities))
            return 1;
        std::printf("%-5s %9zu %7d %9d %11ld | %7.0f ms\n", (std::to_string(scale) + "x").c_str(), plan.licences.size(),
                    plan.nUsers, plan.nInfobases, plan.Memberships(), buildWatch.Milliseconds());
        std::fflush(stdout);
    }
    PrintReadingHead(nRounds);
    std::vector<Reading> readings(scales.size());
    for (size_t i = 0; i < scales.size(); ++i) {
        if (!ReadFile(paths[i], nRounds, readings[i]))
            return 1;
        // Times are comparable only if both sides read the same number of rows, so a mismatch ends
        // the run before this size's figures are printed.
        if (readings[i].nSqlRows != readings[i].nDocRows) {
            std::fprintf(stderr, "bench_store: the readings disagree: %ld rows by the document, %ld by SQL\n",
                         readings[i].nDocRows, readings[i].nSqlRows);
            return 1;
        }
        PrintReading(std::to_string(scales[i]) + "x", readings[i]);
    }
    // Compares each size with the one given before it; a single size prints no growth line.
    for (size_t i = 1; i < scales.size(); ++i) {
        const Reading &a = readings[i - 1], &b = readings[i];
        const double n1 = scales[i - 1], n2 = scales[i];
        std::printf("growth %dx to %dx: (b) first n^%.2f, (b) again n^%.2f, (c) n^%.2f\n", scales[i - 1], scales[i],
                    Exponent(a.first, b.first, n1, n2), Exponent(a.again, b.again, n1, n2),
                    Exponent(a.sql, b.sql, n1, n2));
    }
    std::printf("\n(a) open, login, create and attach everything, commit; (b) LcfItemEnum of every licence's users\n"
                "and infobases in one read transaction: first on a freshly opened document, which meets every entry\n"
                "for the first time, then again with its catalogues filled; map: the catalogue maps' own\n"
                "binding of every entry met the first time, replayed on fresh maps sized as the document sizes them;\n"
                "(c) the same rows by SQL in one read transaction, the fastest of its plans in each round.\n");
    RM_Terminate();
    return 0;
}

// --file PATH: the readings of a file made before (bench_tree --make), for a profiler.
int RunFile(const std::string& path, int nRounds) {
    if (RM_Initialize(RM_INTERFACE_VERSION) != 0) {
        std::fprintf(stderr, "bench_store: %s\n", RM_GetErrorA());
        return 1;
    }
    Reading reading;
    PrintReadingHead(nRounds);
    // Unlike Run, this prints the figures even when the row counts differ; the exit status of 1
    // then tells of the mismatch.
    const bool bOk = ReadFile(path, nRounds, reading);
    if (bOk)
        PrintReading(std::filesystem::path(path).stem().string(), reading);
    RM_Terminate();
    return bOk && reading.nDocRows == reading.nSqlRows ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    int nRounds = kRounds;
    // atoi gives 0 for text that is not a number, and max lifts that to 1, so the medians have at
    // least one round to work on.
    if (const char* pszRounds = std::getenv("BENCH_STORE_ROUNDS"))
        nRounds = std::max(1, std::atoi(pszRounds));
    if (argc == 3 && std::string(argv[1]) == "--file")
        return RunFile(argv[2], nRounds);
    std::vector<int> scales;
    for (int i = 1; i < argc; ++i) {
        // atoi stops at the first character that is not a digit: "4x" counts as 4, while "abc"
        // gives 0 and is refused with the usage text.
        int scale = std::atoi(argv[i]);
        if (scale < 1 || scale > 64) {
            std::fprintf(stderr, "usage: bench_store [SCALE...]   (whole numbers 1 to 64; default 1 4)\n"
                                 "       bench_store --file FILE  (the readings of a file bench_tree --make made)\n");
            return 2;
        }
        scales.push_back(scale);
    }
    if (scales.empty())
        scales = {1, 4};

    // mkdtemp writes the directory's name over the X's, so this has to be a writable array and not
    // a pointer to a literal.
    char templ[] = "/tmp/tolvane-bench-XXXXXX";
    if (!mkdtemp(templ)) {
        std::perror("bench_store: mkdtemp");
        return 1;
    }
    // The status is held until the directory is removed, so the files of a run that returns 1 are
    // deleted too.
    int nResult = Run(templ, scales, nRounds);
    std::filesystem::remove_all(templ);
    return nResult;
}
