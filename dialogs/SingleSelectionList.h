// CSingleSelectionList: a list widget that keeps exactly one entry selected once one was chosen.
#pragma once

#include <QListWidget>

namespace rowdeck {

// Qt's single-selection lists let Ctrl+click, Ctrl+Space and a click below
// the last entry take the selection away; this one refuses every request
// that would only deselect,
// so the dialogs that read "the selected entry" always find one.
class CSingleSelectionList : public QListWidget {
    Q_OBJECT

  public:
    explicit CSingleSelectionList(QWidget* pParent = nullptr);

  protected:
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* pEvent = nullptr) const override;
};

}  // namespace rowdeck
