// The date picker. Typed digits are the control's own business: they go
// into the section that is highlighted, show as they are typed, and the
// date they make is taken only once it is whole - when the user presses
// Enter, Tab or leaves the field - so no half-typed year, no 31 April and no
// day past the range is ever read back as another date.
#include "platform/ControlsBasic.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/WndPrivate.h"

using namespace platform_detail;

namespace {

enum class Part { Literal, Year, Month, Day, Hour, Minute, Second };

// One piece of the shown format: a number or the text between numbers.
struct Piece
{
    Part part = Part::Literal;
    int nWidth = 0;  // digits shown at least (zero-padded); 0 for none
    QString strText;  // a literal's text
};

int MaxDigits(Part p)
{
    return p == Part::Year ? 4 : 2;
}

int Lowest(Part p)
{
    return p == Part::Year || p == Part::Month || p == Part::Day ? 1 : 0;
}

int Highest(Part p)
{
    switch (p) {
    case Part::Year: return 9999;
    case Part::Month: return 12;
    case Part::Day: return 31;
    case Part::Hour: return 23;
    default: return 59;
    }
}

// The pieces of a display format in Qt's letters; empty for a format with
// a piece other than a number (a month name, a two-digit year, AM/PM),
// which keeps the date edit's own typing.
std::vector<Piece> ParseFormat(const QString& fmt)
{
    std::vector<Piece> out;
    auto literal = [&](const QString& s) {
        if (!out.empty() && out.back().part == Part::Literal) out.back().strText += s;
        else out.push_back({Part::Literal, 0, s});
    };
    for (int i = 0; i < fmt.size();) {
        const QChar c = fmt[i];
        if (c == u'\'') {
            const int end = fmt.indexOf(u'\'', i + 1);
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

class DateTimeWidget : public QDateTimeEdit
{
public:
    explicit DateTimeWidget(const QDateTime& dt) : QDateTimeEdit(dt) { lineEdit()->installEventFilter(this); }

    void SetShownFormat(const QString& fmt)
    {
        setDisplayFormat(fmt);
        m_pieces = ParseFormat(displayFormat());
        m_sections.clear();
        for (int i = 0; i < static_cast<int>(m_pieces.size()); ++i)
            if (m_pieces[i].part != Part::Literal) m_sections.push_back(i);
        DropTyping();
    }

    // What was typed and not yet taken is forgotten: the field shows its date.
    void DropTyping()
    {
        m_values = ValuesOf(dateTime());
        m_strDigits.clear();
        m_bTyped = false;
        m_bAdvanced = false;
        m_nSection = std::clamp(m_nSection, 0, std::max(0, static_cast<int>(m_sections.size()) - 1));
        Render();
    }

    // The typed date taken as the field's date when it is whole; otherwise,
    // with bTell, the user is told and the section at fault is highlighted.
    bool Finish(bool bTell)
    {
        if (!Owned()) return true;
        EndDigits();
        if (!m_bTyped) {
            Render();
            return true;
        }
        QDateTime dt;
        int nFault = 0;
        const Fault fault = Check(dt, nFault);
        if (fault == Fault::None) {
            m_bTyped = false;
            if (dt != dateTime()) setDateTime(dt);
            DropTyping();
            return true;
        }
        Render();
        if (bTell) {
            m_nSection = nFault;
            setFocus(Qt::OtherFocusReason);
            Render();
            AfxMessageBox(fault == Fault::Range ? RangeMessage() : CString(InvalidMessage()),
                          MB_OK | MB_ICONEXCLAMATION);
            Render();
        }
        return false;
    }

    // Whether the field shows something typed and not yet taken.
    bool HasTyping() const { return m_bTyped || !m_strDigits.isEmpty(); }

protected:
    // Tab leaves the date as a whole, as it does every other control; the
    // sections are reached with the arrow keys and by typing. A typed date
    // that is no date keeps the focus.
    bool focusNextPrevChild(bool next) override
    {
        if (!Finish(true)) return true;
        return QWidget::focusNextPrevChild(next);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        if (!Owned() || isReadOnly()) {
            QDateTimeEdit::keyPressEvent(e);
            return;
        }
        const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        const int key = e->key();
        // Copying stays the date edit's.
        if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::SelectAll)) {
            QDateTimeEdit::keyPressEvent(e);
            Render();
            return;
        }
        if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            e->ignore();
            return;
        }
        switch (key) {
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

    void inputMethodEvent(QInputMethodEvent* e) override
    {
        if (!Owned() || isReadOnly()) {
            QDateTimeEdit::inputMethodEvent(e);
            return;
        }
        for (const QChar c : e->commitString()) TypeChar(c);
        Render();
        e->accept();
    }

    void stepBy(int steps) override
    {
        if (!Owned()) {
            QDateTimeEdit::stepBy(steps);
            return;
        }
        EndDigits();
        if (m_sections.empty()) return;
        // The section's number moves within what the other sections allow; a
        // step that would leave the field's range is not taken.
        const Part part = PartOf(m_nSection);
        std::vector<int> values = m_values;
        int hi = Highest(part);
        if (part == Part::Day) {
            const QDate month(ValueOf(values, Part::Year, dateTime().date().year()),
                              ValueOf(values, Part::Month, dateTime().date().month()), 1);
            if (month.isValid()) hi = month.daysInMonth();
        }
        values[m_nSection] = std::clamp(values[m_nSection] + steps, Lowest(part), hi);
        const std::vector<int> before = m_values;
        m_values = values;
        QDateTime dt;
        int nFault = 0;
        const Fault fault = Check(dt, nFault);
        if (fault == Fault::Range) {
            m_values = before;
        } else if (fault == Fault::None) {
            m_bTyped = false;
            if (dt != dateTime()) setDateTime(dt);
            DropTyping();
            return;
        } else {
            m_bTyped = true;
        }
        Render();
    }

    // The line edit checks every text it is given, also one the control
    // writes: a typed text that is no date yet must reach the screen as it
    // is (the date edit's own check would make 31 April the 30th).
    QValidator::State validate(QString& input, int& pos) const override
    {
        if (Owned() && HasTyping()) return QValidator::Intermediate;
        return QDateTimeEdit::validate(input, pos);
    }

    void fixup(QString& input) const override
    {
        if (!Owned() || !HasTyping()) QDateTimeEdit::fixup(input);
    }

    StepEnabled stepEnabled() const override
    {
        if (!Owned()) return QDateTimeEdit::stepEnabled();
        return isReadOnly() ? StepNone : (StepUpEnabled | StepDownEnabled);
    }

    void focusInEvent(QFocusEvent* e) override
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

    void focusOutEvent(QFocusEvent* e) override
    {
        // Leaving for another control takes a whole date quietly; what is no
        // date stays shown as typed, for the dialog's OK to refuse. A box or
        // a popup over the window keeps the typing as it is.
        const Qt::FocusReason reason = e->reason();
        if (Owned() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) Finish(false);
        QDateTimeEdit::focusOutEvent(e);
        Render();
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (Owned() && e->button() == Qt::LeftButton) OpeningCalendar();
        QDateTimeEdit::mousePressEvent(e);
        Render();
    }

    void contextMenuEvent(QContextMenuEvent* e) override
    {
        // Its menu would edit the text behind the sections' back.
        if (Owned()) e->accept();
        else QDateTimeEdit::contextMenuEvent(e);
    }

    bool event(QEvent* e) override
    {
        const bool r = QDateTimeEdit::event(e);
        // The date edit writes its date's text on many occasions (focus,
        // style, showing): a typed text it does not know is shown again.
        if (Owned() && HasTyping() && lineEdit()->text() != Text()) Render();
        return r;
    }

    // A click in the text highlights the section under it, for typing.
    bool eventFilter(QObject* o, QEvent* e) override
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

private:
    enum class Fault { None, Invalid, Range };

    // The calendar opens on the date typed, when it is whole; a day picked
    // there is the date, whatever was typed before.
    void OpeningCalendar()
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

    bool Owned() const { return !m_sections.empty(); }

    Part PartOf(int nSection) const { return m_pieces[m_sections[nSection]].part; }

    std::vector<int> ValuesOf(const QDateTime& dt) const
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

    int ValueOf(const std::vector<int>& values, Part part, int nDefault) const
    {
        for (size_t i = 0; i < m_sections.size(); ++i)
            if (m_pieces[m_sections[i]].part == part) return values[i];
        return nDefault;
    }

    int SectionOf(Part part) const
    {
        for (size_t i = 0; i < m_sections.size(); ++i)
            if (m_pieces[m_sections[i]].part == part) return static_cast<int>(i);
        return 0;
    }

    bool HasDate() const
    {
        for (int i : m_sections)
            if (m_pieces[i].part == Part::Year || m_pieces[i].part == Part::Month || m_pieces[i].part == Part::Day)
                return true;
        return false;
    }

    // The date the sections make, and what keeps them from being one.
    Fault Check(QDateTime& dt, int& nFault) const
    {
        for (size_t i = 0; i < m_sections.size(); ++i) {
            const Part part = PartOf(static_cast<int>(i));
            if (m_values[i] < Lowest(part) || m_values[i] > Highest(part)) {
                nFault = static_cast<int>(i);
                return part == Part::Year ? Fault::Range : Fault::Invalid;
            }
        }
        const QDateTime now = dateTime();
        const QDate date(ValueOf(m_values, Part::Year, now.date().year()),
                         ValueOf(m_values, Part::Month, now.date().month()),
                         ValueOf(m_values, Part::Day, now.date().day()));
        if (!date.isValid()) {
            nFault = SectionOf(Part::Day);
            return Fault::Invalid;
        }
        const QTime time(ValueOf(m_values, Part::Hour, now.time().hour()),
                         ValueOf(m_values, Part::Minute, now.time().minute()),
                         ValueOf(m_values, Part::Second, now.time().second()));
        dt = QDateTime(date, time);
        const QDateTime lo = minimumDateTime(), hi = maximumDateTime();
        const bool bDateOnly = !ValueOfPartShown(Part::Hour) && !ValueOfPartShown(Part::Minute) &&
                               !ValueOfPartShown(Part::Second);
        // A date shown without its time is in range when its day is; the
        // time it keeps is bound to the range.
        if (bDateOnly ? date < lo.date() || date > hi.date() : dt < lo || dt > hi) {
            nFault = 0;
            return Fault::Range;
        }
        dt = std::clamp(dt, lo, hi);
        return Fault::None;
    }

    bool ValueOfPartShown(Part part) const
    {
        for (int i : m_sections)
            if (m_pieces[i].part == part) return true;
        return false;
    }

    const char* InvalidMessage() const
    {
        return HasDate() ? "日期输入有错，请重新输入!" : "时间输入有错，请重新输入!";
    }

    CString RangeMessage() const
    {
        const QString text =
            QString::fromUtf16(HasDate() ? u"日期须在%1至%2之间，请重新输入!" : u"时间须在%1至%2之间，请重新输入!")
                .arg(TextOf(ValuesOf(minimumDateTime()), -1), TextOf(ValuesOf(maximumDateTime()), -1));
        return QStringToGbk(text);
    }

    // The text of the sections' values; the digits typed show in place of
    // the section nTyping's value.
    QString TextOf(const std::vector<int>& values, int nTyping) const
    {
        QString s;
        int n = 0;
        for (const Piece& p : m_pieces) {
            if (p.part == Part::Literal) {
                s += p.strText;
                continue;
            }
            if (n == nTyping) s += m_strDigits;
            else s += QStringLiteral("%1").arg(values[n], p.nWidth, 10, QLatin1Char('0'));
            ++n;
        }
        return s;
    }

    QString Text() const { return TextOf(m_values, m_strDigits.isEmpty() ? -1 : m_nSection); }

    // Where section n lies in the text shown: its first character and length.
    std::pair<int, int> Span(int nSection) const
    {
        int pos = 0, n = 0;
        for (const Piece& p : m_pieces) {
            int len = 0;
            if (p.part == Part::Literal) {
                len = static_cast<int>(p.strText.size());
            } else {
                if (n == m_nSection && !m_strDigits.isEmpty()) len = static_cast<int>(m_strDigits.size());
                else len = static_cast<int>(QStringLiteral("%1").arg(m_values[n], p.nWidth, 10, QLatin1Char('0')).size());
                if (n == nSection) return {pos, len};
                ++n;
            }
            pos += len;
        }
        return {pos, 0};
    }

    int SectionAt(int pos) const
    {
        // A click on the text between two sections belongs to the one before.
        for (int n = static_cast<int>(m_sections.size()) - 1; n > 0; --n)
            if (pos >= Span(n).first) return n;
        return 0;
    }

    void Render()
    {
        if (!Owned()) return;
        QLineEdit* edit = lineEdit();
        const QSignalBlocker block(edit);
        const QString text = HasTyping() ? Text() : edit->text();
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
    void EndDigits()
    {
        if (m_strDigits.isEmpty()) return;
        m_values[m_nSection] = m_strDigits.toInt();
        m_strDigits.clear();
    }

    void Move(int step)
    {
        EndDigits();
        // The move the section made by itself when it was full is the one
        // an arrow key or a separator typed after it asks for.
        if (step > 0 && m_bAdvanced) {
            m_bAdvanced = false;
            return;
        }
        MoveTo(m_nSection + step);
    }

    void MoveTo(int nSection)
    {
        EndDigits();
        m_bAdvanced = false;
        m_nSection = std::clamp(nSection, 0, static_cast<int>(m_sections.size()) - 1);
    }

    void TypeChar(QChar c)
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

    std::vector<Piece> m_pieces;
    std::vector<int> m_sections;  // the pieces that are numbers, in order
    std::vector<int> m_values;    // each section's number as shown
    int m_nSection = 0;           // the section highlighted, which takes the digits
    QString m_strDigits;          // digits typed into it so far
    bool m_bTyped = false;        // something typed that is not yet the field's date
    bool m_bAdvanced = false;     // the section was reached by the one before filling up
    bool m_bCalendarHooked = false;
};

DateTimeWidget* WidgetOf(HWND h)
{
    return dynamic_cast<DateTimeWidget*>(h);
}

}  // namespace

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* edit = new DateTimeWidget(QDateTime::currentDateTime());
    const DWORD kind = dwStyle & 0xC;
    if ((dwStyle & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) edit->SetShownFormat(QStringLiteral("HH:mm:ss"));
    else if (kind == DTS_LONGDATEFORMAT) edit->SetShownFormat(QStringLiteral("yyyy'年'M'月'd'日'"));
    else edit->SetShownFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup((dwStyle & DTS_UPDOWN) == 0 && (dwStyle & DTS_TIMEFORMAT) != DTS_TIMEFORMAT);
    edit->setMinimumDateTime(QDateTime(QDate(1970, 1, 2), QTime(0, 0)));
    if (!AttachControl(edit, dwStyle, rect, pParentWnd, nID)) return FALSE;
    QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, [edit]() {
        edit->DropTyping();
        if (CWnd* self = CWnd::FromHandlePermanent(edit)) {
            NMHDR hdr{self, static_cast<UINT_PTR>(self->GetDlgCtrlID()), DTN_DATETIMECHANGE};
            self->NotifyParent(&hdr);
        }
    });
    return TRUE;
}

DWORD CDateTimeCtrl::GetTime(CTime& timeDest) const
{
    auto* edit = qobject_cast<QDateTimeEdit*>(m_hWnd);
    if (!edit) return GDT_ERROR;
    const QDateTime dt = edit->dateTime();
    const QDate d = dt.date();
    const QTime t = dt.time();
    timeDest = CTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    return GDT_VALID;
}

BOOL CDateTimeCtrl::SetTime(const CTime& timeNew)
{
    auto* edit = qobject_cast<QDateTimeEdit*>(m_hWnd);
    if (!edit || timeNew.GetTime() <= 0) return FALSE;
    const QDateTime dt(QDate(timeNew.GetYear(), timeNew.GetMonth(), timeNew.GetDay()),
                       QTime(timeNew.GetHour(), timeNew.GetMinute(), timeNew.GetSecond()));
    if (!dt.isValid() || dt < edit->minimumDateTime() || dt > edit->maximumDateTime()) return FALSE;
    edit->setDateTime(dt);
    if (DateTimeWidget* w = WidgetOf(m_hWnd)) w->DropTyping();
    return TRUE;
}

BOOL CDateTimeCtrl::SetTime(const CTime* pTimeNew)
{
    // No time: the picker shows today.
    return pTimeNew ? SetTime(*pTimeNew) : SetTime(CTime::GetCurrentTime());
}

BOOL CDateTimeCtrl::SetFormat(LPCTSTR pstrFormat)
{
    auto* edit = qobject_cast<QDateTimeEdit*>(m_hWnd);
    if (!edit || !pstrFormat) return FALSE;
    if (DateTimeWidget* w = WidgetOf(m_hWnd)) w->SetShownFormat(Q(pstrFormat));
    else edit->setDisplayFormat(Q(pstrFormat));
    return TRUE;
}

BOOL CDateTimeCtrl::SetRange(const CTime* pMinRange, const CTime* pMaxRange)
{
    auto* edit = qobject_cast<QDateTimeEdit*>(m_hWnd);
    if (!edit) return FALSE;
    auto toQt = [](const CTime& t) {
        return QDateTime(QDate(t.GetYear(), t.GetMonth(), t.GetDay()), QTime(t.GetHour(), t.GetMinute(), t.GetSecond()));
    };
    if (pMinRange) edit->setMinimumDateTime(toQt(*pMinRange));
    if (pMaxRange) edit->setMaximumDateTime(toQt(*pMaxRange));
    if (DateTimeWidget* w = WidgetOf(m_hWnd); w && !w->HasTyping()) w->DropTyping();
    return TRUE;
}

BOOL CDateTimeCtrl::TakeTypedDate()
{
    DateTimeWidget* w = WidgetOf(m_hWnd);
    return !w || w->Finish(true);
}
