// CTableCommands: each command's dialog and the view operations it leads to.
#include "app/TableCommands.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProgressDialog>

#include "app/ExportFile.h"
#include "app/RejectedSql.h"
#include "app/TableMemory.h"
#include "core/Error.h"
#include "core/SqlFragment.h"
#include "core/Text.h"
#include "datasource/Catalogue.h"
#include "dialogs/IteratorBarDlg.h"
#include "dialogs/OpenTableDlg.h"
#include "dialogs/SeekItemDlg.h"
#include "dialogs/SetFilterDlg.h"
#include "dialogs/SetSortDlg.h"
#include "dialogs/TableDefaults.h"
#include "engine/PageGrid.h"
#include "engine/SqlTextScan.h"
#include "engine/TableExport.h"
#include "errors/ReportError.h"
#include "errors/ui/ErrorDlg.h"

namespace rowdeck {

namespace {

// Runs step, which sends SQL the user typed (table, WHERE, ORDER BY, hints).
// The server's refusal is reported and the application goes on; the view has
// put its previous settings and page back. A lost connection is no fault of
// the text and goes on to the caller.
// strWhat names the SQL in plain words for the report ("The filter is not valid SQL").
bool RunTypedSql(const std::string& strWhat, const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const ConnectionLostError&) {
        throw;
    } catch (const DatabaseError& error) {
        ReportError(ExplainRejectedSql(error, strWhat));
        return false;
    }
}

// The part of setup the DBMS refuses on its own, with the refusal of a
// query made of that part alone, so the report names what the user typed
// (a WHERE clause "Salary >" fails the whole query "near ORDER"); none when
// each part passes alone. Each query asks for one row at most, and those
// that need no row ask for none (WHERE 1 = 0).
std::optional<std::pair<std::string, DatabaseError>> RefusedPart(CTableDoc& document,
                                                                 const TableSetup& setup) {
    const std::string strFrom = " FROM " + setup.strTable;
    const std::string strHints =
        setup.strHints.empty() ? std::string() : " " + CloseLineComment(setup.strHints);
    const std::pair<const char*, std::string> parts[] = {
        {"The table is not valid SQL", "SELECT 1 AS Probe" + strFrom + " WHERE 1 = 0"},
        {"The data field is not valid SQL",
         "SELECT " + setup.strDataField + " AS Probe" + strFrom + " WHERE 1 = 0"},
        {"The optimizer hints are not valid SQL",
         "SELECT 1 AS Probe" + strFrom + strHints + " WHERE 1 = 0"},
        {"The WHERE clause is not valid SQL",
         setup.strWhere.empty()
             ? std::string()
             : "SELECT 1 AS Probe" + strFrom + " WHERE " + CloseLineComment(setup.strWhere)},
        {"The ORDER BY clause is not valid SQL", "SELECT 1 AS Probe" + strFrom +
                                                     " WHERE 1 = 0 ORDER BY " +
                                                     CloseLineComment(setup.strOrderBy)},
    };
    for (const auto& [pszWhat, strQuery] : parts) {
        if (strQuery.empty()) {
            continue;
        }
        try {
            document.OpenQuery(strQuery, 1);
            document.CloseQuery();
        } catch (const ConnectionLostError&) {
            throw;
        } catch (const DatabaseError& error) {
            document.CloseQuery();
            if (IsRejectedSql(error)) {
                return std::make_pair(std::string(pszWhat), error);
            }
        }
    }
    return std::nullopt;
}

// The catalogue's spelling of the table strName: the same name, else the one
// table whose name differs from it only in case (as a DBMS that folds names
// keeps it); empty when there is none.
std::string CatalogueNameOf(CTableDoc& document, const std::string& strName) {
    const std::vector<std::string> tables = CCatalogue(document).TableNames();
    if (std::find(tables.begin(), tables.end(), strName) != tables.end()) {
        return strName;
    }
    std::string strFound;
    for (const std::string& strTable : tables) {
        if (EqualsIgnoringCase(strTable, strName)) {
            if (!strFound.empty()) {
                return std::string();  // two tables: the case tells them apart
            }
            strFound = strTable;
        }
    }
    return strFound;
}

}  // namespace

CTableCommands::CTableCommands(CPageGrid& view, CTableDoc& document, std::string strDefaultTitle,
                               std::function<void(const std::string&)> setTitle)
    : m_view(view),
      m_document(document),
      m_strDefaultTitle(std::move(strDefaultTitle)),
      m_setTitle(std::move(setTitle)) {}

CTableCommands::~CTableCommands() = default;

void CTableCommands::SetTableMemory(std::unique_ptr<CTableMemory> pMemory) {
    m_pMemory = std::move(pMemory);
}

