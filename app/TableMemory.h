// CTableMemory: the last set-up of each table of one database, kept between runs.
#pragma once

#include <optional>
#include <string>

#include <QString>

#include "dialogs/TableSetup.h"

namespace rowdeck {

// Keeps, in the user's settings (QSettings' INI file "rowdeck/tables.ini"
// under the user's config folder, $XDG_CONFIG_HOME or ~/.config, readable by
// its owner alone), the last set-up each table of one database was browsed
// with: columns, data field, sort, hints, filter and display options.
//
//     CTableMemory memory(CTableMemory::FileDatabase(strPath));
//     memory.Remember(setup);                  // after an Open, and at Close
//     memory.Recall(setup.strTable);           // next time, also in a later run
class CTableMemory {
  public:
    // strDatabase tells this database from every other one; it is stored as
    // it is, so it must hold no secret (see the three makers below).
    explicit CTableMemory(std::string strDatabase);

    // An SQLite file, by its canonical path.
    static std::string FileDatabase(const std::string& strPath);
    // A SQL Server database by server and name.
    static std::string ServerDatabase(const std::string& strServer, const std::string& strDatabase);
    // An ODBC data source by a digest of its connection string (which may
    // hold secrets of its own), without the login.
    static std::string OdbcDatabase(const std::string& strConnectionString);

    // The set-up strTable (as SQL, as TableSetup::strTable holds it) was last
    // remembered with; none when it never was or the entry cannot be read.
    std::optional<TableSetup> Recall(const std::string& strTable) const;
    // Keeps setup for its table, in place of what was kept before.
    void Remember(const TableSetup& setup) const;
    // Keeps nothing more for strTable.
    void Forget(const std::string& strTable) const;

  private:
    // The settings group of strTable in this database.
    QString GroupOf(const std::string& strTable) const;

    std::string m_strDatabase;
};

}  // namespace rowdeck
