/*
 * Fills a popup dialog with one column block. SetLink runs before the window is made; OnInitDialog
 * copies the tag and mode into the block, initialises it and sizes the popup to its tags. Later
 * size, paint and mouse messages go on to the block.
 */
#include "news/ColumnPopupDlg.h"

#include "blocks/LineTipWnd.h"

CColumnPopupDlg::CColumnPopupDlg(CWnd* pParent) : CBlockPopupDlg(IDD_COLUMN_POPUP, pParent) {}

CColumnPopupDlg::~CColumnPopupDlg()
{
    delete m_pTip;
    m_pTip = nullptr;
}

void CColumnPopupDlg::SetLink(const CString& strTag, const CString& strUrl, int nMode)
{
    m_strTag = strTag;
    m_strUrl = strUrl;
    m_nMode = nMode;
}

BOOL CColumnPopupDlg::CreateControls()
{
    SetDialogSize(322, 230);
    SetDialogStyle(WS_POPUP | WS_BORDER);
    return TRUE;
}

BOOL CColumnPopupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_block.m_pOwnerWnd = this;
    m_block.m_strTagId = m_strTag;
    m_block.m_nMode = m_nMode;
    m_block.Init();
    // A second initialisation would otherwise leak the first tip.
    delete m_pTip;
    m_pTip = new CLineTipWnd;
    m_pTip->Create(this);
    // Room for every column the list holds, so each one shows and takes
    // its click.
    const CSize need = TagRowsExtent(m_block.m_tags);
    GrowPopupToHold(this, need.cx + TAG_RIGHT_ROOM, need.cy + TAG_BUTTON_ROOM);
    CRect rc;
    GetClientRect(&rc);
    m_block.SetRect(rc.left, rc.top, rc.right, rc.bottom);
    return TRUE;
}

void CColumnPopupDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    m_block.SetRect(0, 0, cx, cy);
}

void CColumnPopupDlg::OnPaint(CDC* pDC)
{
    m_block.Draw(pDC, TRUE);
}

void CColumnPopupDlg::OnPopupMouseMove(CPoint point)
{
    // There is no tip until OnInitDialog has made it.
    if (!m_pTip) return;
    // Emptied first, so lines of the column the mouse has left cannot show again.
    m_pTip->m_lines.clear();
    if (m_block.GetTipLines(point.x, point.y, &m_pTip->m_lines) && !m_pTip->m_lines.empty()) m_pTip->Show(TRUE);
    else m_pTip->Show(FALSE);
}

void CColumnPopupDlg::OnCancel()
{
    // Modeless: Escape and the block's close message take the window away.
    DestroyWindow();
}
