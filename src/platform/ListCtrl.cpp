// The report list over a flat QTreeWidget: one top-level item a row.
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QTreeWidget>
#include <algorithm>

#include "platform/ControlsList.h"
#include "platform/Gbk.h"
#include "platform/ImageListIcon.h"
#include "platform/WndPrivate.h"

using namespace platform_detail;

namespace {

// Widget property with the row number of the selection mark, -1 for none. Presses and keys set it,
// and inserting or deleting rows shifts it.
const char kMarkProperty[] = "tvork_mark";
// Widget property with one LVCFMT_ value a column, from which ColumnAlignment aligns the header
// and the cells of new rows.
const char kAlignProperty[] = "tvork_align";
// Both roles are kept on column 0 only: the caller's item data here, the image index in the next.
constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr UINT LVIF_STATE = 0x0008;

// Null when the lookup finds no CListCtrl for the widget, which the callers test before they
// notify.
CListCtrl* OwnerOf(QWidget* w)
{
    return dynamic_cast<CListCtrl*>(CWnd::FromHandlePermanent(w));
}

// The widget behind the control. Clicks are reported after Qt has handled them, so the parent sees
// the new selection; keys are reported before, so the parent can keep them from the list.
class ListWidget : public QTreeWidget
{
public:
    // The row and column under a point of the viewport.
    void HitAt(const QPoint& viewportPos, int& row, int& col) const
    {
        QTreeWidgetItem* item = itemAt(viewportPos);
        // The row is -1 where no item lies, though the column may still be valid there, as in the
        // blank space under the last row.
        row = item ? indexOfTopLevelItem(item) : -1;
        col = header()->logicalIndexAt(viewportPos.x());
    }
    // As wide as the column's caption and the text of every row need, as
    // the header and the rows draw them.
    int FitWidth(int col) const
    {
        QHeaderView* h = header();
        const int nPrecision = h->resizeContentsPrecision();
        h->setResizeContentsPrecision(-1);  // every row, not only the first thousand
        const int cxRows = sizeHintForColumn(col);
        h->setResizeContentsPrecision(nPrecision);
        // The 0 keeps a negative hint, as from a list without rows, out of the result.
        return std::max({0, cxRows, isHeaderHidden() ? 0 : h->sectionSizeHint(col)});
    }

protected:
    // Reports a mouse event with the row and column under it; iItem is -1 for a click beside the
    // rows.
    void Send(int code, QMouseEvent* e)
    {
        CListCtrl* owner = OwnerOf(this);
        if (!owner) return;
        NMLISTVIEW nm{};
        nm.hdr.code = code;
        const QPoint p = e->position().toPoint();
        HitAt(p, nm.iItem, nm.iSubItem);
        // The event's point is the rows' area; the owner reads it in the
        // control's client coordinates, which take in the header too.
        const QPoint client = viewport()->mapTo(this, p);
        nm.ptAction = {client.x(), client.y()};
        // Comes last because the parent's handler may destroy this widget.
        owner->NotifyParent(&nm.hdr);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        QTreeWidget::mousePressEvent(e);
        int row = -1, col = -1;
        HitAt(e->position().toPoint(), row, col);
        // A press on empty space leaves the mark where it was.
        if (row >= 0) setProperty(kMarkProperty, row);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Qt's handling emits signals, and a receiver may delete this widget. The guard then reads
        // null and nothing more is sent.
        QPointer<QTreeWidget> guard(this);
        QTreeWidget::mouseReleaseEvent(e);
        if (!guard) return;
        if (e->button() == Qt::LeftButton) Send(NM_CLICK, e);
        else if (e->button() == Qt::RightButton) Send(NM_RCLICK, e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // The second release of a double click still passes through mouseReleaseEvent, so a left
        // double click reaches the parent as NM_CLICK, NM_DBLCLK, NM_CLICK.
        QPointer<QTreeWidget> guard(this);
        QTreeWidget::mouseDoubleClickEvent(e);
        if (!guard) return;
        if (e->button() == Qt::LeftButton) Send(NM_DBLCLK, e);
        else if (e->button() == Qt::RightButton) Send(NM_RDBLCLK, e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (CListCtrl* owner = OwnerOf(this)) {
            NMLVKEYDOWN nm{};
            nm.hdr.code = LVN_KEYDOWN;
            // Qt gives a keypad digit the same key code as the main row's; only the modifier tells
            // them apart.
            nm.wVKey = static_cast<WORD>(VirtualKeyFromQtKey(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0));
            QPointer<QTreeWidget> guard(this);
            // A nonzero answer: the parent took the key (handed it on), so
            // the list neither moves nor searches its rows with it.
            const LRESULT taken = owner->NotifyParent(&nm.hdr);
            if (!guard) return;
            if (taken) {
                e->accept();
                return;
            }
        }
        QTreeWidget::keyPressEvent(e);
        // Read after Qt has moved the current row, so the mark follows the keyboard.
        if (currentItem()) setProperty(kMarkProperty, indexOfTopLevelItem(currentItem()));
    }
};

// Null when the window has no widget or one of another class. w itself must not be null.
ListWidget* ListOf(const CWnd* w)
{
    return dynamic_cast<ListWidget*>(w->m_hWnd);
}

// Null without a list or for an index outside 0 to count - 1. A caller that gets a row may
// therefore use ListOf(w) untested.
QTreeWidgetItem* RowOf(const CWnd* w, int nItem)
{
    ListWidget* l = ListOf(w);
    return (l && nItem >= 0 && nItem < l->topLevelItemCount()) ? l->topLevelItem(nItem) : nullptr;
}

Qt::Alignment ColumnAlignment(QTreeWidget* l, int col)
{
    const QVariantList aligns = l->property(kAlignProperty).toList();
    // Column 0 is left aligned whatever format it was given, and so is a column the stored list
    // does not reach.
    const int fmt = col > 0 && col < aligns.size() ? aligns[col].toInt() : LVCFMT_LEFT;
    return (fmt == LVCFMT_RIGHT ? Qt::AlignRight : fmt == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft) |
           Qt::AlignVCenter;
}

// Tells the owner each row whose selection changed.
void SendSelectionChanges(ListWidget* l, const QItemSelection& selected, const QItemSelection& deselected)
{
    CListCtrl* owner = OwnerOf(l);
    if (!owner) return;
    std::vector<std::pair<int, bool>> rows;
    // A selected row has an index for each column, so the one in column 0 stands for the row. The
    // row numbers are collected before anything is sent, as a handler may change the list;
    // deselected rows come first.
    for (const QModelIndex& i : deselected.indexes())
        if (i.column() == 0) rows.emplace_back(i.row(), false);
    for (const QModelIndex& i : selected.indexes())
        if (i.column() == 0) rows.emplace_back(i.row(), true);
    QPointer<QTreeWidget> guard(l);
    for (const auto& [row, on] : rows) {
        // The handler of the previous notification may have destroyed the list.
        if (!guard) return;
        NMLISTVIEW nm{};
        nm.hdr.code = LVN_ITEMCHANGED;
        nm.iItem = row;
        nm.uChanged = LVIF_STATE;
        nm.uNewState = on ? LVIS_SELECTED : 0;
        nm.uOldState = on ? 0 : LVIS_SELECTED;
        // A handler may also have removed the row; lParam then stays 0.
        if (QTreeWidgetItem* item = l->topLevelItem(row)) nm.lParam = static_cast<LPARAM>(item->data(0, kDataRole).toULongLong());
        owner->NotifyParent(&nm.hdr);
    }
}

}  // namespace

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* l = new ListWidget;
    // A new QTreeWidget has one column, while the list starts with none until InsertColumn adds
    // them.
    l->setColumnCount(0);
    l->setRootIsDecorated(false);
    l->setItemsExpandable(false);
    // Lets Qt take one row's height for all instead of measuring each row of a long list.
    l->setUniformRowHeights(true);
    l->setItemDelegate(NewListRowDelegate(l, 1));
    l->setAllColumnsShowFocus(true);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setSelectionMode((dwStyle & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                  : QAbstractItemView::ExtendedSelection);
    l->setHeaderHidden((dwStyle & LVS_NOCOLUMNHEADER) != 0);
    l->header()->setSectionsClickable(!(dwStyle & LVS_NOSORTHEADER));
    // Otherwise the last column would stretch to the edge and ignore its set width.
    l->header()->setStretchLastSection(false);
    // An unset property would read as 0 and make the first row count as marked.
    l->setProperty(kMarkProperty, -1);
    if (!(dwStyle & WS_BORDER)) l->setFrameShape(QFrame::NoFrame);
    if (!AttachControl(l, dwStyle, rect, pParentWnd, nID)) return FALSE;
    // Connected only once the widget is attached. Both handlers look the owner up at each signal,
    // so one that comes while no CListCtrl is found does nothing.
    QObject::connect(l->selectionModel(), &QItemSelectionModel::selectionChanged,
                     [l](const QItemSelection& s, const QItemSelection& d) { SendSelectionChanges(l, s, d); });
    QObject::connect(l->header(), &QHeaderView::sectionClicked, [l](int col) {
        if (CListCtrl* owner = OwnerOf(l)) {
            NMLISTVIEW nm{};
            nm.hdr.code = LVN_COLUMNCLICK;
            // A click on a header belongs to no row.
            nm.iItem = -1;
            nm.iSubItem = col;
            owner->NotifyParent(&nm.hdr);
        }
    });
    return TRUE;
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    const DWORD old = m_dwExStyleList;
    // Kept even without a widget. InsertItem reads it to give later rows their check boxes; the
    // loop below only reaches rows that exist now.
    m_dwExStyleList = dwNewStyle;
    if (ListWidget* l = ListOf(this)) {
        l->setStyleSheet((dwNewStyle & LVS_EX_GRIDLINES) ? QStringLiteral("QTreeView::item { border: 1px solid #d0d0d0; }")
                                                         : QString());
        for (int i = 0; i < l->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = l->topLevelItem(i);
            if (dwNewStyle & LVS_EX_CHECKBOXES) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                // A row that already has a check state keeps it, so setting the style again loses
                // no ticks.
                if (!item->data(0, Qt::CheckStateRole).isValid()) item->setCheckState(0, Qt::Unchecked);
            } else {
                // Qt draws a box wherever this role holds a value, whatever the flags say, so the
                // value itself is removed and the tick goes with it.
                item->setData(0, Qt::CheckStateRole, QVariant());
            }
        }
    }
    return old;
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int)
{
    ListWidget* l = ListOf(this);
    if (!l || nCol < 0) return -1;
    const int count = l->columnCount();
    // A position past the end appends the column, and the return value tells the caller where it
    // went.
    if (nCol > count) nCol = count;
    QVariantList aligns = l->property(kAlignProperty).toList();
    while (aligns.size() < count) aligns.append(LVCFMT_LEFT);
    if (count == 0) l->setColumnCount(1);
    else l->model()->insertColumn(nCol);
    // Only the two alignment bits of the format are kept.
    aligns.insert(nCol, nFormat & 0x3);
    // Stored before the header is aligned below, because ColumnAlignment reads this property.
    l->setProperty(kAlignProperty, aligns);
    QTreeWidgetItem* header = l->headerItem();
    header->setText(nCol, Q(lpszColumnHeading));
    header->setTextAlignment(nCol, ColumnAlignment(l, nCol));
    // A negative width stands for none given and becomes 100 pixels; 0 is passed on as it is.
    l->setColumnWidth(nCol, nWidth < 0 ? 100 : nWidth);
    return nCol;
}

BOOL CListCtrl::DeleteColumn(int nCol)
{
    ListWidget* l = ListOf(this);
    if (!l || nCol < 0 || nCol >= l->columnCount()) return FALSE;
    QVariantList aligns = l->property(kAlignProperty).toList();
    if (nCol < aligns.size()) aligns.removeAt(nCol);
    l->setProperty(kAlignProperty, aligns);
    // The rows go with the last column, as InsertItem takes no row while there is no column.
    if (l->columnCount() == 1) {
        l->clear();
        l->setColumnCount(0);
        return TRUE;
    }
    // The tree widget's model removes no columns: the later columns move one
    // place left (header, widths, cell texts and colours) and the last goes.
    // A row's item data and check box stay with the row.
    const int count = l->columnCount();
    const int roles[] = {Qt::DisplayRole, Qt::TextAlignmentRole, Qt::ForegroundRole};
    QTreeWidgetItem* header = l->headerItem();
    // With four columns and nCol 1, column 2 is copied to 1 and 3 to 2, then column 3 is cut off.
    // Going left to right reads each column before it is overwritten.
    for (int c = nCol; c + 1 < count; ++c) {
        header->setText(c, header->text(c + 1));
        header->setData(c, Qt::TextAlignmentRole, header->data(c + 1, Qt::TextAlignmentRole));
        l->setColumnWidth(c, l->columnWidth(c + 1));
        for (int i = 0; i < l->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = l->topLevelItem(i);
            for (int role : roles) item->setData(c, role, item->data(c + 1, role));
        }
    }
    l->setColumnCount(count - 1);
    return TRUE;
}

int CListCtrl::GetColumnCount() const
{
    ListWidget* l = ListOf(this);
    return l ? l->columnCount() : 0;
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    ListWidget* l = ListOf(this);
    return (l && nCol >= 0 && nCol < l->columnCount()) ? l->columnWidth(nCol) : 0;
}

// Only measures; the width changes when the caller passes the result to SetColumnWidth.
int CListCtrl::GetColumnFitWidth(int nCol) const
{
    ListWidget* l = ListOf(this);
    return (l && nCol >= 0 && nCol < l->columnCount()) ? l->FitWidth(nCol) : 0;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    ListWidget* l = ListOf(this);
    if (!l || nCol < 0 || nCol >= l->columnCount()) return FALSE;
    l->setColumnWidth(nCol, std::max(0, cx));
    return TRUE;
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    ListWidget* l = ListOf(this);
    if (!l || l->columnCount() == 0) return -1;
    const int count = l->topLevelItemCount();
    // Any position outside the list, negative ones included, appends the row.
    if (nItem < 0 || nItem > count) nItem = count;
    auto* item = new QTreeWidgetItem;
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(0));
    item->setText(0, Q(lpszItem));
    // Alignment is stored in each cell, so a new row has to take it from the columns here.
    for (int c = 0; c < l->columnCount(); ++c) item->setTextAlignment(c, ColumnAlignment(l, c));
    if (m_dwExStyleList & LVS_EX_CHECKBOXES) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    // The tree owns the item from here on. Filling it beforehand spares a change signal for each
    // cell.
    l->insertTopLevelItem(nItem, item);
    // Rows after the insertion move down, and so does the mark.
    const int mark = l->property(kMarkProperty).toInt();
    // With the mark on 3, inserting at 3 moves it to 4 and inserting at 4 leaves it. A mark of -1
    // lies below every nItem and stays.
    if (mark >= nItem) l->setProperty(kMarkProperty, mark + 1);
    return nItem;
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    const int nRow = InsertItem(nItem, lpszItem);
    // A failed insertion gives -1, for which RowOf finds no row, so the image is skipped and -1 is
    // returned.
    if (QTreeWidgetItem* item = RowOf(this, nRow)) {
        // Stored even when no image list is set yet; SetImageList then shows it later.
        item->setData(0, kImageRole, nImage);
        ShowItemImage(nRow);
    }
    return nRow;
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    // The report view draws only the small images.
    if (nImageListType != LVSIL_SMALL) return nullptr;
    CImageList* pOld = m_pSmallImageList;
    m_pSmallImageList = pImageList;
    // Icons are made from this copy. The pointer above is only returned as the old list and tested
    // for null.
    m_smallImages = pImageList ? *pImageList : CImageList();
    if (ListWidget* l = ListOf(this)) {
        const CSize size = m_smallImages.GetImageSize();
        if (pImageList) l->setIconSize(QSize(size.cx, size.cy));
        // The icons in the rows still come from the previous list, so each is made again from its
        // stored index.
        for (int i = 0; i < l->topLevelItemCount(); ++i) ShowItemImage(i);
    }
    return pOld;
}

