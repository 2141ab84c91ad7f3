// COpenTableDlg: sets up the table, columns, data field, sort, hints, filter and options of the
// view.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "dialogs/TableDefaults.h"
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
// Each field gets a format and an alignment fitting the type of its value in
// the table's first row ("%d" right-aligned for an integer, "%s" for the
// rest, numbers right-aligned): Add -> opens the Column Format dialog on
// them, Add All adds every field with them, and an ORDER BY clause that is a
// field name sets the ORDER BY format that writes its key back exactly while
// the user has not typed one.
//
// A double-click on a table, or Enter in Tables, opens it in one step: every
// field as a column, the first integer field that the DBMS keeps unique and
// not NULL (an integer primary key) as the data field and the sort, no hints.
// Without such a field the dialog says so and stays, with the fields listed.
// A table browsed before opens, and is offered, as it was left (SetRecall).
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

    // The set-up a table (as the catalogue lists it) was last browsed with,
    // if any. Select Table then offers it in the controls (the columns whose
    // fields the table still has, FitToTable), and the one-step open opens
    // with it.
    using RecallFunction = std::function<std::optional<TableSetup>(const std::string& strTable)>;
    void SetRecall(RecallFunction recall) { m_recall = std::move(recall); }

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

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    // The first show sizes the dialog to what it needs, within the screen.
    void showEvent(QShowEvent* pEvent) override;

    void OnSelectTable();
    // Lists the selected table's fields and reads its first row; false once
    // the connection is lost.
    bool LoadTable();
    // Puts the remembered set-up of the selected table into the controls;
    // false when there is none or none of its columns is left.
    bool OfferRemembered();
    // The one-step open of the selected table (see the class comment).
    void OnOpenTable();
    // The field that identifies a row of the selected table, as the catalogue
    // spells it; empty when there is none or the connection is lost.
    std::string FindRowKey();
    // Fields entry, or after Add All the Columns entry, as the data field.
    void OnDataField();
    void OnAddColumn();
    void OnAddAllColumns();
    // The Fields entry of the field at catalogue position nPosition; -1 when
    // it is not in Fields.
    int FieldsRowOf(int nPosition) const;
    // Moves Fields entry nRow to the end of Columns, with column as its descriptor.
    void MoveToColumns(int nRow, const ColumnDescriptor& column);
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
    RecallFunction m_recall;
    bool m_bSized = false;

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
    // The selected table's fields and their values in its first row.
    TableSample m_sample;
    // The ConnectionLostError of a catalogue query, for exec() to throw.
    std::exception_ptr m_lostConnection;
};

}  // namespace rowdeck
