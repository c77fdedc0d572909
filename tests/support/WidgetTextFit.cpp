/*
 * Measures the finished geometry of a Qt window and reports texts that need more room than their
 * widget has, controls that overlap, stick out, crowd a text or sit on a group box's frame, and
 * list cells wider than their column. The window-wide checks take their widgets from Controls()
 * and, where positions matter, compare rectangles that RectIn() has mapped into the window's
 * coordinates. Sizes are read as they stand, so the layout must be done before a check runs. Each
 * check returns one UTF-8 line per finding and an empty vector when there is none. The last
 * function differs: it paints a tree into an image and returns a distance in pixels, or -1.
 */
#include "WidgetTextFit.h"

#include <algorithm>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTreeView>
#include <QImage>
#include <QWidget>

namespace testsupport {

namespace {

// The text as shown: "&" marks the access key and takes no room, "&&" is one "&".
QString Shown(QString text)
{
    // The doubled sign is parked as a control character first, since the next step removes every
    // "&": "A && &B" becomes "A \x01 &B", then "A \x01 B", then "A & B".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

std::string Line(const QString& text, int nNeed, int nHas)
{
    // The numbers go into the literal before it is joined to the text, so a "%1" inside the text
    // itself stays as it is.
    return (text + QStringLiteral(": needs %1, has %2").arg(nNeed).arg(nHas)).toStdString();
}

// The controls of the window: its descendants, without the parts a control is
// made of (an edit inside a drop-down list, the buttons of a spin box).
QList<QWidget*> Controls(const QWidget* pWindow)
{
    QList<QWidget*> out;
    for (QWidget* w : pWindow->findChildren<QWidget*>()) {
        // The walk goes from the parent up to the window, and any ancestor but a group box makes
        // the widget a part. A plain QWidget used as a container counts as such an ancestor too:
        // it is listed itself, but what lies in it is not.
        const QWidget* parent = w->parentWidget();
        bool bPart = false;
        for (const QWidget* p = parent; p && p != pWindow; p = p->parentWidget())
            if (!qobject_cast<const QGroupBox*>(p)) bPart = true;
        // isHidden() tells of the widget itself, not of its ancestors, so a control in a hidden
        // group box can still be listed.
        if (!bPart && !w->isHidden()) out.push_back(w);
    }
    return out;
}

// How wide a one-line label, check box or option button draws its text
// (with the indicator and its gap); -1 for other controls and empty texts.
int InkedWidth(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty() || !label->pixmap().isNull() || label->wordWrap()) return -1;
        // Counted from the widget's left edge, so only the left margin and left inset are added: a
        // text 60 wide with margin 2 and inset 1 gives 63.
        return QFontMetrics(label->font()).horizontalAdvance(Shown(label->text())) + label->margin() +
               (label->contentsRect().left() - label->rect().left());
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        auto* button = static_cast<const QAbstractButton*>(w);
        if (button->text().isEmpty()) return -1;
        QStyleOptionButton opt;
        opt.initFrom(button);
        const bool bCheck = qobject_cast<const QCheckBox*>(w) != nullptr;
        // Indicator and gap come from the widget's own style, with separate metrics for the two
        // kinds of button. An indicator of 13, a gap of 6 and a text of 80 give 99.
        const int nIndicator = button->style()->pixelMetric(
            bCheck ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, &opt, button);
        const int nGap = button->style()->pixelMetric(
            bCheck ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, &opt, button);
        return nIndicator + nGap + QFontMetrics(button->font()).horizontalAdvance(Shown(button->text()));
    }
    // Callers rely on the negative value: CrowdedTexts skips the control, and in TextsCutOff it
    // can't exceed a button's width.
    return -1;
}

QString NameOf(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    return QString::fromLatin1(w->metaObject()->className());
}

// mapTo() needs pWindow to be an ancestor of the widget, which holds for what Controls() returns.
QRect RectIn(const QWidget* pWindow, const QWidget* w)
{
    return QRect(w->mapTo(pWindow, QPoint(0, 0)), w->size());
}

}  // namespace

