// rowdeck_server_bench: the engine's moves on real PostgreSQL and MariaDB servers through ODBC at
// 1,000,000 rows, against the same raw keyset query through the same driver; bytes received per
// move; peak memory over a long walk.
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "bench/CountingTableDoc.h"
#include "bench/Sampler.h"
#include "bench/ServerBenchTables.h"
#include "datasource/OdbcConnection.h"
#include "datasource/SQLTableDoc.h"
#include "engine/MemoryListControl.h"
#include "engine/PageGrid.h"
#include "tests/common/SharedTestServers.h"

namespace rowdeck {
namespace {

constexpr int kRows = 1000000;
constexpr int kPageRows = 40;
constexpr double kBudgetSeconds = 1.0;
constexpr int kWalkPages = 5000;

// Bytes this process has received on its TCP sockets (TCP_INFO of each
// socket among its open files): with the server on loopback, what the
// driver received from it.
long long BytesRead() {
    long long nBytes = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ignored)) {
        const int nFd = std::atoi(entry.path().filename().c_str());
        tcp_info info{};
        socklen_t nLength = sizeof info;
        if (getsockopt(nFd, IPPROTO_TCP, TCP_INFO, &info, &nLength) == 0) {
            nBytes += static_cast<long long>(info.tcpi_bytes_received);
        }
    }
    return nBytes;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A data source that also counts the rows its caller read.
class RowCountingDoc : public CountingTableDoc {
  public:
    using CountingTableDoc::CountingTableDoc;
    int TakeRows() {
        const int nRows = m_nRows;
        m_nRows = 0;
        return nRows;
    }
    // Unknown for every plan, as the ODBC source answered before it read
    // the server's EXPLAIN.
    IndexUse ExplainIndexUse(const std::string& query, const QueryParameters& parameters,
                             int rowCount) override {
        return m_bPlansUnknown ? IndexUse::Unknown
                               : CountingTableDoc::ExplainIndexUse(query, parameters, rowCount);
    }
    bool m_bPlansUnknown = false;

  protected:
    // Every row the cursor reached, the first of each query included.
    bool DoOpen(const std::string& query, const QueryParameters* pParameters,
                int rowCount) override {
        return Counted(CountingTableDoc::DoOpen(query, pParameters, rowCount));
    }
    bool DoMoveNext() override { return Counted(CountingTableDoc::DoMoveNext()); }

  private:
    bool Counted(bool bRow) {
        m_nRows += bRow ? 1 : 0;
        return bRow;
    }