// -1 for a row that was given no image as well as for a row that does not exist.
int CListCtrl::GetItemImage(int nItem) const
{
    QTreeWidgetItem* item = RowOf(this, nItem);
    const QVariant v = item ? item->data(0, kImageRole) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

// Rebuilds the icon of column 0 from the stored index, so it has to be called after either the
// index or the image list changes.
void CListCtrl::ShowItemImage(int nItem) const
{
    QTreeWidgetItem* item = RowOf(this, nItem);
    if (!item) return;
    const int nImage = GetItemImage(nItem);
    // An index the list does not hold clears the icon but stays stored, so a longer list set later
    // can still show it.
    if (m_pSmallImageList && nImage >= 0 && nImage < m_smallImages.GetImageCount())
        item->setIcon(0, platform_detail::ImageListIcon(m_smallImages, nImage));
    else
        item->setIcon(0, QIcon());
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    QTreeWidgetItem* item = RowOf(this, nItem);
    if (!item || nSubItem < 0 || nSubItem >= ListOf(this)->columnCount()) return FALSE;
    item->setText(nSubItem, Q(lpszText));
    return TRUE;
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    QTreeWidgetItem* item = RowOf(this, nItem);
    // A missing row or column gives the same empty text as an empty cell.
    if (!item || nSubItem < 0 || nSubItem >= ListOf(this)->columnCount()) return CString();
    return QStringToGbk(item->text(nSubItem));
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    ListWidget* l = ListOf(this);
    if (!RowOf(this, nItem)) return FALSE;
    // Taking the item out of the tree hands over its ownership, hence the delete.
    delete l->takeTopLevelItem(nItem);
    const int mark = l->property(kMarkProperty).toInt();
    // Deleting the marked row clears the mark, and deleting one above it lowers it: with the mark
    // on 5, deleting row 2 gives 4.
    if (mark == nItem) l->setProperty(kMarkProperty, -1);
    else if (mark > nItem) l->setProperty(kMarkProperty, mark - 1);
    return TRUE;
}

// Takes the rows from the end, so that none of those left has to move up.
BOOL CListCtrl::DeleteAllItems()
{
    ListWidget* l = ListOf(this);
    if (!l) return FALSE;
    while (l->topLevelItemCount() > 0) delete l->takeTopLevelItem(l->topLevelItemCount() - 1);
    l->setProperty(kMarkProperty, -1);
    return TRUE;
}

int CListCtrl::GetItemCount() const
{
    ListWidget* l = ListOf(this);
    return l ? l->topLevelItemCount() : 0;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    QTreeWidgetItem* item = RowOf(this, nItem);
    if (!item) return FALSE;
    // Stored as 64 bits, wide enough for a pointer.
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(dwData));
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    QTreeWidgetItem* item = RowOf(this, nItem);
    return item ? static_cast<DWORD_PTR>(item->data(0, kDataRole).toULongLong()) : 0;
}

