// CSingleSelectionList: single selection without the Ctrl+click that deselects.
#include "dialogs/SingleSelectionList.h"

namespace rowdeck {

CSingleSelectionList::CSingleSelectionList(QWidget* pParent) : QListWidget(pParent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QItemSelectionModel::SelectionFlags CSingleSelectionList::selectionCommand(
    const QModelIndex& index, const QEvent* pEvent) const {
    const QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, pEvent);
    // A click below the last entry asks to select nothing, which clears.
    if (!index.isValid() || flags.testFlag(QItemSelectionModel::Deselect) ||
        flags.testFlag(QItemSelectionModel::Toggle)) {
        return QItemSelectionModel::NoUpdate;
    }
    return flags;
}

}  // namespace rowdeck