    int m_nRows = 0;
};

struct Figures {
    double dMicros = 0;
    double dQueries = 0;
    double dRows = 0;
    double dBytes = 0;
};

// Times operation within the budget; queries, rows and bytes are per call.
Figures Measure(RowCountingDoc& counter, const std::function<void()>& operation) {
    Sampler sampler(kBudgetSeconds, 400);
    counter.TakeQueryCount();
    counter.TakeRows();
    long long nBytes = BytesRead();
    int nCalls = 0;
    while (sampler.Wants()) {
        sampler.Time(operation);
        ++nCalls;
    }
    Figures figures;
    figures.dMicros = sampler.MedianMicros();
    figures.dQueries = static_cast<double>(counter.TakeQueryCount()) / nCalls;
    figures.dRows = static_cast<double>(counter.TakeRows()) / nCalls;
    figures.dBytes = static_cast<double>(BytesRead() - nBytes) / nCalls;
    return figures;
}

void Row(const char* pszServer, const char* pszMove, const Figures& f) {
    std::printf("| %s | %s | %.2f | %.1f | %.1f | %.0f |\n", pszServer, pszMove, f.dMicros / 1000,
                f.dQueries, f.dRows, f.dBytes / 1024);
}

// The text seek of the last keys of Code, which all begin with 'Group ':
// as before (the plan unknown: one query, LIKE tried on every key from the
// first of the ranges), then as the server's EXPLAIN leads (one-row probes).
void SeekAtTheEnd(const char* pszName, RowCountingDoc& counter) {
    MemoryListControl list(kPageRows);
    CPageGrid grid(&list, &counter);
    grid.AddColumn("Id", "%d", "Id", 0, 60);
    grid.AddColumn("Code", "%s", "Code", 0, 200);
    if (!grid.Open("Bench", "Id", "Code", "%s", "", "", 0, false)) {
        throw std::runtime_error("the view did not open Bench by Code");
    }
    grid.MoveTail();  // text keys on screen
    const Variant sought = Variant::FromText("Group 000999");
    for (const bool bUnknown : {true, false}) {
        counter.m_bPlansUnknown = bUnknown;
        grid.SetSort("Code", "%s", "");  // the plan is asked again
        grid.MoveTail();
        CTableRow found;
        Row(pszName,
            bUnknown ? "text seek at the end, keys sharing 'Group ' (plan unknown, as before)"
                     : "text seek at the end, keys sharing 'Group ' (the server's plan)",
            Measure(counter, [&] { grid.SeekItem(sought, found); }));
    }
    counter.m_bPlansUnknown = false;
    grid.Close();
}

void Run(const char* pszName, test::CTestDatabaseServer& server, bool bPostgres) {
    std::fprintf(stderr, "bench: building %d rows on %s\n", kRows, pszName);
    BuildServerBenchTable(server, "Bench", kRows, ServerTableLayout::Plain);
    COdbcConnection connection;
    connection.Open(server.ConnectionString());
    CSQLTableDoc document(connection);
    RowCountingDoc counter(document);
    MemoryListControl list(kPageRows);
    CPageGrid grid(&list, &counter);
    grid.AddColumn("Id", "%d", "Id", 0, 60);
    grid.AddColumn("Name", "%s", "Name", 0, 200);
    grid.AddColumn("Amount", "%d", "Amount", 0, 60);
    if (!grid.Open("Bench", "Id", "Name", "%s", "", "", 0, false)) {
        throw std::runtime_error("the view did not open Bench");
    }

    // The row at the middle of the browse order, and a page ending there.
    document.OpenQuery(
        "SELECT Name, Id FROM Bench ORDER BY Name, Id LIMIT 1 OFFSET " + std::to_string(kRows / 2),
        0);
    const Variant varMiddle = document.GetFieldValue("Name");
    const std::int32_t nMiddle = document.GetFieldValue("Id").ToI4();
    document.CloseQuery();
    auto toMiddle = [&] { grid.GotoItem(varMiddle, nMiddle); };

    Row(pszName, "Head", Measure(counter, [&] { grid.MoveHead(); }));
    Row(pszName, "Tail", Measure(counter, [&] { grid.MoveTail(); }));
    toMiddle();
    Row(pszName, "Page Down at the middle", Measure(counter, [&] {
            grid.SetCurrentItem(list.GetItemCount() - 1);
            grid.MoveNextPage();
        }));
    toMiddle();
    Row(pszName, "Page Up at the middle", Measure(counter, [&] {
            grid.SetCurrentItem(0);
            grid.MovePrevPage();
        }));
    toMiddle();
    Row(pszName, "Down (one row) at the middle", Measure(counter, [&] {
            grid.SetCurrentItem(list.GetItemCount() - 1);
            grid.MoveNextItem();
        }));

    // The raw keyset query for the same page, through the same data source.
    toMiddle();
    std::string strKey = list.GetItemText(list.GetItemCount() - 1, 1);
    std::int32_t nData = list.GetItemData(list.GetItemCount() - 1);
    // Each server's best form: PostgreSQL seeks its index for a row value;
    // MariaDB's range optimizer takes the condition spelt out.
    const std::string strRaw =
        bPostgres ? "SELECT Id, Name, Amount FROM Bench WHERE (Name, Id) > (?, ?)"
                    " ORDER BY Name, Id"
                  : "SELECT Id, Name, Amount FROM Bench WHERE Name > ? OR (Name = ? AND Id > ?)"
                    " ORDER BY Name, Id";
    Row(pszName, "raw keyset query, 40 rows at the middle", Measure(counter, [&] {
            const QueryParameters parameters =
                bPostgres ? QueryParameters{Variant::FromText(strKey), Variant::FromI4(nData)}
                          : QueryParameters{Variant::FromText(strKey), Variant::FromText(strKey),
                                            Variant::FromI4(nData)};
            counter.OpenBoundQuery(strRaw, parameters, kPageRows);
            while (!counter.IsEOF()) {
                strKey = counter.GetFieldValue("Name").ToText();
                nData = counter.GetFieldValue("Id").ToI4();
                counter.GetFieldValue("Amount");
                counter.MoveNext();
            }
            counter.CloseQuery();
        }));

    // Peak memory: a long walk forward from the head.
    grid.MoveHead();
    const long nBefore = PeakKilobytes();
    long nAtFifth = 0;
    for (int i = 0; i < kWalkPages; ++i) {
        grid.SetCurrentItem(list.GetItemCount() - 1);
        grid.MoveNextPage();
        if (i == kWalkPages / 5) {
            nAtFifth = PeakKilobytes();
        }
    }
    std::printf(
        "| %s | peak RSS after Open / after %d / after %d page moves | %ld / %ld / %ld kB "
        "| | | |\n",
        pszName, kWalkPages / 5, kWalkPages, nBefore, nAtFifth, PeakKilobytes());

    // As before the limit went into the text (after the walk: the driver
    // holds the whole result for a while, which would lift the peak): the same head query in
    // parentheses, which the dialect leaves as it is; 40 rows are read and the
    // cursor closed, but the driver has received what the server sent.
    Row(pszName, "head query without the limit in its text (as before)", Measure(counter, [&] {
            counter.OpenQuery("(SELECT Id, Name, Amount FROM Bench ORDER BY Name, Id)", kPageRows);
            while (!counter.IsEOF()) {
                counter.GetFieldValue("Name");
                counter.MoveNext();
            }
            counter.CloseQuery();
        }));

    grid.Close();
    SeekAtTheEnd(pszName, counter);
    server.Execute("DROP TABLE Bench");
}

}  // namespace
}  // namespace rowdeck

// With "postgresql" or "mariadb" only that server; without an argument both,
// one after the other (the peak memory of the second then includes the first's).
int main(int argc, char** argv) {
    const std::string strOnly = argc > 1 ? argv[1] : "";
    try {
        std::printf("| server | move | ms (median) | queries | rows read | KB received |\n");
        std::printf("|---|---|---:|---:|---:|---:|\n");
        if (strOnly.empty() || strOnly == "postgresql") {
            rowdeck::Run("PostgreSQL", rowdeck::test::SharedPostgresServer(), true);
        }
        if (strOnly.empty() || strOnly == "mariadb") {
            rowdeck::Run("MariaDB", rowdeck::test::SharedMariaDbServer(), false);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rowdeck_server_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