// nMask picks the states to change and nState gives their new values; a state outside the mask is
// left alone.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    ListWidget* l = ListOf(this);
    if (!l) return FALSE;
    if (nItem < -1 || nItem >= l->topLevelItemCount()) return FALSE;
    // -1 means every row. On an empty list that makes last -1, so the loop does not run and the
    // call still succeeds.
    const int first = nItem < 0 ? 0 : nItem, last = nItem < 0 ? l->topLevelItemCount() - 1 : nItem;
    for (int i = first; i <= last; ++i) {
        QTreeWidgetItem* item = l->topLevelItem(i);
        if (nMask & LVIS_SELECTED) {
            const bool on = (nState & LVIS_SELECTED) != 0;
            // Selecting through the item does not enforce single selection, so the other row is
            // cleared first. A row already selected is left out, which avoids a needless pair of
            // change notifications.
            if (on && l->selectionMode() == QAbstractItemView::SingleSelection && !item->isSelected())
                l->clearSelection();
            item->setSelected(on);
        }
        if (nMask & LVIS_FOCUSED) {
            if (nState & LVIS_FOCUSED) {
                // NoUpdate moves the focus without touching the selection. With nItem -1 each row
                // takes the focus in turn and the last one keeps it.
                l->selectionModel()->setCurrentIndex(l->indexFromItem(item), QItemSelectionModel::NoUpdate);
            } else if (l->currentItem() == item) {
                l->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
            }
        }
    }
    return TRUE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    QTreeWidgetItem* item = RowOf(this, nItem);
    if (!item) return 0;
    UINT state = 0;
    if (item->isSelected()) state |= LVIS_SELECTED;
    if (ListOf(this)->currentItem() == item) state |= LVIS_FOCUSED;
    return state & nMask;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    ListWidget* l = ListOf(this);
    if (!l) return -1;
    const int count = l->topLevelItemCount();
    // The two neighbour flags answer from the position alone and ignore any state flags given with
    // them.
    if (nFlags & LVNI_ABOVE) return nItem > 0 && nItem < count ? nItem - 1 : -1;
    if (nFlags & LVNI_BELOW) return nItem >= 0 && nItem + 1 < count ? nItem + 1 : -1;
    const UINT want = static_cast<UINT>(nFlags) & (LVNI_SELECTED | LVNI_FOCUSED);
    // The search starts after nItem, so -1 begins at row 0 and passing back each result walks
    // through all matches.
    for (int i = std::max(0, nItem + 1); i < count; ++i) {
        UINT state = GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED);
        UINT have = 0;
        if (state & LVIS_SELECTED) have |= LVNI_SELECTED;
        if (state & LVIS_FOCUSED) have |= LVNI_FOCUSED;
        // A row must have every wanted state at once. With no state flags want is 0, every row
        // matches, and the call steps to the next row.
        if ((have & want) == want) return i;
    }
    return -1;
}

