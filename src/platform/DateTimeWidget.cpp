#include "platform/DateTimeWidget.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <algorithm>

#include "platform/CString.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"

namespace platform_detail {

DateTimeWidget::DateTimeWidget(const QDateTime& dt) : QDateTimeEdit(dt)
{
    lineEdit()->installEventFilter(this);
}

int DateTimeWidget::Highest(Part p)
{
    switch (p) {
    case Part::Year: return 9999;
    case Part::Month: return 12;
    case Part::Day: return 31;
    case Part::Hour: return 23;
    default: return 59;
    }
}

std::vector<DateTimeWidget::Piece> DateTimeWidget::ParseFormat(const QString& fmt)
{
    std::vector<Piece> out;
    auto literal = [&](const QString& s) {
        if (!out.empty() && out.back().part == Part::Literal) out.back().strText += s;
        else out.push_back({Part::Literal, 0, s});
    };
    for (int i = 0; i < fmt.size();) {
        const QChar c = fmt[i];
        if (c == u'\'') {
            const int end = static_cast<int>(fmt.indexOf(u'\'', i + 1));
            if (end == i + 1) literal(QStringLiteral("'"));
            else literal(fmt.mid(i + 1, end < 0 ? -1 : end - i - 1));
            i = end < 0 ? static_cast<int>(fmt.size()) : end + 1;
            continue;
        }
        int n = 1;
        while (i + n < fmt.size() && fmt[i + n] == c) ++n;
        Part part = Part::Literal;
        switch (c.unicode()) {
        case u'y': part = n == 4 ? Part::Year : Part::Literal; break;
        case u'M': part = n <= 2 ? Part::Month : Part::Literal; break;
        case u'd': part = n <= 2 ? Part::Day : Part::Literal; break;
        case u'H': part = n <= 2 ? Part::Hour : Part::Literal; break;
        case u'm': part = n <= 2 ? Part::Minute : Part::Literal; break;
        case u's': part = n <= 2 ? Part::Second : Part::Literal; break;
        default:
            if (c.isLetter()) return {};
            literal(fmt.mid(i, n));
            i += n;
            continue;
        }
        if (part == Part::Literal) return {};
        out.push_back({part, part == Part::Year ? 4 : (n == 2 ? 2 : 0), QString()});
        i += n;
    }
    return out;
}

void DateTimeWidget::SetShownFormat(const QString& fmt)
{
    setDisplayFormat(fmt);
    m_pieces = ParseFormat(displayFormat());
    m_sections.clear();
    for (int i = 0; i < static_cast<int>(m_pieces.size()); ++i)
        if (m_pieces[i].part != Part::Literal) m_sections.push_back(i);
    DropTyping();
}

void DateTimeWidget::DropTyping()
{
    m_values = ValuesOf(dateTime());
    m_strDigits.clear();
    m_bTyped = false;
    m_bAdvanced = false;
    m_nSection = std::clamp(m_nSection, 0, std::max(0, static_cast<int>(m_sections.size()) - 1));
    Render();
}

bool DateTimeWidget::Finish(bool bTell)
{
    if (!Owned()) return true;
    EndDigits();
    QDateTime dt;
    int nFault = 0;
    const Fault fault = m_bTyped ? Check(dt, nFault) : Fault::None;
    if (fault == Fault::None) {
        if (m_bTyped) Take(dt);
        Render();
        return true;
    }
    if (bTell) {
        m_nSection = nFault;
        setFocus(Qt::OtherFocusReason);
        Render();
        AfxMessageBox(FaultMessage(fault), MB_OK | MB_ICONEXCLAMATION);
    }
    Render();
    return false;
}

void DateTimeWidget::Take(const QDateTime& dt)
{
    m_bTyped = false;
    m_strDigits.clear();
    if (dt != dateTime()) setDateTime(dt);
    DropTyping();
}

// Tab leaves the date as a whole, as it does every other control; the
// sections are reached with the arrow keys and by typing. A typed date that
// is no date keeps the focus.
bool DateTimeWidget::focusNextPrevChild(bool next)
{
    if (!Finish(true)) return true;
    return QWidget::focusNextPrevChild(next);
}

void DateTimeWidget::keyPressEvent(QKeyEvent* e)
{
    if (!Owned() || isReadOnly()) {
        QDateTimeEdit::keyPressEvent(e);
        return;
    }
    // Copying stays the date edit's.
    if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::SelectAll)) {
        QDateTimeEdit::keyPressEvent(e);
        Render();
        return;
    }
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        e->ignore();
        return;
    }
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A whole date goes on to the dialog's Enter; any other stays.
        if (Finish(true)) e->ignore();
        else e->accept();
        return;
    case Qt::Key_Escape: e->ignore(); return;
    case Qt::Key_Left: Move(-1); break;
    case Qt::Key_Right: Move(1); break;
    case Qt::Key_Home: MoveTo(0); break;
    case Qt::Key_End: MoveTo(static_cast<int>(m_sections.size()) - 1); break;
    case Qt::Key_Up: stepBy(1); break;
    case Qt::Key_Down: stepBy(-1); break;
    case Qt::Key_PageUp: stepBy(10); break;
    case Qt::Key_PageDown: stepBy(-10); break;
    case Qt::Key_Backspace:
        // Takes back the last digit; with none typed here, the section before.
        if (m_strDigits.isEmpty()) Move(-1);
        else m_strDigits.chop(1);
        break;
    case Qt::Key_Delete: break;
    default:
        if (e->text().isEmpty()) {
            QDateTimeEdit::keyPressEvent(e);
            Render();
            return;
        }
        for (const QChar c : e->text()) TypeChar(c);
        break;
    }
    Render();
    e->accept();
}

