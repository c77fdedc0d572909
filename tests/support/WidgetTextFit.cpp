#include "WidgetTextFit.h"

#include <algorithm>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace testsupport {

namespace {

// The text as shown: "&" marks the access key and takes no room, "&&" is one "&".
QString Shown(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

std::string Line(const QString& text, int nNeed, int nHas)
{
    return (text + QStringLiteral(": needs %1, has %2").arg(nNeed).arg(nHas)).toStdString();
}

// The controls of the window: its descendants, without the parts a control is
// made of (an edit inside a drop-down list, the buttons of a spin box).
QList<QWidget*> Controls(const QWidget* pWindow)
{
    QList<QWidget*> out;
    for (QWidget* w : pWindow->findChildren<QWidget*>()) {
        const QWidget* parent = w->parentWidget();
        bool bPart = false;
        for (const QWidget* p = parent; p && p != pWindow; p = p->parentWidget())
            if (!qobject_cast<const QGroupBox*>(p)) bPart = true;
        if (!bPart && !w->isHidden()) out.push_back(w);
    }
    return out;
}

}  // namespace

std::vector<std::string> TextsCutOff(const QWidget* pWindow)
{
    std::vector<std::string> cut;
    for (QWidget* w : Controls(pWindow)) {
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || !label->pixmap().isNull()) continue;
            const QString text = Shown(label->text());
            const QFontMetrics fm(label->font());
            const QRect rc = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                             -label->margin());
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
            if (button->text().isEmpty()) continue;
            // The indicator, the gap after it and the text.
            QStyleOptionButton opt;
            opt.initFrom(button);
            const bool bCheck = qobject_cast<QCheckBox*>(w) != nullptr;
            const int nIndicator = button->style()->pixelMetric(
                bCheck ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, &opt, button);
            const int nGap = button->style()->pixelMetric(
                bCheck ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, &opt, button);
            const QString text = Shown(button->text());
            const int nNeed = nIndicator + nGap + QFontMetrics(button->font()).horizontalAdvance(text);
            if (nNeed > button->width()) cut.push_back(Line(text, nNeed, button->width()));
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
                if (nHigh > 0 && nHigh < nInk)
                    cut.push_back(Line(item->text() + QStringLiteral(" (height)"), nInk, nHigh));
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // Each entry beside the arrow, inside the frame.
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            opt.editable = combo->isEditable();
            const QRect rcText =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
            for (int i = 0; i < combo->count(); ++i) {
                const int nNeed = QFontMetrics(combo->font()).horizontalAdvance(combo->itemText(i));
                if (nNeed > rcText.width()) cut.push_back(Line(combo->itemText(i), nNeed, rcText.width()));
            }
        }
    }
    return cut;
}

namespace {

QString ControlName(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    return QString::fromLatin1(w->metaObject()->className());
}

QRect RectIn(const QWidget* pWindow, const QWidget* w)
{
    return QRect(w->mapTo(pWindow, QPoint(0, 0)), w->size());
}

}  // namespace

std::vector<std::string> OverlappingControls(const QWidget* pWindow)
{
    std::vector<std::string> overlaps;
    const QList<QWidget*> controls = Controls(pWindow);
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j) {
            const QWidget* a = controls[i];
            const QWidget* b = controls[j];
            if (qobject_cast<const QGroupBox*>(a) || qobject_cast<const QGroupBox*>(b)) continue;
            if (RectIn(pWindow, a).intersects(RectIn(pWindow, b)))
                overlaps.push_back((ControlName(a) + QStringLiteral(" / ") + ControlName(b)).toStdString());
        }
    return overlaps;
}

std::vector<std::string> ControlsOutside(const QWidget* pWindow)
{
    std::vector<std::string> outside;
    for (const QWidget* w : Controls(pWindow))
        if (!pWindow->rect().contains(RectIn(pWindow, w)))
            outside.push_back(ControlName(w).toStdString());
    return outside;
}

}  // namespace testsupport
