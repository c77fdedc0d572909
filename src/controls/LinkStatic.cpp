/*
 * Shows a text as a link and opens its target on a click. The text is measured in one place,
 * TextExtent, with the font from DrawingFont; both the fitting and the painting use that measure,
 * so the drawn line matches the room kept for it. A click goes from mouseReleaseEvent to OnClicked
 * and on to OpenLink, which checks the target before the desktop sees it and returns a code that
 * decides between the visited colour and an error message.
 */
#include "controls/LinkStatic.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/SystemPath.h"
#include "platform/Wnd.h"

namespace {

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A local page of the program: a relative path under the application
// folder, without a way out of it.
BOOL IsLocalPage(const CString& strTarget)
{
    // The colon test turns away drive letters and address schemes alike, and ".." is refused
    // anywhere, even inside a file name. The empty test must come first because the next line
    // reads the first character. "help\index.HTM" passes, "C:\index.htm" does not.
    if (strTarget.IsEmpty() || strTarget.Find(':') >= 0 || strTarget.Find("..") >= 0) return FALSE;
    if (strTarget[0] == '\\' || strTarget[0] == '/') return FALSE;
    CString strLower = strTarget;
    strLower.MakeLower();
    return strLower.Right(5) == ".html" || strLower.Right(4) == ".htm";
}

BOOL IsWebAddress(const CString& strTarget)
{
    CString strLower = strTarget.Left(8);
    strLower.MakeLower();
    return strLower.Left(7) == "http://" || strLower == "https://";
}

}  // namespace

CLinkStatic::CLinkStatic(QWidget* pParent) : QLabel(pParent)
{
    // An arrow of its own, since a widget without a cursor shows its parent's.
    setCursor(Qt::ArrowCursor);
}

CLinkStatic::~CLinkStatic() = default;

void CLinkStatic::Attach(const CString& strText, const CString& strUrl)
{
    // The members are filled before FitToText, which measures m_strText; the paint draws that
    // member too, not the label's own text.
    m_strText = strText.IsEmpty() ? strUrl : strText;
    m_strUrl = strUrl.IsEmpty() ? strText : strUrl;
    setText(GbkToQString(m_strText));
    FitToText();
    setToolTip(GbkToQString(m_strUrl));
}

void CLinkStatic::SetLinkUrl(const CString& strUrl)
{
    // The shown text stays as it is; only the target and its tooltip change.
    m_strUrl = strUrl;
    FitToText();
    setToolTip(GbkToQString(m_strUrl));
}

void CLinkStatic::SetUnderlineFlag(BOOL bUnderline)
{
    m_bUnderline = bUnderline;
}

void CLinkStatic::SetLinkColors(COLORREF crLink, COLORREF crVisited)
{
    m_crLink = crLink;
    m_crVisited = crVisited;
    update();
}

void CLinkStatic::SetVisitedFlag(BOOL bVisited)
{
    m_bVisited = bVisited;
    update();
}

void CLinkStatic::SetAutoFit(BOOL bAutoFit)
{
    // Turning the fitting off leaves the control at its present size; turning it on fits it at
    // once.
    m_bAutoFit = bAutoFit;
    FitToText();
}

QFont CLinkStatic::DrawingFont() const
{
    QFont f = font();
    f.setUnderline(m_bUnderline != FALSE);
    return f;
}

QSize CLinkStatic::TextExtent() const
{
    // The text's height with room for what hangs below the baseline: the
    // underline and descenders that reach past the font's own descent.
    const QFontMetrics fm(DrawingFont());
    const QString text = GbkToQString(m_strText);
    int nBelow = fm.descent();
    // The underline is placed by its unrounded position, up to a pixel below
    // the rounded one the metrics give.
    if (m_bUnderline) nBelow = std::max(nBelow, fm.underlinePos() + std::max(1, fm.lineWidth()) + 1);
    // The rectangle is relative to the baseline and its bottom is the last row used, so a bottom
    // of 3 means 4 rows and needs the 1 added.
    if (!text.isEmpty()) nBelow = std::max(nBelow, fm.tightBoundingRect(text).bottom() + 1);
    return QSize(fm.horizontalAdvance(text), fm.ascent() + nBelow);
}

void CLinkStatic::FitToText()
{
    if (!m_bAutoFit) return;
    const QSize text = TextExtent();
    QRect rc = geometry();
    if (alignment() & Qt::AlignVCenter) {
        // Half the difference goes above the text: a height of 30 with a text of 14 moves the top
        // down by 8. A text taller than the control gives a negative shift, and the control grows
        // both ways. Once fitted the difference is 0, so fitting again moves nothing.
        const int d = (rc.height() - text.height()) / 2;
        rc.setTop(rc.top() + d);
        rc.setHeight(text.height());
    } else {
        rc.setHeight(text.height());
    }
    if (alignment() & Qt::AlignHCenter) {
        const int d = (rc.width() - text.width()) / 2;
        rc.setLeft(rc.left() + d);
        rc.setWidth(text.width());
    } else if (alignment() & Qt::AlignRight) {
        // QRect's right edge is its last pixel, hence the 1. A control at 10 and 100 wide ends at
        // 109; for a text of 60 the left edge goes to 50 and the right one stays.
        rc.setLeft(rc.right() + 1 - text.width());
    } else {
        rc.setWidth(text.width());
    }
    setGeometry(rc);
}

