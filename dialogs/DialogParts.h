// Small building blocks shared by the dialogs: plain labels, labelled fields and the OK/Cancel
// pair.
#pragma once

class QBoxLayout;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace rowdeck {

// A label that shows pszText as written, never as markup ("<index>" stays visible).
QLabel* MakePlainLabel(const char* pszText, QWidget* pParent);

// A line edit named pszName.
QLineEdit* MakeEdit(const char* pszName, QWidget* pParent);

// Adds pszLabel above pField to pLayout; the label is returned.
QLabel* AddLabelled(QBoxLayout* pLayout, const char* pszLabel, QWidget* pField);

// True when the SQL typed in pField may go into a query as pszSetting
// ("WHERE clause"); otherwise shows the refusal in the error dialog, puts the
// focus on pField and returns false.
bool AcceptSqlFragment(QLineEdit* pField, const char* pszSetting);

// Makes the default "OK" (okButton) bound to accept() and "Cancel"
// (cancelButton) bound to reject(), and adds them side by side to pLayout.
// With QDialog's own keys this gives Enter as OK, Escape and the close box as Cancel.
void AddOkCancel(QDialog* pDialog, QBoxLayout* pLayout, QPushButton*& pOK, QPushButton*& pCancel);

}  // namespace rowdeck