void CTableCommands::RememberOpenTable() const {
    if (!m_pMemory || !m_view.IsOpen()) {
        return;
    }
    TableSetup setup = m_lastSetup;
    static_cast<ViewSettings&>(setup) = m_view.GetSettings();
    setup.dwFlags = m_view.GetFlags();
    setup.bIteratorBar = m_view.IsIteratorBarShown();
    const ListControl* pList = m_view.GetListControl();
    for (std::size_t i = 0; i < setup.columns.size() && pList != nullptr; ++i) {
        setup.columns[i].nWidth = pList->GetColumnWidth(static_cast<int>(i));
    }
    m_pMemory->Remember(setup);
}

void CTableCommands::OnTableOpen() {
    COpenTableDlg dialog(m_document);
    if (m_pMemory) {
        dialog.SetRecall([this](const std::string& strTable) { return RecallTable(strTable); });
    }
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    OpenTable(dialog.GetSetup());
}

void CTableCommands::OpenTable(const TableSetup& setup) {
    if (m_view.IsOpen()) {
        return;
    }
    for (const ColumnDescriptor& column : setup.columns) {
        m_view.AddColumn(column.strField, column.strFormat, column.strHeading, column.nAlignment,
                         column.nWidth);
    }
    // A failed Open leaves the columns just added; they go with it, so the
    // view is empty again and the next Open starts clean. SQL the database
    // refuses is reported here and the application goes on.
    bool bOpened = false;
    try {
        try {
            bOpened = m_view.Open(setup.strTable, setup.strDataField, setup.strOrderBy,
                                  setup.strOrderByFormat, setup.strHints, setup.strWhere,
                                  setup.dwFlags, setup.bIteratorBar);
        } catch (const ConnectionLostError&) {
            throw;
        } catch (const DatabaseError& error) {
            const auto refused =
                IsRejectedSql(error) ? RefusedPart(m_document, setup) : std::nullopt;
            ReportError(refused
                            ? ExplainRejectedSql(refused->second, refused->first)
                            : ExplainRejectedSql(error, "The table's settings are not valid SQL"));
        }
    } catch (...) {
        m_view.Close();
        throw;
    }
    if (!bOpened) {
        m_view.Close();
        return;
    }
    m_lastSetup = setup;
    RememberOpenTable();
    m_setTitle(setup.strTable);
}

bool CTableCommands::OpenNamedTable(const std::string& strName, const std::string& strOrderBy,
                                    const std::string& strWhere) {
    const std::string strTable = CatalogueNameOf(m_document, strName);
    if (strTable.empty()) {
        CErrorDlg::Show("", "There is no table " + strName + " in the database", "");
        return false;
    }
    const TableSample sample = SampleTable(m_document, strTable);
    // As the dialog offers it: without the columns whose field has gone.
    std::optional<TableSetup> setup = FitToTable(sample, RecallTable(strTable));
    if (!setup) {
        const std::string strKey = FindRowKey(m_document, sample);
        if (strKey.empty()) {
            CErrorDlg::Show("",
                            "No integer column identifies a row of " + strTable +
                                ": choose the data field in Table > Open...",
                            "");
            return false;
        }
        setup = DefaultSetup(m_document, sample, strKey);
    }
    if (!strOrderBy.empty()) {
        // A field's name gets the format that writes its key back exactly.
        const std::string strField = UnquoteIdentifier(TrimBlanks(strOrderBy));
        setup->strOrderBy = strOrderBy;
        setup->strOrderByFormat =
            sample.HasField(strField) ? SortFormatOf(m_document, sample, strField) : "%s";
        setup->strHints.clear();  // hints name an index of the other sort
    }
    if (!strWhere.empty()) {
        setup->strWhere = strWhere;
    }
    for (const auto& [pText, pszSetting] : {std::pair{&setup->strOrderBy, "ORDER BY clause"},
                                            std::pair{&setup->strWhere, "WHERE clause"}}) {
        const std::string strRefusal = CheckSqlFragment(*pText, pszSetting);
        if (!strRefusal.empty()) {
            CErrorDlg::Show("", strRefusal, "");
            return false;
        }
    }
    OpenTable(*setup);
    return m_view.IsOpen();
}

