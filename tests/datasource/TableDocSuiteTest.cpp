// The data-source contract run over both data sources: the SQLite file and ODBC through the
// SQLite3 ODBC driver.
#include "tests/datasource/TableDocSuite.h"

#include "datasource/ConnectionString.h"
#include "datasource/OdbcConnection.h"
#include "datasource/SQLTableDoc.h"
#include "datasource/SQLiteTableDoc.h"

namespace rowdeck {
namespace {

// An ODBC data source together with the connection it needs to outlive it.
struct OdbcSource {
    explicit OdbcSource(const std::string& strPath) : doc(Opened(connection, strPath)) {}

    static COdbcConnection& Opened(COdbcConnection& connection, const std::string& strPath) {
        std::string connectionString = "DRIVER={SQLite3}";
        AppendConnectionAttribute(connectionString, "Database", strPath);
        connection.Open(connectionString);
        return connection;
    }

    COdbcConnection connection;
    CSQLTableDoc doc;
};

std::shared_ptr<CTableDoc> OpenSQLite(const std::string& strPath) {
    return std::make_shared<CSQLiteTableDoc>(strPath);
}

std::shared_ptr<CTableDoc> OpenOdbc(const std::string& strPath) {
    auto pSource = std::make_shared<OdbcSource>(strPath);
    return std::shared_ptr<CTableDoc>(pSource, &pSource->doc);
}

INSTANTIATE_TEST_SUITE_P(Sources, TableDocSuite,
                         ::testing::Values(TableDocFactory{"SQLite", OpenSQLite, true},
                                           TableDocFactory{"Odbc", OpenOdbc, true}),
                         [](const ::testing::TestParamInfo<TableDocFactory>& info) {
                             return info.param.strName;
                         });

}  // namespace
}  // namespace rowdeck
