/*
 * Builds a tabbed dialog from pages the caller adds and lays it out in pixels around the widest
 * page, the tallest page and the tab row. AddPage has to come before CreateControls, which makes
 * one tab and one child dialog for each page in the list. Tab clicks and direct calls both end in
 * SetActivePage, which keeps the shown page, the tab row and m_nActive in step. Button presses,
 * including those a page passes on through PressButton, run through OnCommand.
 */
#include "platform/PropertySheet.h"

#include <QTabBar>
#include <QWidget>

#include "platform/ControlsBasic.h"
#include "platform/Gbk.h"

namespace {

constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

// Pixels to dialog units, rounded up so nothing is cut.
int PixelToDluX(int x) { return (x * 4 + 5) / 6; }
// 12 pixels are 8 units: a button's 23 pixels give 195 / 12 = 16, where plain truncation would
// give 15.
int PixelToDluY(int y) { return (y * 8 + 11) / 12; }

}  // namespace

CPropertyPage::CPropertyPage(UINT nIDTemplate, LPCTSTR lpszCaption) : CDialog(nIDTemplate, nullptr)
{
    SetDialogStyle(WS_CHILD);
    if (lpszCaption) m_strTabCaption = lpszCaption;
}

void CPropertyPage::SetModified(BOOL bChanged)
{
    // Has no effect before AddPage or while the Apply button does not exist, for example when a
    // page calls it during its own creation.
    if (!m_pSheet) return;
    if (CWnd* pApply = m_pSheet->GetDlgItem(CPropertySheet::ID_APPLY_NOW)) pApply->EnableWindow(bChanged);
}

void CPropertyPage::OnOK()
{
    if (m_pSheet) m_pSheet->PressButton(IDOK);
}

void CPropertyPage::OnCancel()
{
    if (m_pSheet) m_pSheet->PressButton(IDCANCEL);
}

CPropertySheet::CPropertySheet(LPCTSTR lpszCaption, CWnd* pParent) : CDialog(0, pParent)
{
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    if (lpszCaption) m_strSheetCaption = lpszCaption;
}

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (!pPage) return;
    pPage->m_pSheet = this;
    m_pages.push_back(pPage);
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

BOOL CPropertySheet::SetActivePage(int nPage)
{
    CPropertyPage* pPage = GetPage(nPage);
    if (!pPage) return FALSE;
    m_nActive = nPage;
    for (CPropertyPage* p : m_pages)
        if (p->m_hWnd) p->ShowWindow(p == pPage ? SW_SHOW : SW_HIDE);
    // setCurrentIndex emits currentChanged, which calls this method again; the index comparison
    // ends the recursion there.
    if (m_pTabs && m_pTabs->currentIndex() != nPage) m_pTabs->setCurrentIndex(nPage);
    pPage->OnSetActive();
    return TRUE;
}

void CPropertySheet::PressButton(UINT nID)
{
    OnCommand(nID, BN_CLICKED);
}

BOOL CPropertySheet::CreateControls()
{
    SetCaption(m_strSheetCaption);
    if (!m_hWnd) return FALSE;
    m_pTabs = new QTabBar(m_hWnd);
    m_pTabs->setDrawBase(true);
    int cxPages = 0, cyPages = 0;
    for (CPropertyPage* p : m_pages) {
        if (!p->m_hWnd && !p->Create(p->GetTemplateID(), this)) return FALSE;
        CRect rc;
        p->GetWindowRect(&rc);
        cxPages = std::max(cxPages, rc.Width());
        cyPages = std::max(cyPages, rc.Height());
        m_pTabs->addTab(GbkToQString(p->GetTabCaption()));
    }
    const int cyTabs = m_pTabs->sizeHint().height();
    const int cxButtons = 4 * kButtonWidth + 3 * 6;
    const int cxContent = std::max(cxPages, cxButtons);
    m_pTabs->setGeometry(kMargin, kMargin, cxContent, cyTabs);
    m_rcPages.SetRect(kMargin, kMargin + cyTabs, kMargin + cxContent, kMargin + cyTabs + cyPages);
    for (CPropertyPage* p : m_pages) p->MoveWindow(m_rcPages.left, m_rcPages.top, cxPages, cyPages, FALSE);
    const int yButtons = m_rcPages.bottom + 8;
    static const struct
    {
        UINT nID;
        const char* pszText;
    } kButtons[] = {{IDOK, "确定"}, {IDCANCEL, "取消"}, {ID_APPLY_NOW, "应用"}, {ID_HELP, "帮助"}};
    // Right-aligns the row of 318 pixels: with content 400 wide, x starts at 7 + 400 - 318 = 89.
    int x = kMargin + cxContent - cxButtons;
    for (const auto& b : kButtons) {
        CButton* pButton = AddButton(b.nID, b.pszText, PixelToDluX(x), PixelToDluY(yButtons), PixelToDluX(kButtonWidth),
                                     PixelToDluY(kButtonHeight), b.nID == IDOK ? BS_DEFPUSHBUTTON : 0);
        // The units passed to AddButton were rounded up, so the exact pixel position is set again
        // here.
        if (pButton) pButton->MoveWindow(x, yButtons, kButtonWidth, kButtonHeight, FALSE);
        x += kButtonWidth + 6;
    }
    if (CWnd* pApply = GetDlgItem(ID_APPLY_NOW)) pApply->EnableWindow(FALSE);
    SetDialogSize(PixelToDluX(kMargin * 2 + cxContent + m_nExtraWidth), PixelToDluY(yButtons + kButtonHeight + kMargin));
    // Connected only after the tabs are added, since the first addTab already changes the current
    // index and would activate a page too early.
    QObject::connect(m_pTabs, &QTabBar::currentChanged, m_pTabs, [this](int n) { SetActivePage(n); });
    // Without pages this passes -1, which SetActivePage refuses.
    SetActivePage(std::min(m_nActive, GetPageCount() - 1));
    return TRUE;
}

BOOL CPropertySheet::OnCommand(UINT nID, UINT nCode)
{
    if (nCode == BN_CLICKED && nID == ID_APPLY_NOW) {
        OnApplyNow();
        return TRUE;
    }
    if (nCode == BN_CLICKED && nID == ID_HELP) {
        OnHelp();
        return TRUE;
    }
    return CDialog::OnCommand(nID, nCode);
}
