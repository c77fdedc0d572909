// A push button drawn entirely from four pictures (hover, pressed, normal,
// disabled), showing the hover picture while the pointer is over it, with an
// optional caption and underline.
#pragma once

#include <QAbstractButton>
#include <QImage>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CHoverButton : public QAbstractButton
{
public:
    enum : int { IMAGE_HOVER = 0, IMAGE_PRESSED = 1, IMAGE_NORMAL = 2, IMAGE_DISABLED = 3 };

    explicit CHoverButton(QWidget* pParent = nullptr);
    ~CHoverButton() override;

    // Loads the four pictures (hover, pressed, normal, disabled); the first
    // that cannot be loaded ends the call with FALSE and no button. The
    // button is then placed at (x, y) with the hover picture's size.
    BOOL Create(const CString& strCaption, int x, int y, QWidget* pParent, UINT nID, int nHover, int nPressed,
                int nNormal, int nDisabled);
    // The picture the next paint shows.
    int GetShownImage() const;

    QImage m_images[4];
    BOOL m_bHover = FALSE;
    BOOL m_bHasText = FALSE;
    BOOL m_bFontTaken = FALSE;
    QFont m_font;
    COLORREF m_crText = 0;
    BOOL m_bUnderline = FALSE;
    UINT m_nID = 0;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void enterEvent(QEnterEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    // The last repaint came from a change of the pressed state.
    BOOL m_bPressChanged = FALSE;
};