// Picks the measure by the control's type; types without a branch, such as group boxes and edits,
// are passed over.
std::vector<std::string> TextsCutOff(const QWidget* pWindow)
{
    std::vector<std::string> cut;
    for (QWidget* w : Controls(pWindow)) {
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || !label->pixmap().isNull()) continue;
            const QString text = Shown(label->text());
            const QFontMetrics fm(label->font());
            // contentsRect() leaves out the frame but not the label's own margin, so that is taken
            // off on each side here.
            const QRect rc = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                             -label->margin());
            // The measuring box is far higher than a label, so only the width decides where lines
            // break. A wrapped text 45 high in a room of 40 is reported; its width is not judged.
            if (label->wordWrap()) {
                // A text that wraps must have the lines it wraps into.
                const int nNeed = fm.boundingRect(QRect(0, 0, rc.width(), 100000), Qt::TextWordWrap, text).height();
                if (nNeed > rc.height()) cut.push_back(Line(text + QStringLiteral(" (lines)"), nNeed, rc.height()));
                continue;
            }
            const int nNeed = fm.horizontalAdvance(text);
            if (nNeed > rc.width()) cut.push_back(Line(text, nNeed, rc.width()));
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* button = static_cast<QAbstractButton*>(w);
            // The indicator, the gap after it and the text.
            const int nNeed = InkedWidth(button);
            if (nNeed > button->width()) cut.push_back(Line(Shown(button->text()), nNeed, button->width()));
        } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            if (push->text().isEmpty()) continue;
            const QString text = Shown(push->text());
            const int nNeed = QFontMetrics(push->font()).horizontalAdvance(text) + 4;
            if (nNeed > push->width()) cut.push_back(Line(text, nNeed, push->width()));
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            // Each row: as wide as its text beside the scroll bar, as high as its
            // glyphs reach (the CJK faces draw past the font's line height).
            const QFontMetrics fm(list->font());
            const int nWidth = list->viewport()->width();
            for (int i = 0; i < list->count(); ++i) {
                const QListWidgetItem* item = list->item(i);
                const int nNeed = fm.horizontalAdvance(item->text()) + 4;
                if (nNeed > nWidth) cut.push_back(Line(item->text(), nNeed, nWidth));
                const int nHigh = list->visualItemRect(item).height();
                const int nInk = std::max(fm.height(), fm.boundingRect(item->text()).height());
                // An item without a visible rectangle has height 0 and is not judged. For an empty
                // text the font's height still sets the least height.
                if (nHigh > 0 && nHigh < nInk)
                    cut.push_back(Line(item->text() + QStringLiteral(" (height)"), nInk, nHigh));
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // Each entry beside the arrow, inside the frame.
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            // initFrom() fills in only what widgets have in common, so this flag must be set
            // before the style is asked for the edit field.
            opt.editable = combo->isEditable();
            const QRect rcText =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
            // All entries are measured, not just the current one, so a choice that would be cut
            // once selected is found as well.
            for (int i = 0; i < combo->count(); ++i) {
                const int nNeed = QFontMetrics(combo->font()).horizontalAdvance(combo->itemText(i));
                if (nNeed > rcText.width()) cut.push_back(Line(combo->itemText(i), nNeed, rcText.width()));
            }
        }
    }
    return cut;
}

std::vector<std::string> OverlappingControls(const QWidget* pWindow)
{
    std::vector<std::string> overlaps;
    const QList<QWidget*> controls = Controls(pWindow);
    // Starting j after i compares each pair once. Group boxes are left out because their contents
    // lie inside them by design. Controls side by side pass: one at 10 with width 50 ends at pixel
    // 59, so a neighbour may start at 60.
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j) {
            const QWidget* a = controls[i];
            const QWidget* b = controls[j];
            if (qobject_cast<const QGroupBox*>(a) || qobject_cast<const QGroupBox*>(b)) continue;
            if (RectIn(pWindow, a).intersects(RectIn(pWindow, b)))
                overlaps.push_back((NameOf(a) + QStringLiteral(" / ") + NameOf(b)).toStdString());
        }
    return overlaps;
}

// A control flush with the edge still counts as inside: in a window 200 wide, one at 150 may be 50
// wide but not 51.
std::vector<std::string> ControlsOutside(const QWidget* pWindow)
{
    std::vector<std::string> outside;
    for (const QWidget* w : Controls(pWindow))
        if (!pWindow->rect().contains(RectIn(pWindow, w)))
            outside.push_back(NameOf(w).toStdString());
    return outside;
}

std::vector<std::string> CrowdedTexts(const QWidget* pWindow, int nMinGap)
{
    std::vector<std::string> crowded;
    const QList<QWidget*> controls = Controls(pWindow);
    for (const QWidget* a : controls) {
        const int nInked = InkedWidth(a);
        if (nInked < 0) continue;
        const QRect ra = RectIn(pWindow, a);
        // The first pixel after the text, taking it as left-aligned; the label's alignment may
        // move it below.
        int nTextRight = ra.left() + nInked;
        if (auto* label = qobject_cast<const QLabel*>(a)) {
            if (label->alignment() & Qt::AlignRight) nTextRight = ra.right() + 1;
            else if (label->alignment() & Qt::AlignHCenter) nTextRight = ra.center().x() + nInked / 2;
        }
        for (const QWidget* b : controls) {
            if (b == a || qobject_cast<const QGroupBox*>(b)) continue;
            const QRect rb = RectIn(pWindow, b);
            // Strict comparisons: two controls that share only one row of pixels are not on the
            // same line.
            const bool bSameLine = rb.top() < ra.bottom() && rb.bottom() > ra.top();
            if (!bSameLine || rb.left() <= ra.left()) continue;
            // Negative when the text reaches into the neighbour. A text from 10 with width 60 ends
            // at 70, so a control at 74 leaves a gap of 4.
            const int nGap = rb.left() - nTextRight;
            if (nGap < nMinGap)
                crowded.push_back((NameOf(a) + QStringLiteral(" -> ") + NameOf(b) + QStringLiteral(": gap %1").arg(nGap))
                                      .toStdString());
        }
    }
    return crowded;
}