void CLinkStatic::changeEvent(QEvent* pEvent)
{
    QLabel::changeEvent(pEvent);
    // A font given later (the dialog's) needs the room of its own.
    if (pEvent->type() == QEvent::FontChange && !m_strText.IsEmpty()) FitToText();
}

void CLinkStatic::paintEvent(QPaintEvent*)
{
    // Placed by the baseline, so the room below it that the fitting kept is
    // where the descenders and the underline go.
    QPainter painter(this);
    const QFont f = DrawingFont();
    painter.setFont(f);
    painter.setPen(ToQColor(m_bVisited ? m_crVisited : m_crLink));
    const QSize text = TextExtent();
    const Qt::Alignment align = alignment();
    // In a fitted control both offsets come out as 0; they matter when the control is larger than
    // its text.
    int x = 0, y = 0;
    if (align & Qt::AlignHCenter) x = (width() - text.width()) / 2;
    else if (align & Qt::AlignRight) x = width() - text.width();
    if (align & Qt::AlignVCenter) y = (height() - text.height()) / 2;
    else if (align & Qt::AlignBottom) y = height() - text.height();
    painter.drawText(QPoint(x, y + QFontMetrics(f).ascent()), GbkToQString(m_strText));
}

void CLinkStatic::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // Qt sends the release to the widget that was pressed even if the pointer has left it, so
    // letting go outside cancels the click.
    if (pEvent->button() == Qt::LeftButton && rect().contains(pEvent->position().toPoint())) OnClicked();
    QLabel::mouseReleaseEvent(pEvent);
}

void CLinkStatic::OnClicked()
{
    const intptr_t nResult = OpenLink(m_strUrl, SW_SHOWNORMAL);
    // ShellExecute reports success by a value above 32; OpenLink's own refusals use codes below
    // that. A failure also takes back an earlier visited mark.
    if (nResult > 32) {
        m_bVisited = TRUE;
        update();
        return;
    }
    m_bVisited = FALSE;
    QApplication::beep();
    ShowOpenError(static_cast<int>(nResult));
}

intptr_t CLinkStatic::OpenLink(const CString& strTarget, int nShowCmd, BOOL bFromDownload)
{
    // The three refusals borrow ShellExecute's error codes, so GetOpenErrorText has words for
    // them. Without bFromDownload the kind of target is not tested, so callers with downloaded
    // targets have to pass TRUE.
    if (strTarget.IsEmpty()) return 2;
    if (strTarget.GetLength() > LINK_MAX_TARGET) return 3;
    if (bFromDownload && !IsWebAddress(strTarget) && !IsLocalPage(strTarget)) return 5;
    CString strOpen = strTarget;
    if (IsWebAddress(strOpen)) {
        // The scheme in lower case, as the desktop's handler knows it.
        const int nColon = strOpen.Find(':');
        CString strScheme = strOpen.Left(nColon);
        strScheme.MakeLower();
        strOpen = strScheme + strOpen.Mid(nColon);
    }
    return ShellExecute(nullptr, "open", strOpen, nullptr, nullptr, nShowCmd);
}

CString CLinkStatic::GetOpenErrorText(int nCode)
{
    CString strText;
    switch (nCode) {
    case 0: strText = "The operating system is out\nof memory or resources."; break;
    case 2: strText = "The specified file was not found."; break;
    case 3: strText = "The specified path was not found."; break;
    case 5: strText = "The operating system denied\naccess to the specified file."; break;
    case 8: strText = "There was not enough memory to complete the operation."; break;
    case 11: strText = "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."; break;
    case 26: strText = "A sharing violation occurred. "; break;
    case 27: strText = "The filename association is\nincomplete or invalid."; break;
    case 28: strText = "The DDE transaction could not\nbe completed because the request timed out."; break;
    case 29: strText = "The DDE transaction failed."; break;
    case 30:
        strText = "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.";
        break;
    case 31: strText = "There is no application associated\nwith the given filename extension."; break;
    case 32: strText = "The specified dynamic-link library was not found."; break;
    // A code outside the list is shown by its number.
    default: strText.Format("Unknown Error (%d) occurred.", nCode); break;
    }
    return "Unable to open hyperlink:\n\n" + strText;
}

void CLinkStatic::ShowOpenError(int nCode)
{
    AfxMessageBox(GetOpenErrorText(nCode), MB_ICONEXCLAMATION);
}
