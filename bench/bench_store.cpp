// bench_store: how fast a control file is built through the store and read back through the document,
// against plain SQL on the same file, at 1x, 2x and 4x of 500 licences, 5,000 users, 200 infobases and
// 50,000 memberships; and how much of the document's reading its catalogues take.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_files.h"
#include "bench_plan.h"
#include "stopwatch.h"
#include "walks.h"

namespace {
constexpr int kBaseLicences = 500, kBaseUsers = 5000, kInfobases = 200;
constexpr int kRepeats = 5; // reading is timed this often; the best run counts

template <class F> double Best(F run) {
    double best = -1;
    for (int i = 0; i < kRepeats; ++i) {
        double ms = run();
        if (ms < 0)
            return -1;
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

int Run(const std::string& dir, const std::vector<int>& scales) {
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
    std::vector<NFOID> identities = MakeSeedFile(seed, infobaseFiles);
    if (identities.empty())
        return 1;
    std::printf("Seed file: %d infobase files attached in %.0f ms (%.0f ms each, mostly the password check)\n\n",
                kInfobases, seedWatch.Milliseconds(), seedWatch.Milliseconds() / kInfobases);

    std::printf("%-5s %9s %7s %9s %11s | %10s | %10s | %10s | %10s | %8s | %17s | %8s\n", "size", "licences", "users",
                "infobases", "memberships", "(a) build", "(b) first", "map in (b)", "(b) again", "(c) SQL",
                "(b) again / (c)", "(b) - map / (c)");
    for (int scale : scales) {
        BenchPlan plan = MakePlan(kBaseLicences * scale, kBaseUsers * scale, kInfobases, 42u + unsigned(scale));
        const std::string path = dir + "/bench" + std::to_string(scale) + "x.lcf";
        std::filesystem::copy_file(seed, path);

        Stopwatch buildWatch;
        if (!BuildPlan(path, plan, identities))
            return 1;
        const double build = buildWatch.Milliseconds();

        long nDocRows = 0;
        double docAgain = -1;
        const double doc = Best([&] {
            DocumentWalk walk = WalkThroughDocument(path);
            nDocRows = walk.nRows;
            docAgain = docAgain < 0 ? walk.againMs : std::min(docAgain, walk.againMs);
            return walk.againMs < 0 ? -1 : walk.firstMs;
        });
        std::vector<LicenceRows> rows;
        const double sql = Best([&] { return WalkThroughSql(path, rows); });
        const double map = Best([&] { return MapBindingsOnly(rows); });
        if (doc < 0 || sql < 0 || map < 0)
            return 1;

        long nSqlRows = long(rows.size());
        for (const LicenceRows& licence : rows)
            nSqlRows += long(licence.users.size() + licence.identities.size());
        if (nSqlRows != nDocRows || nSqlRows != long(plan.licences.size()) + plan.Memberships()) {
            std::fprintf(stderr, "bench_store: the readings disagree: %ld rows by the document, %ld by SQL\n", nDocRows,
                         nSqlRows);
            return 1;
        }
        std::printf("%-5s %9zu %7d %9d %11ld | %7.0f ms | %7.1f ms | %7.1f ms | %7.1f ms | %5.1f ms | %17.2f | %8.2f"
                    "   ((b) first / (c) %.2f, map %.0f%% of first)\n",
                    (std::to_string(scale) + "x").c_str(), plan.licences.size(), plan.nUsers, plan.nInfobases,
                    plan.Memberships(), build, doc, map, docAgain, sql, docAgain / sql, (doc - map) / sql, doc / sql,
                    100.0 * map / doc);
        std::fflush(stdout);
    }
    std::printf("\n(a) open, login, create and attach everything, commit; (b) LcfItemEnum of every licence's users\n"
                "and infobases in one read transaction: first on a freshly opened document, which meets every entry\n"
                "for the first time, then again with its catalogues filled; map in (b): the catalogue maps' own\n"
                "binding of every entry met the first time, replayed on fresh maps sized as the document sizes them;\n"
                "(c) the same rows by SQL in one read transaction, the fastest of its plans; best of %d runs each.\n",
                kRepeats);
    RM_Terminate();
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    std::vector<int> scales;
    for (int i = 1; i < argc; ++i) {
        int scale = std::atoi(argv[i]);
        if (scale < 1 || scale > 64) {
            std::fprintf(stderr, "usage: bench_store [SCALE...]   (whole numbers 1 to 64; default 1 2 4)\n");
            return 2;
        }
        scales.push_back(scale);
    }
    if (scales.empty())
        scales = {1, 2, 4};

    char templ[] = "/tmp/tolvane-bench-XXXXXX";
    if (!mkdtemp(templ)) {
        std::perror("bench_store: mkdtemp");
        return 1;
    }
    int nResult = Run(templ, scales);
    std::filesystem::remove_all(templ);
    return nResult;
}
