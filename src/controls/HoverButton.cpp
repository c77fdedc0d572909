/*
 * Draws a button from four pictures and picks one at each paint from the enabled, pressed and
 * hover states. Create loads the pictures and places the button; after that the mouse events only
 * set flags, and paintEvent asks GetShownImage which picture they add up to.
 */
#include "controls/HoverButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "controls/Picture.h"
#include "platform/Gbk.h"

CHoverButton::CHoverButton(QWidget* pParent) : QAbstractButton(pParent) {}

CHoverButton::~CHoverButton() = default;

BOOL CHoverButton::Create(const CString& strCaption, int x, int y, QWidget* pParent, UINT nID, int nHover,
                          int nPressed, int nNormal, int nDisabled)
{
    // Same order as the IMAGE_ values, since the loop index becomes the picture index. Loading
    // comes first, so a failure leaves caption, parent and position untouched.
    const int ids[4] = {nHover, nPressed, nNormal, nDisabled};
    for (int i = 0; i < 4; ++i) {
        CDrawnPicture picture;
        if (!picture.Load(ids[i])) return FALSE;
        m_images[i] = picture.ToImage();
        if (m_images[i].isNull()) return FALSE;
    }
    m_nID = nID;
    m_bHasText = !strCaption.IsEmpty();
    setText(GbkToQString(strCaption));
    setParent(pParent);
    setGeometry(x, y, m_images[IMAGE_HOVER].width(), m_images[IMAGE_HOVER].height());
    // Needed because setParent hides a widget when it gives it a new parent.
    show();
    return TRUE;
}

int CHoverButton::GetShownImage() const
{
    // The order sets the rank: disabled wins over pressed, and pressed over hover.
    if (!isEnabled()) return IMAGE_DISABLED;
    if (m_bPressChanged) return IMAGE_PRESSED;
    if (m_bHover) return IMAGE_HOVER;
    return IMAGE_NORMAL;
}

void CHoverButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_images[GetShownImage()]);
    // The parent's font is taken once, at the first paint; a later change of it is not followed.
    if (!m_bFontTaken) {
        m_font = parentWidget() ? parentWidget()->font() : font();
        m_bFontTaken = TRUE;
    }
    const QColor cr(GetRValue(m_crText), GetGValue(m_crText), GetBValue(m_crText));
    if (m_bHasText) {
        painter.setFont(m_font);
        painter.setPen(cr);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
    if (m_bUnderline) {
        painter.setPen(cr);
        painter.drawLine(4, height() - 4, width() - 4, height() - 4);
    }
}

void CHoverButton::enterEvent(QEnterEvent* pEvent)
{
    if (!m_bHover) {
        m_bHover = TRUE;
        update();
    }
    QAbstractButton::enterEvent(pEvent);
}

void CHoverButton::leaveEvent(QEvent* pEvent)
{
    // Both flags fall together, so the pointer finds the normal picture's state when it comes
    // back.
    m_bHover = FALSE;
    m_bPressChanged = FALSE;
    update();
    QAbstractButton::leaveEvent(pEvent);
}

void CHoverButton::mousePressEvent(QMouseEvent* pEvent)
{
    // The pressed picture shows on the press and stays after the release
    // while the pointer is over the button.
    m_bPressChanged = TRUE;
    QAbstractButton::mousePressEvent(pEvent);
}

void CHoverButton::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // Set before the base call, which repaints and sends the clicked signal.
    m_bPressChanged = TRUE;
    QAbstractButton::mouseReleaseEvent(pEvent);
}
