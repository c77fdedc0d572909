// A static text that behaves as a web link: drawn in a link colour,
// underlined, its target in a tooltip, opened with the desktop's handler
// when clicked. OpenLink alone also serves callers without a control (the
// first-login prompt, the news ticker's items).
#pragma once

#include <QLabel>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class QEvent;
class QFont;
class QMouseEvent;
class QPaintEvent;
class QSize;

// The longest target a link opens.
constexpr int LINK_MAX_TARGET = 2048;

class CLinkStatic : public QLabel
{
public:
    explicit CLinkStatic(QWidget* pParent = nullptr);
    ~CLinkStatic() override;

    // Attaching to a text and target: an empty target takes the text, an
    // empty text the target; then the control is fitted and gets its tip.
    void Attach(const CString& strText, const CString& strUrl);
    void SetLinkUrl(const CString& strUrl);
    void SetUnderlineFlag(BOOL bUnderline);
    void SetLinkColors(COLORREF crLink, COLORREF crVisited);
    void SetVisitedFlag(BOOL bVisited);
    void SetAutoFit(BOOL bAutoFit);
    // Shrinks the control to its text, keeping its alignment's edge.
    void FitToText();
    // A click: opens the target; failures beep and are reported.
    void OnClicked();

    // Opens a target with the desktop's handler, the target passed as one
    // whole argument. Targets from downloaded data (bFromDownload) are
    // opened only when they are http or https addresses or local pages of
    // the application folder. The result is above 32 on success, else the
    // code of the failure (5 a refused target, 3 one too long).
    static intptr_t OpenLink(const CString& strTarget, int nShowCmd, BOOL bFromDownload = FALSE);
    // "Unable to open hyperlink:\n\n" and the text of the code.
    static CString GetOpenErrorText(int nCode);
    static void ShowOpenError(int nCode);

    COLORREF m_crLink = RGB(0, 0, 238);
    COLORREF m_crVisited = RGB(85, 26, 139);
    BOOL m_bVisited = FALSE;
    BOOL m_bUnderline = TRUE;
    BOOL m_bAutoFit = TRUE;
    CString m_strUrl;
    CString m_strText;

private:
    // The font the text is drawn in: the control's, underlined when asked.
    QFont DrawingFont() const;
    // The drawn text's width and height, the underline and descenders included.
    QSize TextExtent() const;

protected:
    void changeEvent(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
};
