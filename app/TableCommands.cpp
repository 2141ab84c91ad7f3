// CTableCommands: each command's dialog and the view operations it leads to.
#include "app/TableCommands.h"

#include <memory>

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProgressDialog>

#include "app/ExportFile.h"
#include "app/RejectedSql.h"
#include "core/Error.h"
#include "core/Text.h"
#include "dialogs/IteratorBarDlg.h"
#include "dialogs/OpenTableDlg.h"
#include "dialogs/SeekItemDlg.h"
#include "dialogs/SetFilterDlg.h"
#include "dialogs/SetSortDlg.h"
#include "engine/PageGrid.h"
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

}  // namespace

CTableCommands::CTableCommands(CPageGrid& view, CTableDoc& document, std::string strDefaultTitle,
                               std::function<void(const std::string&)> setTitle)
    : m_view(view),
      m_document(document),
      m_strDefaultTitle(std::move(strDefaultTitle)),
      m_setTitle(std::move(setTitle)) {}

void CTableCommands::OnTableOpen() {
    COpenTableDlg dialog(m_document);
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
        RunTypedSql("The table's settings are not valid SQL", [&] {
            bOpened = m_view.Open(setup.strTable, setup.strDataField, setup.strOrderBy,
                                  setup.strOrderByFormat, setup.strHints, setup.strWhere,
                                  setup.dwFlags, setup.bIteratorBar);
        });
    } catch (...) {
        m_view.Close();
        throw;
    }
    if (!bOpened) {
        m_view.Close();
        return;
    }
    m_lastSetup = setup;
    m_setTitle(setup.strTable);
}

void CTableCommands::OnTableClose() {
    if (!m_view.IsOpen()) {
        return;
    }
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
