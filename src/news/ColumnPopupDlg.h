// The borderless popup of the custom news column: its whole client area is
// the column block; the top strip moves it, and a tip shows a column's
// description under the mouse. Modeless, made without a parent by the main
// web view for a column link.
#pragma once

#include "news/MyColumnBlock.h"
#include "platform/Dialog.h"

class CLineTipWnd;

constexpr UINT IDD_COLUMN_POPUP = 579;

class CColumnPopupDlg : public CDialog
{
public:
    explicit CColumnPopupDlg(CWnd* pParent = nullptr);
    ~CColumnPopupDlg() override;

    // The link's values, handed over before the window is made.
    void SetLink(const CString& strTag, const CString& strUrl, int nMode);

    CMyColumnBlock m_block;
    CString m_strTag;
    CString m_strUrl;
    int m_nMode = 0;
    CLineTipWnd* m_pTip = nullptr;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint(CDC* pDC) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnCancel() override;

private:
    BOOL m_bDragging = FALSE;
    CPoint m_ptDrag;
};
