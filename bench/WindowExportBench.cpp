// The window's export of a table against the command line's: the same CTableExport walking
// the pages, once on the data source itself and once through the worker that the window reads
// through, and the command line itself (one query on SQLite) when its path is given.
//
// Usage: rowdeck_export_bench SAMPLE.db [ROWDECK] (the sample of scripts/make-sample-db).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <QApplication>

#include "app/BackgroundRunner.h"
#include "app/WorkerTableDoc.h"
#include "bench/ChildProcess.h"
#include "datasource/Catalogue.h"
#include "datasource/SQLiteTableDoc.h"
#include "engine/TableExport.h"

namespace {

using rowdeck::CTableDoc;
using rowdeck::ExportSettings;

constexpr const char* kTable = "Employees";
constexpr const char* kDataField = "EmployeeID";

// The settings both exports write: every field of the table in catalogue
// order, in the order of the data field, as "rowdeck export" defaults to.
ExportSettings SettingsOf(CTableDoc& document) {
    ExportSettings settings;
    settings.strTable = kTable;
    settings.strDataField = kDataField;
    settings.strOrderBy = kDataField;
    settings.fields = rowdeck::CCatalogue(document).FieldNames(kTable);
    return settings;
}

// Seconds that work took, the better of two runs (the first reads the file
// into the page cache).
double Seconds(const std::function<void()>& work) {
    double dBest = 0;
    for (int nRun = 0; nRun < 2; ++nRun) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double dSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        dBest = nRun == 0 ? dSeconds : std::min(dBest, dSeconds);
    }
    return dBest;
}

// Exports through document into path, as the window does: the window's
// progress lets the events in after every page.
std::int64_t Export(CTableDoc& document, const std::string& strPath, bool bWindowProgress) {
    rowdeck::CTableExport exporter(document, SettingsOf(document));
    std::ofstream out(strPath, std::ios::binary);
    exporter.Write(out, [bWindowProgress](std::int64_t) {
        if (bWindowProgress) {
            QCoreApplication::processEvents();
        }
        return true;
    });
    return exporter.GetRowsWritten();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: rowdeck_export_bench SAMPLE.db [ROWDECK]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const std::string strSample = argv[1];
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("rowdeck-export-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string strOut = (folder / "out.csv").string();

    std::int64_t nRows = 0;
    rowdeck::CSQLiteTableDoc direct(strSample);
    const double dDirect = Seconds([&] { nRows = Export(direct, strOut, false); });

    rowdeck::CBackgroundRunner runner;
    rowdeck::CWorkerTableDoc worker(runner, std::make_unique<rowdeck::CSQLiteTableDoc>(strSample));
    std::int64_t nWindowRows = 0;
    const double dWindow = Seconds([&] { nWindowRows = Export(worker, strOut, true); });

    std::printf("| path | rows | seconds |\n| --- | ---: | ---: |\n");
    std::printf("| CTableExport's page walk on the data source | %lld | %.2f |\n",
                static_cast<long long>(nRows), dDirect);
    std::printf("| CTableExport through the window's worker | %lld | %.2f |\n",
                static_cast<long long>(nWindowRows), dWindow);
    if (argc > 2) {
        const double dCommand = Seconds([&] {
            rowdeck::RunChildProcess({argv[2], "export", strSample, "--table", kTable,
                                      "--data-field", kDataField, "--order-by", kDataField,
                                      "--output", strOut});
        });
        std::printf("| rowdeck export (the program) | %lld | %.2f |\n",
                    static_cast<long long>(nRows), dCommand);
    }
    std::printf("\nwindow / command line: %.2fx (goal: at most 2x)\n", dWindow / dDirect);
    std::filesystem::remove_all(folder);
    return nWindowRows == nRows ? 0 : 1;
}