void DateTimeWidget::inputMethodEvent(QInputMethodEvent* e)
{
    if (!Owned() || isReadOnly()) {
        QDateTimeEdit::inputMethodEvent(e);
        return;
    }
    for (const QChar c : e->commitString()) TypeChar(c);
    Render();
    e->accept();
}

// The section's number moves within what the other sections allow; a step
// that would leave the field's range is not taken, and one that makes a
// whole date makes it the field's at once.
void DateTimeWidget::stepBy(int steps)
{
    if (!Owned()) {
        QDateTimeEdit::stepBy(steps);
        return;
    }
    EndDigits();
    const Part part = PartOf(m_nSection);
    int hi = Highest(part);
    if (part == Part::Day) {
        const QDate month(ValueOf(m_values, Part::Year, date().year()), ValueOf(m_values, Part::Month, date().month()),
                          1);
        if (month.isValid()) hi = month.daysInMonth();
    }
    const std::vector<int> before = m_values;
    m_values[m_nSection] = std::clamp(m_values[m_nSection] + steps, Lowest(part), hi);
    QDateTime dt;
    int nFault = 0;
    switch (Check(dt, nFault)) {
    case Fault::None: Take(dt); return;
    case Fault::Range: m_values = before; break;
    case Fault::Invalid: m_bTyped = true; break;
    }
    Render();
}

// The line edit checks every text it is given, also one the control writes:
// a typed text that is no date yet must reach the screen as it is (the date
// edit's own check would make 31 April the 30th).
QValidator::State DateTimeWidget::validate(QString& input, int& pos) const
{
    if (Owned() && HasTyping()) return QValidator::Intermediate;
    return QDateTimeEdit::validate(input, pos);
}

void DateTimeWidget::fixup(QString& input) const
{
    if (!Owned() || !HasTyping()) QDateTimeEdit::fixup(input);
}

QAbstractSpinBox::StepEnabled DateTimeWidget::stepEnabled() const
{
    if (!Owned()) return QDateTimeEdit::stepEnabled();
    return isReadOnly() ? StepNone : (StepUpEnabled | StepDownEnabled);
}

void DateTimeWidget::focusInEvent(QFocusEvent* e)
{
    QDateTimeEdit::focusInEvent(e);
    if (!Owned()) return;
    const Qt::FocusReason reason = e->reason();
    if (!HasTyping() && reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason &&
        reason != Qt::PopupFocusReason) {
        m_values = ValuesOf(dateTime());
        m_bAdvanced = false;
        m_nSection = reason == Qt::BacktabFocusReason ? static_cast<int>(m_sections.size()) - 1 : 0;
    }
    Render();
}

// Leaving for another control takes a whole date quietly; what is no date
// stays shown as typed, for the dialog's OK to refuse. A box or a popup over
// the window keeps the typing as it is.
void DateTimeWidget::focusOutEvent(QFocusEvent* e)
{
    const Qt::FocusReason reason = e->reason();
    if (Owned() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) Finish(false);
    QDateTimeEdit::focusOutEvent(e);
    Render();
}

void DateTimeWidget::mousePressEvent(QMouseEvent* e)
{
    if (Owned() && e->button() == Qt::LeftButton) OpeningCalendar();
    QDateTimeEdit::mousePressEvent(e);
    Render();
}

