// CTableCommands: the Table and Call Function commands, their enabling rules and the document
// title.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "dialogs/TableSetup.h"

namespace rowdeck {

class CPageGrid;
class CTableDoc;
class CTableMemory;

// Shows the command's dialog (parentless and modal) and, after OK only,
// calls the view. The data source is the one the view reads, and the Open
// Table dialog runs its catalogue queries through it. Errors of the view
// propagate to the caller (see RunGuarded).
class CTableCommands {
  public:
    // setTitle receives the new document title: the table's name after Open,
    // strDefaultTitle after Close. view and document must outlive this object.
    CTableCommands(CPageGrid& view, CTableDoc& document, std::string strDefaultTitle,
                   std::function<void(const std::string&)> setTitle);
    ~CTableCommands();

    // Where each table's last set-up is kept: the Open Table dialog offers it
    // again, and OpenTable, OnTableClose and RememberOpenTable keep it. None:
    // nothing is kept.
    void SetTableMemory(std::unique_ptr<CTableMemory> pMemory);
    // Keeps the open table's set-up as it is now (its sort and filter, the
    // columns' widths); nothing while no table is open or without a memory.
    void RememberOpenTable() const;

    // Open Table dialog, then OpenTable with its results.
    void OnTableOpen();
    // The columns added in order, Open with the eight settings, then the
    // table's name as the document title. When Open fails (false or an
    // error) the view is closed again, so no column stays; nothing happens
    // while a table is open. A table, WHERE, ORDER BY or hints text the
    // database refuses is reported and the application goes on; other errors
    // propagate.
    void OpenTable(const TableSetup& setup);
    // Opens the table strName (as the catalogue spells it, or differing only
    // in case from the one table so named) without the dialog, as the
    // one-step open does, or as it was last browsed; strOrderBy and strWhere
    // (SQL, checked as a dialog checks them), when not empty, replace the
    // sort and the filter. A missing table, one without an integer key, or SQL
    // refused is reported; false then, and when Open failed.
    bool OpenNamedTable(const std::string& strName, const std::string& strOrderBy,
                        const std::string& strWhere);
    // Keeps the table's set-up (RememberOpenTable), closes the view and
    // restores the default title; nothing while closed.
    void OnTableClose();
    // SeekItem with the dialog's value; the found row is shown by GotoItem,
    // else the error dialog says "Item not found".
    void OnCallSeekItem();
    // Asks for a file name, then ExportView to it.
    void OnTableExport();
    // Writes every row of the view (its filter and sort) to strPath as CSV,
    // with a progress dialog whose Cancel stops it. The file appears under
    // its name only when complete. False when cancelled.
    bool ExportView(const std::string& strPath);
    // SetSort and SetFilter: a text the database refuses is reported and the
    // previous settings and page stay.
    void OnCallSetSort();
    void OnCallSetFilter();
    void OnCallEnableIteratorBar();

    // Open... is enabled while no table is open, the other five while one is.
    bool OnUpdateTableOpen() const;
    bool OnUpdateTableCommand() const;

    // The setup the table open now was opened with (its columns and display
    // options; the view itself holds the current sort and filter).
    const TableSetup& GetOpenSetup() const { return m_lastSetup; }
    // The database file the view reads, which an export never writes over;
    // "" for a server.
    void SetSourceFile(std::string strFile) { m_strSourceFile = std::move(strFile); }

  private:
    // The set-up the table strTable (as the catalogue lists it) was last
    // remembered with; none without a memory.
    std::optional<TableSetup> RecallTable(const std::string& strTable) const;

    CPageGrid& m_view;
    CTableDoc& m_document;
    std::string m_strDefaultTitle;
    std::function<void(const std::string&)> m_setTitle;
    TableSetup m_lastSetup;
    std::string m_strSourceFile;
    std::unique_ptr<CTableMemory> m_pMemory;
};

}  // namespace rowdeck