std::vector<std::string> ControlsOnGroupFrames(const QWidget* pWindow)
{
    std::vector<std::string> on;
    const QList<QWidget*> controls = Controls(pWindow);
    for (const QWidget* g : controls) {
        auto* group = qobject_cast<const QGroupBox*>(g);
        if (!group) continue;
        const QRect rg = RectIn(pWindow, group);
        // Below the title and the frame's top line the group's inside begins.
        QStyleOptionGroupBox opt;
        opt.initFrom(group);
        opt.text = group->title();
        opt.lineWidth = 1;
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect frame = group->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, group);
        const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group);
        // The lower of the two limits wins. With the group at 100, its frame's top at 8 and its
        // title's bottom at 15, the contents begin at 100 + max(10, 16) = 116.
        const int nInside = rg.top() + std::max(frame.top() + 2, label.bottom() + 1);
        // Controls are matched by position, not by parent, so one that merely lies across the
        // group's top edge is found too.
        for (const QWidget* w : controls) {
            if (qobject_cast<const QGroupBox*>(w)) continue;
            const QRect rw = RectIn(pWindow, w);
            const bool bWithin = rw.left() < rg.right() && rw.right() > rg.left();
            // A box's indicator and text must clear the line; a field's own
            // frame may meet it.
            const int nSlack = qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) ? 0 : 1;
            // With contents from 116, a check box at 115 is reported, while an edit may start at
            // 115 but not at 114. The last condition passes over controls that end above the
            // group.
            if (bWithin && rw.top() < nInside - nSlack && rw.bottom() > rg.top())
                on.push_back((NameOf(w) + QStringLiteral(" on the frame of ") + group->title() +
                              QStringLiteral(": top %1, contents from %2").arg(rw.top()).arg(nInside))
                                 .toStdString());
        }
    }
    return on;
}

std::vector<std::string> ListCellsCutOff(const QTreeView* pList)
{
    std::vector<std::string> cut;
    const QAbstractItemModel* pModel = pList->model();
    if (!pModel) return cut;
    const QFontMetrics fm(pList->font());
    // A cell's text is drawn inside the focus frame's margin and one pixel
    // more on each side; a caption inside the header's margin.
    const int nCellMargin = 2 * (pList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pList) + 1);
    const QHeaderView* pHeader = pList->header();
    const int nHeaderMargin = 2 * pList->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, pHeader);
    for (int c = 0; c < pModel->columnCount(); ++c) {
        const int nHas = pList->columnWidth(c);
        if (pList->isColumnHidden(c)) continue;
        const QString caption = pModel->headerData(c, Qt::Horizontal).toString();
        const int nCaption = QFontMetrics(pHeader->font()).horizontalAdvance(caption) + nHeaderMargin;
        if (!pList->isHeaderHidden() && nCaption > nHas)
            cut.push_back(Line(caption + QStringLiteral(" (caption)"), nCaption, nHas));
        // rowCount() without a parent counts top-level rows only; child rows of a tree are not
        // measured.
        for (int r = 0; r < pModel->rowCount(); ++r) {
            const QString text = pModel->index(r, c).data(Qt::DisplayRole).toString();
            // With a focus margin of 2 the cell margin is 2 * (2 + 1) = 6, so a text 50 wide needs
            // a column of 56.
            const int nNeed = fm.horizontalAdvance(text) + nCellMargin;
            if (!text.isEmpty() && nNeed > nHas) cut.push_back(Line(text, nNeed, nHas));
        }
    }
    return cut;
}

// Returns how many pixel rows lie between the viewport's top and the first dark pixel in the first
// row's span, or -1 when there is no first row or no such pixel. A first hit at y 25 with the
// viewport at 22 gives 3.
int FirstRowGapBelowFrame(QTreeView* pTree)
{
    const QModelIndex first = pTree->model() ? pTree->model()->index(0, 0) : QModelIndex();
    if (!first.isValid()) return -1;
    // The picture covers the whole tree widget, while visualRect() answers in viewport
    // coordinates, hence the shift by the viewport's position below.
    const QImage shown = pTree->grab().toImage();
    // The first row's text: right of the branch mark, left of the row's end.
    const QRect rcRow = pTree->visualRect(first).translated(pTree->viewport()->pos());
    const int nFrame = pTree->viewport()->y();
    for (int y = nFrame; y < rcRow.bottom() && y < shown.height(); ++y)
        for (int x = rcRow.left() + 2; x < rcRow.right() && x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            // Dark and nearly grey counts as text; a strongly coloured pixel, such as pure blue,
            // does not.
            if (c.lightness() < 128 && c.saturation() < 80) return y - nFrame;
        }
    return -1;
}

}  // namespace testsupport