void DateTimeWidget::contextMenuEvent(QContextMenuEvent* e)
{
    // Its menu would edit the text behind the sections' back.
    if (Owned()) e->accept();
    else QDateTimeEdit::contextMenuEvent(e);
}

bool DateTimeWidget::event(QEvent* e)
{
    const bool r = QDateTimeEdit::event(e);
    // The date edit writes its date's text on many occasions (focus, style,
    // showing): a typed text it does not know is shown again.
    if (Owned() && HasTyping() && lineEdit()->text() != Text()) Render();
    return r;
}

// A click in the text highlights the section under it, for typing.
bool DateTimeWidget::eventFilter(QObject* o, QEvent* e)
{
    if (o != lineEdit() || !Owned() || isReadOnly()) return QDateTimeEdit::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton) {
            EndDigits();
            m_bAdvanced = false;
            m_nSection = SectionAt(lineEdit()->cursorPositionAt(me->position().toPoint()));
            if (!hasFocus()) setFocus(Qt::MouseFocusReason);
            Render();
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::ContextMenu: return true;
    default: return QDateTimeEdit::eventFilter(o, e);
    }
}

// The calendar opens on the date typed, when it is whole; a day picked there
// is the date, whatever was typed before.
void DateTimeWidget::OpeningCalendar()
{
    if (!calendarPopup()) return;
    Finish(false);
    if (m_bCalendarHooked) return;
    m_bCalendarHooked = true;
    QCalendarWidget* calendar = calendarWidget();
    if (!calendar) return;
    connect(calendar, &QCalendarWidget::clicked, this, [this]() { DropTyping(); });
    connect(calendar, &QCalendarWidget::activated, this, [this]() { DropTyping(); });
}

bool DateTimeWidget::Shows(Part part) const
{
    return std::any_of(m_sections.begin(), m_sections.end(), [&](int i) { return m_pieces[i].part == part; });
}

int DateTimeWidget::SectionOf(Part part) const
{
    for (size_t n = 0; n < m_sections.size(); ++n)
        if (PartOf(static_cast<int>(n)) == part) return static_cast<int>(n);
    return -1;
}

std::vector<int> DateTimeWidget::ValuesOf(const QDateTime& dt) const
{
    std::vector<int> v;
    for (int i : m_sections) {
        switch (m_pieces[i].part) {
        case Part::Year: v.push_back(dt.date().year()); break;
        case Part::Month: v.push_back(dt.date().month()); break;
        case Part::Day: v.push_back(dt.date().day()); break;
        case Part::Hour: v.push_back(dt.time().hour()); break;
        case Part::Minute: v.push_back(dt.time().minute()); break;
        default: v.push_back(dt.time().second()); break;
        }
    }
    return v;
}

int DateTimeWidget::ValueOf(const std::vector<int>& values, Part part, int nDefault) const
{
    const int n = SectionOf(part);
    return n < 0 ? nDefault : values[n];
}

DateTimeWidget::Fault DateTimeWidget::Check(QDateTime& dt, int& nFault) const
{
    for (size_t n = 0; n < m_sections.size(); ++n) {
        const Part part = PartOf(static_cast<int>(n));
        if (m_values[n] < Lowest(part) || m_values[n] > Highest(part)) {
            nFault = static_cast<int>(n);
            return part == Part::Year ? Fault::Range : Fault::Invalid;
        }
    }
    const QDateTime now = dateTime();
    const QDate day(ValueOf(m_values, Part::Year, now.date().year()), ValueOf(m_values, Part::Month, now.date().month()),
                    ValueOf(m_values, Part::Day, now.date().day()));
    if (!day.isValid()) {
        nFault = std::max(0, SectionOf(Part::Day));
        return Fault::Invalid;
    }
    const QTime time(ValueOf(m_values, Part::Hour, now.time().hour()),
                     ValueOf(m_values, Part::Minute, now.time().minute()),
                     ValueOf(m_values, Part::Second, now.time().second()));
    dt = QDateTime(day, time);
    const QDateTime lo = minimumDateTime(), hi = maximumDateTime();
    // A date shown without its time is in range when its day is; the time
    // it keeps is bound to the range.
    const bool bDateOnly = !Shows(Part::Hour) && !Shows(Part::Minute) && !Shows(Part::Second);
    if (bDateOnly ? day < lo.date() || day > hi.date() : dt < lo || dt > hi) {
        nFault = 0;
        return Fault::Range;
    }
    dt = std::clamp(dt, lo, hi);
    return Fault::None;
}

