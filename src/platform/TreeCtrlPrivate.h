// Inside the tree control: its widget, the per-control state and the item
// handle conversions shared by the TreeCtrl*.cpp files. Not for callers.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "platform/ControlsBasic.h"
#include "platform/ControlsList.h"

#include <QLineEdit>

namespace platform_detail {

// Per-item state bits kept in the item (TVIS_SELECTED, TVIS_BOLD, ...).
constexpr int kTreeDataRole = Qt::UserRole;
constexpr int kTreeStateRole = Qt::UserRole + 1;
// The bits kept in kTreeStateRole.
constexpr UINT kTreeStoredStates = TVIS_SELECTED | TVIS_CUT | TVIS_DROPHILITED | TVIS_BOLD | TVIS_STATEIMAGEMASK;

inline QTreeWidgetItem* TreeItemOf(HTREEITEM h)
{
    if (!h || h == TVI_ROOT || h == TVI_FIRST || h == TVI_LAST || h == TVI_SORT) return nullptr;
    return reinterpret_cast<QTreeWidgetItem*>(h);
}

inline HTREEITEM TreeHandleOf(QTreeWidgetItem* item)
{
    return reinterpret_cast<HTREEITEM>(item);
}

struct TreeState
{
    // The open label edit and its wrapper, the item it edits.
    QPointer<QLineEdit> editBox;
    std::unique_ptr<CEdit> edit;
    QPersistentModelIndex editItem;
    bool ending = false;
    // The text the box opened with, and whether Esc has cancelled the edit:
    // whatever ends it from then on takes none of the typed text.
    QString editStartText;
    bool editCancelled = false;

    // A press being tracked (click or drag): 0 none, 1 left, 2 right.
    int pressButton = 0;
    QPoint pressPoint;
    QPersistentModelIndex pressItem;
    UINT pressHit = 0;
    bool pressOnCaret = false;

    // The slow second click that opens the label edit.
    QPointer<QTimer> editTimer;
    QPersistentModelIndex editTimerItem;

    QPersistentModelIndex dropItem;
};

// The QTreeWidget behind a CTreeCtrl: it hands the mouse and the keys to
// the control's handlers instead of Qt's own item-view behaviour.
class TreeWidget : public QTreeWidget
{
public:
    TreeWidget();

    CTreeCtrl* Owner() const;
    QModelIndex IndexOf(QTreeWidgetItem* item) const { return indexFromItem(item); }
    QTreeWidgetItem* ItemAtIndex(const QModelIndex& index) const { return itemFromIndex(index); }
    // The caret, moved without touching Qt's selection.
    void SetCaret(QTreeWidgetItem* item);
    // Selected items are highlighted while the control has the focus;
    // without it in the face colour (TVS_SHOWSELALWAYS) or not at all.
    void ShowSelectionFor(bool bFocused);

    TreeState state;

protected:
    bool viewportEvent(QEvent* e) override;
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // Gives a mouse event (position in viewport coordinates) to the owner.
    bool RouteMouse(QEvent* e, QPoint viewportPos);
};

}  // namespace platform_detail

