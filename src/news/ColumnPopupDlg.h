// The borderless popup of the custom news column: its whole client area is
// the column block; the top strip moves it, and a tip shows a column's
// description under the mouse. Modeless, made without a parent by the main
// web view for a column link.
#pragma once

#include "dialogs/BlockPopupDlg.h"
#include "news/MyColumnBlock.h"

class CLineTipWnd;

constexpr UINT IDD_COLUMN_POPUP = 579;

class CColumnPopupDlg : public CBlockPopupDlg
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
    CBlockBase* PopupBlock() override { return &m_block; }
    CRect PopupCloseRect() override { return m_block.m_rcClose; }
    void OnPopupMouseMove(CPoint point) override;
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint(CDC* pDC) override;
    void OnCancel() override;
};