CString DateTimeWidget::FaultMessage(Fault fault) const
{
    const bool bDate = Shows(Part::Year) || Shows(Part::Month) || Shows(Part::Day);
    if (fault == Fault::Invalid) return bDate ? "日期输入有错，请重新输入!" : "时间输入有错，请重新输入!";
    const QString text =
        QString::fromUtf16(bDate ? u"日期须在%1至%2之间，请重新输入!" : u"时间须在%1至%2之间，请重新输入!")
            .arg(TextOf(ValuesOf(minimumDateTime()), -1), TextOf(ValuesOf(maximumDateTime()), -1));
    return QStringToGbk(text);
}

QString DateTimeWidget::SectionText(int n, const std::vector<int>& values, int nTyping) const
{
    if (n == nTyping) return m_strDigits;
    return QStringLiteral("%1").arg(values[n], m_pieces[m_sections[n]].nWidth, 10, QLatin1Char('0'));
}

QString DateTimeWidget::TextOf(const std::vector<int>& values, int nTyping) const
{
    QString s;
    int n = 0;
    for (const Piece& p : m_pieces) s += p.part == Part::Literal ? p.strText : SectionText(n++, values, nTyping);
    return s;
}

std::pair<int, int> DateTimeWidget::Span(int nSection) const
{
    const int nTyping = m_strDigits.isEmpty() ? -1 : m_nSection;
    int pos = 0, n = 0;
    for (const Piece& p : m_pieces) {
        if (p.part == Part::Literal) {
            pos += static_cast<int>(p.strText.size());
            continue;
        }
        const int len = static_cast<int>(SectionText(n, m_values, nTyping).size());
        if (n++ == nSection) return {pos, len};
        pos += len;
    }
    return {pos, 0};
}

int DateTimeWidget::SectionAt(int pos) const
{
    // A click on the text between two sections belongs to the one before.
    for (int n = static_cast<int>(m_sections.size()) - 1; n > 0; --n)
        if (pos >= Span(n).first) return n;
    return 0;
}

void DateTimeWidget::Render()
{
    if (!Owned()) return;
    QLineEdit* edit = lineEdit();
    const QSignalBlocker block(edit);
    // Without typing, the field's own date: typing dropped shows it again.
    const QString text = HasTyping() ? Text() : TextOf(ValuesOf(dateTime()), -1);
    if (edit->text() != text) edit->setText(text);
    if (hasFocus()) {
        const auto [pos, len] = Span(m_nSection);
        if (len > 0) edit->setSelection(pos, len);
        else edit->setCursorPosition(pos);
    } else if (HasTyping()) {
        // The text written back while the calendar is open keeps no
        // highlight of its own.
        edit->deselect();
    }
}

// The digits typed into the section become its number.
void DateTimeWidget::EndDigits()
{
    if (m_strDigits.isEmpty()) return;
    m_values[m_nSection] = m_strDigits.toInt();
    m_strDigits.clear();
}

void DateTimeWidget::Move(int step)
{
    EndDigits();
    // The move the section made by itself when it was full is the one an
    // arrow key or a separator typed after it asks for.
    if (step > 0 && m_bAdvanced) {
        m_bAdvanced = false;
        return;
    }
    MoveTo(m_nSection + step);
}

void DateTimeWidget::MoveTo(int nSection)
{
    EndDigits();
    m_bAdvanced = false;
    m_nSection = std::clamp(nSection, 0, static_cast<int>(m_sections.size()) - 1);
}

void DateTimeWidget::TypeChar(QChar c)
{
    if (!c.isDigit() || c.digitValue() < 0) {
        // A separator goes on to the next section; other characters do nothing.
        if (QStringLiteral("-/.:, ").contains(c)) Move(1);
        return;
    }
    if (!HasTyping()) m_values = ValuesOf(dateTime());
    m_strDigits += QChar(u'0' + c.digitValue());
    m_bTyped = true;
    m_bAdvanced = false;
    const Part part = PartOf(m_nSection);
    // Full when no further digit could make a number of the section.
    if (m_strDigits.size() >= MaxDigits(part) || m_strDigits.toInt() * 10 > Highest(part)) {
        EndDigits();
        if (m_nSection + 1 < static_cast<int>(m_sections.size())) {
            ++m_nSection;
            m_bAdvanced = true;
        }
    }
}

}  // namespace platform_detail