int CListCtrl::GetSelectedCount() const
{
    ListWidget* l = ListOf(this);
    return l ? static_cast<int>(l->selectedItems().size()) : 0;
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    const int i = GetNextItem(-1, LVNI_SELECTED);
    // A position is the row number plus one, so that row 0 becomes 1 and differs from the null
    // that means no more rows.
    return i < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(i) + 1);
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    if (!pos) return -1;
    const int i = static_cast<int>(reinterpret_cast<uintptr_t>(pos) - 1);
    // The next row is looked up before this one is returned. Row numbers shift when rows are
    // deleted, so a caller that deletes row i leaves pos one row too far.
    const int next = GetNextItem(i, LVNI_SELECTED);
    pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(next) + 1);
    return i;
}

int CListCtrl::GetSelectionMark() const
{
    ListWidget* l = ListOf(this);
    if (!l) return -1;
    const int mark = l->property(kMarkProperty).toInt();
    // SetSelectionMark stores any number unchecked, so a mark past the end is read as none here.
    return mark < l->topLevelItemCount() ? mark : -1;
}

int CListCtrl::SetSelectionMark(int iIndex)
{
    ListWidget* l = ListOf(this);
    if (!l) return -1;
    const int old = GetSelectionMark();
    l->setProperty(kMarkProperty, iIndex);
    return old;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL)
{
    QTreeWidgetItem* item = RowOf(this, nItem);
    if (!item) return FALSE;
    // Scrolls no further than needed; the second argument, which would allow a partly visible row,
    // is ignored.
    ListOf(this)->scrollToItem(item);
    return TRUE;
}

