// What the translation pass costs over every window of the program: once at
// start-up (the first pass, in the installed language) and at each change of
// language afterwards (English and Spanish in turn). For reference, the same
// texts looked up one at a time, each lookup opening the settings and the
// language database, as a window's own lookups do.
//
//   bench_traduccion [RUNS]
#include "bench/bench_arguments.h"
#include "bench/bench_sandbox.h"
#include "mainwindow/Startup.h"
#include "services/SQLiteTraductor.h"
#include "services/SettingsStore.h"
#include "services/TraduccionVentanas.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = countArgument(argc, argv, 1, 40);
    BenchApp sandbox(argc, argv);
    if (!sandbox.ready())
        return 2;
    if (!PrepareStartup(StartupWindows()))
        return 1;
    const std::size_t rows = SQLiteTraductor::TablaTraduccion().size();

    QElapsedTimer t;
    t.start();
    const bool complete = SQLiteTraductor::SQLiteTraductor_Traduce_Todo();
    const double startup = t.nsecsElapsed() / 1e6;
    if (!complete) {
        std::fprintf(stderr, "the pass did not reach every row\n");
        return 1;
    }

    SettingsStore settings;
    std::vector<double> changes;
    for (int i = 0; i < runs; ++i) {
        if (!settings.setActiveLanguage((i + 1) % 2))
            return 1;
        t.start();
        SQLiteTraductor::SQLiteTraductor_Traduce_Todo();
        changes.push_back(t.nsecsElapsed() / 1e6);
    }

    // One lookup per row, each opening both databases.
    t.start();
    for (const SQLiteTraductor::FilaTraduccion& row : SQLiteTraductor::TablaTraduccion())
        SQLiteTraductor::SQLiteTraductor_GetText(row.form, QLatin1String(row.clave));
    const double oneByOne = t.nsecsElapsed() / 1e6;

    const double worst = std::max(startup, *std::max_element(changes.begin(), changes.end()));
    std::printf("rows: %zu\n", rows);
    std::printf("startup_pass_ms: %.2f\n", startup);
    std::printf("language_change_pass_median_ms: %.2f (over %d changes)\n", median(changes), runs);
    std::printf("reference_lookups_one_by_one_ms: %.2f (the same texts, each lookup opening both databases)\n", oneByOne);
    std::printf("goal_ms: 50\n");
    std::printf("translation_pass_worst_ms: %.2f\n", worst);
    return 0;
}
