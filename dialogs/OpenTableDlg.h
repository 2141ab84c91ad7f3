// COpenTableDlg: sets up the table, columns, data field, sort, hints, filter and options of the
// view.
#pragma once

#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QDialog>

#include "dialogs/TableSetup.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace rowdeck {

class CCatalogue;
class CTableDoc;
class FocusCheck;

// Lists the user tables and the chosen table's fields with two catalogue
// queries run through the data source, lets the user build the column list,
// and checks the choices on OK. The Open command reads the results after
// exec() returned Accepted:
//
//     COpenTableDlg dialog(document);
//     if (dialog.exec() == QDialog::Accepted) {
//         const TableSetup& setup = dialog.GetSetup();
//         for (const ColumnDescriptor& c : setup.columns) view.AddColumn(...);
//         view.Open(setup.strTable, setup.strDataField, ...);
//     }
//
// Each field gets a format fitting the type of its value in the table's
// first row ("%d", "%g", "%s"): Add -> opens the Column Format dialog on it,
// Add All adds every field with it, and an ORDER BY clause that is a field
// name sets the ORDER BY format to it while the user has not typed one.
//
// Every entry of Fields and Columns carries, as item data (Qt::UserRole), the
// field's 0-based position in the last fields query, so Fields stays in
// catalogue order whatever the order of the moves.
class COpenTableDlg : public QDialog {
    Q_OBJECT

  public:
    // Asks dataSource, which must outlive the dialog, for the table names.
    // A failing catalogue query is fatal, as every data-source error is: it is
    // reported and the process ends with exit code 1 (RunGuarded). A lost
    // connection is the exception: the dialog closes and exec() throws the
    // ConnectionLostError, for the caller's guard to offer the login.
    explicit COpenTableDlg(CTableDoc& dataSource, QWidget* pParent = nullptr);
    ~COpenTableDlg() override;

    // The results, columns in Columns order; after Rejected they are all empty.
    const TableSetup& GetSetup() const { return m_setup; }

    // QDialog::exec(), then the lost connection, if a catalogue query met one.
    int exec() override;
    // OK (also Enter): runs the five checks; closes only when all pass.
    void accept() override;
    // Cancel, Escape and the close box: closes and forgets every result.
    void reject() override;

  private:
    void BuildLayout();
    void BuildLists(QGridLayout* pGrid);
    void BuildSettings(QGridLayout* pGrid);
    void SetTabOrder();
    void ConnectHandlers();
    void SetInitialState();

    // The names question asks of the catalogue; a failure of the data source
    // takes the command guard's road (the report, then the end of the process).
    std::vector<std::string> ReadNames(
        const std::function<std::vector<std::string>(const CCatalogue&)>& question);
    // Runs question as ReadNames does; false once the connection is lost,
    // which is kept and closes the dialog.
    bool AskCatalogue(const std::function<void(const CCatalogue&)>& question);

    void OnSelectTable();
    void OnDataField();
    void OnAddColumn();
    void OnAddAllColumns();
    // Moves Fields entry nRow to the end of Columns, with column as its descriptor.
    void MoveToColumns(int nRow, const ColumnDescriptor& column);
    // The preset format of a field of the selected table ("%s" when unknown).
    std::string PresetFormatOf(const std::string& strField) const;
    // A catalogue name as SQL: in the data source's identifier quotes unless
    // it is a plain identifier.
    std::string QuoteName(const std::string& strName) const;
    void OnOrderByEdited();
    void OnRemoveColumn();
    void OnColumnFormat();
    bool IsOrderByFormatAcceptable() const;
    // Shows message as the second of three lines and moves the focus to pFocus.
    void Refuse(const char* pszMessage, QWidget* pFocus);

    CTableDoc* m_pDataSource;
    TableSetup m_setup;

    QListWidget* m_pTables = nullptr;
    QPushButton* m_pSelectTable = nullptr;
    QListWidget* m_pFields = nullptr;
    QPushButton* m_pDataField = nullptr;
    QLineEdit* m_pDataFieldBox = nullptr;
    QPushButton* m_pAddColumn = nullptr;
    QPushButton* m_pRemoveColumn = nullptr;
    QPushButton* m_pAddAll = nullptr;
    QListWidget* m_pColumns = nullptr;
    QPushButton* m_pColumnFormat = nullptr;
    QGroupBox* m_pClauses = nullptr;
    QLineEdit* m_pOrderBy = nullptr;
    QLineEdit* m_pOrderByFormat = nullptr;
    QLineEdit* m_pHints = nullptr;
    QLineEdit* m_pWhere = nullptr;
    QCheckBox* m_pFixedColumns = nullptr;
    QCheckBox* m_pGridlines = nullptr;
    QCheckBox* m_pIteratorBar = nullptr;
    QPushButton* m_pOK = nullptr;
    QPushButton* m_pCancel = nullptr;
    // Everything that is disabled until the first Select Table.
    std::vector<QWidget*> m_lockedControls;
    FocusCheck* m_pFocusCheck = nullptr;
    // The selected table's fields, lower case, and their preset formats.
    std::map<std::string, std::string> m_presetFormats;
    // The ConnectionLostError of a catalogue query, for exec() to throw.
    std::exception_ptr m_lostConnection;
};

}  // namespace rowdeck
