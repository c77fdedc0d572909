// The date picker's calls over its widget (DateTimeWidget), which takes the
// typed digits itself.
#include "platform/ControlsBasic.h"

#include "platform/DateTime.h"
#include "platform/DateTimeWidget.h"
#include "platform/WndPrivate.h"

using namespace platform_detail;

namespace {

// Null when there is no widget or it is of another class; callers then fall back on plain
// QDateTimeEdit behaviour or skip the typing step.
DateTimeWidget* WidgetOf(HWND h)
{
    return dynamic_cast<DateTimeWidget*>(h);
}

}  // namespace

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* edit = new DateTimeWidget(QDateTime::currentDateTime());
    const DWORD kind = dwStyle & 0xC;
    // DTS_TIMEFORMAT has several bits, one of them shared with DTS_UPDOWN, so the whole mask is
    // compared; otherwise a date picker with arrows would show a time.
    if ((dwStyle & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) edit->SetShownFormat(QStringLiteral("HH:mm:ss"));
    else if (kind == DTS_LONGDATEFORMAT) edit->SetShownFormat(QStringLiteral("yyyy'年'M'月'd'日'"));
    else edit->SetShownFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup((dwStyle & DTS_UPDOWN) == 0 && (dwStyle & DTS_TIMEFORMAT) != DTS_TIMEFORMAT);
    // Keeps the picker's times above zero, as SetTime requires, in any time zone: at UTC+8 this
    // midnight is 57600 seconds.
    edit->setMinimumDateTime(QDateTime(QDate(1970, 1, 2), QTime(0, 0)));
    if (!AttachControl(edit, dwStyle, rect, pParentWnd, nID)) return FALSE;
    QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, [edit]() {
        edit->DropTyping();
        // The CWnd is looked up when the signal arrives, not captured at creation, so the
        // notification goes through whichever object stands for the widget then.
        if (CWnd* self = CWnd::FromHandlePermanent(edit)) {
            NMHDR hdr{self, static_cast<UINT_PTR>(self->GetDlgCtrlID()), DTN_DATETIMECHANGE};
            self->NotifyParent(&hdr);
        }
    });
    return TRUE;
}

// Without a widget timeDest stays untouched. DDX_DateTimeCtrl calls TakeTypedDate first, so that a
// date still being typed is settled before this reads the value.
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
    // A default CTime (0) or a failed conversion (-1) is refused, and the picker keeps its value.
    if (!edit || timeNew.GetTime() <= 0) return FALSE;
    const QDateTime dt(QDate(timeNew.GetYear(), timeNew.GetMonth(), timeNew.GetDay()),
                       QTime(timeNew.GetHour(), timeNew.GetMinute(), timeNew.GetSecond()));
    if (!dt.isValid() || dt < edit->minimumDateTime() || dt > edit->maximumDateTime()) return FALSE;
    edit->setDateTime(dt);
    // Setting the value already held emits no dateTimeChanged, so the handler connected in Create
    // would not do this.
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
    // A null bound leaves that side alone. Qt moves a value outside the new range into it, which
    // notifies the parent like any change.
    if (pMinRange) edit->setMinimumDateTime(toQt(*pMinRange));
    if (pMaxRange) edit->setMaximumDateTime(toQt(*pMaxRange));
    if (DateTimeWidget* w = WidgetOf(m_hWnd); w && !w->HasTyping()) w->DropTyping();
    return TRUE;
}

BOOL CDateTimeCtrl::HasTypedDate() const
{
    const DateTimeWidget* w = WidgetOf(m_hWnd);
    return w && w->HasTyping();
}

BOOL CDateTimeCtrl::TakeTypedDate()
{
    DateTimeWidget* w = WidgetOf(m_hWnd);
    // TRUE when there is nothing to finish, so the exchange goes on; FALSE makes DDX_DateTimeCtrl
    // fail and the dialog stay open.
    return !w || w->Finish(true);
}
