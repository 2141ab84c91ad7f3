// CTableCommands: each command's dialog and the view operations it leads to.
#include "app/TableCommands.h"

#include <QDialog>

#include "dialogs/IteratorBarDlg.h"
#include "dialogs/OpenTableDlg.h"
#include "dialogs/SeekItemDlg.h"
#include "dialogs/SetFilterDlg.h"
#include "dialogs/SetSortDlg.h"
#include "engine/PageGrid.h"
#include "errors/ui/ErrorDlg.h"

namespace rowdeck {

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
    // view is empty again and the next Open starts clean.
    bool bOpened = false;
    try {
        bOpened = m_view.Open(setup.strTable, setup.strDataField, setup.strOrderBy,
                              setup.strOrderByFormat, setup.strHints, setup.strWhere, setup.dwFlags,
                              setup.bIteratorBar);
    } catch (...) {
        m_view.Close();
        throw;
    }
    if (!bOpened) {
        m_view.Close();
        return;
    }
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

void CTableCommands::OnCallSetSort() {
    CSetSortDlg dialog(m_view);
    if (dialog.exec() == QDialog::Accepted) {
        m_view.SetSort(dialog.GetOrderBy(), dialog.GetOrderByFormat(), dialog.GetHints());
    }
}

void CTableCommands::OnCallSetFilter() {
    CSetFilterDlg dialog(m_view);
    if (dialog.exec() == QDialog::Accepted) {
        m_view.SetFilter(dialog.GetWhere());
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