int CListCtrl::GetTopIndex() const
{
    ListWidget* l = ListOf(this);
    if (!l || l->topLevelItemCount() == 0) return 0;
    // One pixel in from the corner lies the first row in view; where no row is found the answer is
    // 0.
    QTreeWidgetItem* item = l->itemAt(QPoint(1, 1));
    return item ? l->indexOfTopLevelItem(item) : 0;
}

int CListCtrl::GetCountPerPage() const
{
    ListWidget* l = ListOf(this);
    if (!l) return 0;
    int rowHeight = l->topLevelItemCount() > 0 ? l->visualItemRect(l->topLevelItem(0)).height() : 0;
    // Without a row to measure, the height is estimated from the font. This also keeps the divisor
    // below above zero.
    if (rowHeight <= 0) rowHeight = l->fontMetrics().height() + 4;
    // The division counts whole rows: a viewport of 205 pixels with rows of 20 gives 10.
    return std::max(0, l->viewport()->height() / rowHeight);
}

BOOL CListCtrl::GetCheck(int nItem) const
{
    QTreeWidgetItem* item = RowOf(this, nItem);
    return item && item->checkState(0) == Qt::Checked;
}

BOOL CListCtrl::SetCheck(int nItem, BOOL fCheck)
{
    QTreeWidgetItem* item = RowOf(this, nItem);
    if (!item) return FALSE;
    item->setCheckState(0, fCheck ? Qt::Checked : Qt::Unchecked);
    return TRUE;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
{
    ListWidget* l = ListOf(this);
    if (!l || !pfnCompare) return FALSE;
    // Selection and current row are noted beforehand, because taking an item out of the tree loses
    // both.
    struct Row
    {
        QTreeWidgetItem* item;
        bool selected;
        bool current;
    };
    std::vector<Row> rows;
    QTreeWidgetItem* current = l->currentItem();
    for (int i = 0; i < l->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = l->topLevelItem(i);
        rows.push_back({item, item->isSelected(), item == current});
    }
    // Stable, so rows that compare equal keep their order, and sorting by one key and then another
    // leaves the first order within the second.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        // The callback gets the two rows' item data, not their row numbers, so the data set with
        // SetItemData must be enough to tell rows apart.
        return pfnCompare(static_cast<LPARAM>(a.item->data(0, kDataRole).toULongLong()),
                          static_cast<LPARAM>(b.item->data(0, kDataRole).toULongLong()),
                          static_cast<LPARAM>(dwData)) < 0;
    });
    // Keeps the parent from getting LVN_ITEMCHANGED for rows that are only taken out and put back.
    // It has to last until the states are restored.
    const QSignalBlocker block(l->selectionModel());
    while (l->topLevelItemCount() > 0) l->takeTopLevelItem(0);
    // Between the loop above and this one only the vector holds the items.
    for (const Row& r : rows) l->addTopLevelItem(r.item);
    for (const Row& r : rows) {
        r.item->setSelected(r.selected);
        // NoUpdate again, so that the selection just restored is not changed by moving the focus.
        if (r.current) l->selectionModel()->setCurrentIndex(l->indexFromItem(r.item), QItemSelectionModel::NoUpdate);
    }
    return TRUE;
}