std::optional<TableSetup> CTableCommands::RecallTable(const std::string& strTable) const {
    if (!m_pMemory) {
        return std::nullopt;
    }
    const std::string strSqlTable = CCatalogue(m_document).SqlName(strTable);
    std::optional<TableSetup> setup = m_pMemory->Recall(strSqlTable);
    // Set-ups kept before every name was written one way: under the Open
    // Table dialog's former form (a listed name that reads as SQL, as SQL)
    // or the one-step open's (a listed name quoted unless plain). One found
    // there moves to the name's present form.
    const std::string formerNames[] = {
        CCatalogue::AsSqlName(strTable, m_document.GetIdentifierQuotes()),
        m_document.QuoteName(strTable)};
    for (const std::string& strFormer : formerNames) {
        if (setup || strFormer == strSqlTable) {
            continue;
        }
        setup = m_pMemory->Recall(strFormer);
        if (setup) {
            setup->strTable = strSqlTable;
            m_pMemory->Remember(*setup);
            m_pMemory->Forget(strFormer);
        }
    }
    return setup;
}

void CTableCommands::OnTableClose() {
    if (!m_view.IsOpen()) {
        return;
    }
    RememberOpenTable();
    m_view.Close();
    m_setTitle(m_strDefaultTitle);
}

void CTableCommands::OnCallSeekItem() {
    CSeekItemDlg dialog(m_view);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    CTableRow row;
    if (m_view.SeekItem(dialog.GetValue(), row)) {
        m_view.GotoItem(row.varKey, row.nData);
    } else {
        CErrorDlg::Show("", "Item not found", "");
    }
}

void CTableCommands::OnTableExport() {
    const QString strTable = QString::fromStdString(m_view.GetTable());
    // Qt's own dialog, so that it looks the same everywhere and tests can drive it.
    const QString strPath = QFileDialog::getSaveFileName(
        nullptr, QStringLiteral("Export"), strTable + QStringLiteral(".csv"),
        QStringLiteral("CSV files (*.csv);;All files (*)"), nullptr,
        QFileDialog::DontUseNativeDialog);
    if (!strPath.isEmpty()) {
        ExportView(strPath.toStdString());
    }
}

bool CTableCommands::ExportView(const std::string& strPath) {
    ExportSettings settings;
    static_cast<ViewSettings&>(settings) = m_view.GetSettings();
    for (const ColumnEntry& column : m_view.GetColumns()) {
        settings.fields.push_back(column.strField);
    }
    QProgressDialog progress(QStringLiteral("Exporting..."), QStringLiteral("Cancel"), 0, 0);
    progress.setObjectName(QStringLiteral("exportProgress"));
    progress.setWindowTitle(QStringLiteral("Export"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.show();
    QElapsedTimer elapsed;
    elapsed.start();
    // A file that cannot be made or saved is the user's to fix: it is
    // reported and the application goes on. Errors of the data source take
    // their usual road.
    std::unique_ptr<CExportFile> pFile;
    try {
        pFile = std::make_unique<CExportFile>(strPath, m_strSourceFile);
    } catch (const Error& error) {
        progress.close();
        CErrorDlg::Show(error);
        return false;
    }
    CTableExport exporter(m_document, std::move(settings));
    const bool bComplete = exporter.Write(pFile->Stream(), [&](std::int64_t nRows) {
        progress.setLabelText(QStringLiteral("%1 rows written in %2 s")
                                  .arg(nRows)
                                  .arg(elapsed.elapsed() / 1000.0, 0, 'f', 1));
        // Between two pages no query is open: the dialog may take its clicks.
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    if (!bComplete) {
        return false;
    }
    try {
        pFile->Commit();
    } catch (const Error& error) {
        progress.close();
        CErrorDlg::Show(error);
        return false;
    }
    return true;
}

void CTableCommands::OnCallSetSort() {
    CSetSortDlg dialog(m_view);
    if (dialog.exec() == QDialog::Accepted) {
        const bool bHints = !TrimBlanks(dialog.GetHints()).empty();
        RunTypedSql(
            bHints ? "The sort or the hints are not valid SQL" : "The sort is not valid SQL", [&] {
                m_view.SetSort(dialog.GetOrderBy(), dialog.GetOrderByFormat(), dialog.GetHints());
            });
    }
}

void CTableCommands::OnCallSetFilter() {
    CSetFilterDlg dialog(m_view);
    if (dialog.exec() == QDialog::Accepted) {
        RunTypedSql("The filter is not valid SQL", [&] { m_view.SetFilter(dialog.GetWhere()); });
    }
}

void CTableCommands::OnCallEnableIteratorBar() {
    CIteratorBarDlg dialog;
    if (dialog.exec() == QDialog::Accepted) {
        m_view.EnableIteratorBar(dialog.GetIteratorBar());
    }
}

bool CTableCommands::OnUpdateTableOpen() const {
    return !m_view.IsOpen();
}

bool CTableCommands::OnUpdateTableCommand() const {
    return m_view.IsOpen();
}

}  // namespace rowdeck