int CListCtrl::HitTest(CPoint pt, int* pSubItem) const
{
    ListWidget* l = ListOf(this);
    if (pSubItem) *pSubItem = -1;
    if (!l) return -1;
    // The point counts from the control's corner, header included, as in the ptAction that Send
    // fills, so a handler can pass that point straight on.
    const QPoint p = l->viewport()->mapFrom(l, QPoint(pt.x, pt.y));
    int row = -1, col = -1;
    l->HitAt(p, row, col);
    // Beside the rows no column is reported, even where one lies above the point.
    if (pSubItem) *pSubItem = row >= 0 ? col : -1;
    return row;
}

namespace {

BOOL SetListRole(CListCtrl* pList, QPalette::ColorRole role, COLORREF cr)
{
    ListWidget* l = ListOf(pList);
    if (!l) return FALSE;
    // Works on a copy of the current palette, so setting the text colour keeps the background
    // colour and the reverse.
    QPalette pal = l->palette();
    pal.setColor(role, QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr)));
    l->setPalette(pal);
    l->setAutoFillBackground(true);
    return TRUE;
}

}  // namespace

BOOL CListCtrl::SetBkColor(COLORREF cr) { return SetListRole(this, QPalette::Base, cr); }

BOOL CListCtrl::SetTextColor(COLORREF cr) { return SetListRole(this, QPalette::Text, cr); }

BOOL CListCtrl::SetItemColor(int nItem, COLORREF crText)
{
    QTreeWidgetItem* item = RowOf(this, nItem);
    if (!item) return FALSE;
    for (int c = 0; c < ListOf(this)->columnCount(); ++c) {
        // Removing the stored colour lets the cell follow the list's own text colour again.
        if (crText == CLR_DEFAULT) item->setData(c, Qt::ForegroundRole, QVariant());
        else item->setForeground(c, QColor(GetRValue(crText), GetGValue(crText), GetBValue(crText)));
    }
    return TRUE;
}
