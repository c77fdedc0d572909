// The main dialog: its controls and their layout, command routing, and the
// open account's records with the file they are kept in.
#include "portfolio/PortfolioDlg.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include <QAbstractScrollArea>
#include <QScrollBar>

#include "platform/Controls.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"
#include "portfolio/AccountDlg.h"
#include "portfolio/HoldingHistory.h"
#include "portfolio/OldAccountConvert.h"
#include "portfolio/PortfolioQuotes.h"

namespace {

// Sizes of the buttons as the template gives them (dialog units).
constexpr int kTopButtonCyDlu = 14;
constexpr int kBottomButtonCxDlu = 44;
constexpr int kBottomButtonCyDlu = 14;

// One button of the top row; its pixel position comes from k and g in LayoutControls, so the order
// of the table sets only the order of creation.
struct TopButton
{
    int nID;
    const char* pszText;
    int k;  // place in the row
    int g;  // group: a fifth of a button's width between groups
};

constexpr TopButton kTopButtons[] = {
    {CPortfolioDlg::IDC_DEPOSIT, "存款", 0, 0},         {CPortfolioDlg::IDC_WITHDRAW, "取款", 1, 0},
    {CPortfolioDlg::IDC_BUY, "买入", 2, 1},             {CPortfolioDlg::IDC_SELL, "卖出", 3, 1},
    {CPortfolioDlg::IDC_DIVIDEND, "分红", 4, 1},        {CPortfolioDlg::IDC_BONUS, "送股", 5, 1},
    {CPortfolioDlg::IDC_RIGHTS, "配股", 6, 1},          {CPortfolioDlg::IDC_MODIFY, "修改", 7, 2},
    {CPortfolioDlg::IDC_DELETE, "删除", 8, 2},          {CPortfolioDlg::IDC_SHOW_LEDGER, "明细", 9, 3},
    {CPortfolioDlg::IDC_SHOW_PROFIT, "收益", 10, 3},    {CPortfolioDlg::IDC_SHOW_HOLDINGS, "持仓", 11, 3},
    {CPortfolioDlg::IDC_EXPORT, "输出", 12, 4},         {CPortfolioDlg::IDC_IMPORT, "导入", 13, 4},
};

}  // namespace

// The header made here has an empty password and currency 0, and lasts until LoadAccount reads a
// real one. Whether there is an account to write is told by m_bAccountLoaded, not by the header.
CPortfolioDlg::CPortfolioDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_strFolder(PortfolioFolder()), m_pQuotes(std::make_unique<CPortfolioQuotes>())
{
    m_header = MakeAccountHeader(CString(), 0);
    // Posted, so the views are rebuilt after the socket's dispatch returned.
    m_pQuotes->SetNotify([this] { PostMessage(WM_QUOTES_ARRIVED); });
}

// Defined here, where CPortfolioQuotes is a complete type, as the unique_ptr needs it to delete
// the object.
CPortfolioDlg::~CPortfolioDlg() = default;

// Most controls start at 0, 0 with provisional sizes, since LayoutControls places them in pixels
// once the dialog is set up. A missing list gives FALSE, because the later code uses both list
// pointers unchecked.
BOOL CPortfolioDlg::CreateControls()
{
    SetDialogStyle(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZE);
    SetDialogSize(420, 280);
    for (const TopButton& b : kTopButtons) AddButton(b.nID, b.pszText, 0, 0, 24, kTopButtonCyDlu);
    AddButton(IDC_TAX_RATE, "税率", 0, 0, 24, kTopButtonCyDlu);
    m_pListLedger = AddListCtrl(IDC_LIST, 0, 0, 100, 100, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER);
    m_pListSummary = AddListCtrl(IDC_SUMMARY, 0, 0, 100, 60, LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER |
                                                                 LVS_SINGLESEL | WS_BORDER);
    AddStatic(IDC_ACCOUNT_LABEL, "当前用户", 0, 0, 100, kBottomButtonCyDlu, SS_CENTERIMAGE);
    AddButton(IDC_SWITCH_ACCOUNT, "切换帐号", 0, 0, kBottomButtonCxDlu, kBottomButtonCyDlu);
    AddButton(IDC_NEW_ACCOUNT, "新增帐号", 0, 0, kBottomButtonCxDlu, kBottomButtonCyDlu);
    AddButton(IDC_DELETE_ACCOUNT, "删除帐号", 0, 0, kBottomButtonCxDlu, kBottomButtonCyDlu);
    AddButton(IDC_CHANGE_PASSWORD, "修改密码", 0, 0, kBottomButtonCxDlu, kBottomButtonCyDlu);
    AddButton(IDC_EXIT, "退出", 0, 0, kBottomButtonCxDlu, kBottomButtonCyDlu);
    return m_pListLedger != nullptr && m_pListSummary != nullptr;
}

BOOL CPortfolioDlg::OnInitDialog()
{
    m_pListLedger->SetExtendedStyle(m_pListLedger->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_pListSummary->SetExtendedStyle(m_pListSummary->GetExtendedStyle() | LVS_EX_GRIDLINES);
    // The name passed is the member itself, so a failed load leaves it as the caller set it. The
    // result is not tested: the book opens all the same, and CheckCanChange refuses changes while
    // no account is loaded.
    LoadAccount(&m_strAccount);
    SetWindowText("股票管理 -- " + m_strAccount);
    ShowLedger();
    // LayoutControls returns at once until this is set, so sizes that arrive during creation move
    // nothing. It has to be set before the call below.
    m_bLaidOut = TRUE;
    LayoutControls();
    return TRUE;
}

// The width of a top button in pixels. The row takes sixteen widths, counting the gaps and the tax
// button: a client width of 1000 gives 990 / 16 = 61. Up to 630 it is fixed at 38, which is also
// what 631 gives (621 / 16), so the row doesn't jump at the limit.
int CPortfolioDlg::TopButtonWidth(int cxClient)
{
    return cxClient > 630 ? (cxClient - 10) / 16 : 38;
}

// Places every control from the client size and the view mode, so it must run again after either
// changes. The ledger view has one list; the other views share the height between the list and the
// summary.
void CPortfolioDlg::LayoutControls()
{
    if (!m_bLaidOut || !m_pListLedger || !m_pListLedger->IsWindow()) return;
    CRect rc;
    GetClientRect(&rc);
    const int W = rc.Width();
    const int H = rc.Height();
    const int h = DluToPixelY(kTopButtonCyDlu);
    const int bw = DluToPixelX(kBottomButtonCxDlu);
    const int bh = DluToPixelY(kBottomButtonCyDlu);
    const int w = TopButtonWidth(W);
    // With w = 50, "卖出" (k 3, g 1) stands at 5 + 150 + 10 = 165 and "修改" (k 7, g 2) at 5 + 350 +
    // 20 = 375. The tax button takes place 15, past the last group.
    for (const TopButton& b : kTopButtons)
        if (CWnd* p = GetDlgItem(b.nID)) p->MoveWindow(5 + b.k * w + (b.g * w) / 5, 5, w, h);
    if (CWnd* p = GetDlgItem(IDC_TAX_RATE)) p->MoveWindow(5 + 15 * w, 5, w, h);

    if (m_nViewMode == VIEW_LEDGER) {
        m_pListSummary->ShowWindow(SW_HIDE);
        m_pListLedger->MoveWindow(5, h + 10, W - 10, std::max(50, H - 2 * h - 20));
    } else {
        // The list ends at H - h - 110 and the summary starts at H - h - 105, five pixels below.
        // The minimum height of 10 keeps the list from getting a negative one in a small window.
        m_pListLedger->MoveWindow(5, h + 10, W - 10, std::max(10, H - 2 * h - 120));
        m_pListSummary->MoveWindow(5, H - h - 105, W - 10, 90);
        m_pListSummary->ShowWindow(SW_SHOW);
        // Comes after the move and the show, as it measures the summary's present width.
        FitSummaryColumns();
    }

    const int y = std::max(90, H - bh - 5);
    // Half a button's width parts the exit button and the switch button from the three between
    // them. With W = 1000 and bw = 80 the left edges are 910, 790, 710, 630 and 510.
    const struct
    {
        int nID;
        int x;
    } bottom[] = {
        {IDC_EXIT, W - 10 - bw},
        {IDC_CHANGE_PASSWORD, W - 10 - 2 * bw - bw / 2},
        {IDC_DELETE_ACCOUNT, W - 10 - 3 * bw - bw / 2},
        {IDC_NEW_ACCOUNT, W - 10 - 4 * bw - bw / 2},
        {IDC_SWITCH_ACCOUNT, W - 10 - 6 * bw},
    };
    for (const auto& b : bottom)
        if (CWnd* p = GetDlgItem(b.nID)) p->MoveWindow(b.x, y, bw, bh);
    // The label stops short of the switch button: with W = 1000 and bw = 80 it is 470 wide and
    // ends at 475, where the button starts at 510.
    if (CWnd* p = GetDlgItem(IDC_ACCOUNT_LABEL)) p->MoveWindow(5, H - bh - 5, std::max(10, W - 6 * bw - 50), bh);
}

// Shares the summary's inner width evenly among its columns: 500 pixels over 7 columns give 71
// each and 74 for the last. Without columns, or when the control is no scroll area, nothing is
// changed.
void CPortfolioDlg::FitSummaryColumns()
{
    const int nColumns = m_pListSummary->GetColumnCount();
    auto* pArea = qobject_cast<QAbstractScrollArea*>(m_pListSummary->GetSafeHwnd());
    if (nColumns <= 0 || !pArea) return;
    // The rows' area: the list less its frame and a vertical scroll bar.
    const QScrollBar* pBar = pArea->verticalScrollBar();
    // isVisibleTo asks whether the bar would show once the list does, so the width comes out right
    // even while the dialog itself is still hidden.
    const int cx = std::max(0, pArea->width() - 2 * pArea->frameWidth() -
                                   (pBar && pBar->isVisibleTo(pArea) ? pBar->width() : 0));
    // The last column takes the pixels the division leaves over.
    for (int i = 0; i < nColumns; ++i)
        m_pListSummary->SetColumnWidth(i, i + 1 < nColumns ? cx / nColumns : cx - (nColumns - 1) * (cx / nColumns));
}

// Restored sizes before the first maximise are ordinary ones and are let through; only after
// m_bMaximized is set does a restore lead back to the maximised window. The controls are laid out
// again in each case.
void CPortfolioDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // The book stays maximised: a restore of the maximised window is undone.
    if (nType == SIZE_MAXIMIZED) m_bMaximized = TRUE;
    else if (nType == SIZE_RESTORED && m_bMaximized && IsWindowVisible()) ShowWindow(SW_SHOWMAXIMIZED);
    LayoutControls();
}

BOOL CPortfolioDlg::OnCommand(UINT nID, UINT nCode)
{
    if (nCode != BN_CLICKED) return CDialog::OnCommand(nID, nCode);
    switch (nID) {
    case IDC_DEPOSIT: OnDeposit(); return TRUE;
    case IDC_WITHDRAW: OnWithdraw(); return TRUE;
    case IDC_BUY: OnBuy(); return TRUE;
    case IDC_SELL: OnSell(); return TRUE;
    case IDC_DIVIDEND: OnDividend(); return TRUE;
    case IDC_BONUS: OnBonusShares(); return TRUE;
    case IDC_RIGHTS: OnRightsIssue(); return TRUE;
    case IDC_MODIFY: OnModify(); return TRUE;
    case IDC_DELETE: OnDelete(); return TRUE;
    case IDC_SHOW_LEDGER: OnShowLedger(); return TRUE;
    case IDC_SHOW_PROFIT: OnShowProfit(); return TRUE;
    case IDC_SHOW_HOLDINGS: OnShowHoldings(); return TRUE;
    case IDC_EXPORT: OnExport(); return TRUE;
    case IDC_IMPORT: OnImport(); return TRUE;
    case IDC_TAX_RATE: OnTaxRate(); return TRUE;
    case IDC_SWITCH_ACCOUNT: OnSwitchAccount(); return TRUE;
    case IDC_NEW_ACCOUNT: OnNewAccount(); return TRUE;
    case IDC_CHANGE_PASSWORD: OnChangePassword(); return TRUE;
    case IDC_DELETE_ACCOUNT: OnDeleteAccount(); return TRUE;
    // Goes through OnCancel, so leaving by this button also writes the current account to the
    // settings.
    case IDC_EXIT: OnCancel(); return TRUE;
    default: return CDialog::OnCommand(nID, nCode);
    }
}

// The header is read as a list-view notification only after the control and the code have matched;
// everything else goes to the base class with its own structure.
BOOL CPortfolioDlg::OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult)
{
    if (nID == IDC_LIST) {
        const auto* pNm = reinterpret_cast<const NMLISTVIEW*>(pHdr);
        if (pHdr->code == LVN_COLUMNCLICK) {
            OnColumnClick(pNm->iSubItem);
            *pResult = 0;
            return TRUE;
        }
        if (pHdr->code == NM_RCLICK) {
            OnLedgerRightClick(CPoint(pNm->ptAction.x, pNm->ptAction.y));
            *pResult = 0;
            return TRUE;
        }
    }
    return CDialog::OnNotify(nID, pHdr, pResult);
}

void CPortfolioDlg::OnOK()
{
    // Enter in the lists runs no command of its own.
}

void CPortfolioDlg::OnCancel()
{
    // The next login offers this account and the charts' average cost reads
    // it: a setting that could not be written is told at once. The book
    // closes all the same (its records are on disk already).
    if (!WritePrivateProfileString("GPGL", "CurrentAccount", m_strAccount, "TVORK.ini")) ReportSaveFailure("设置");
    EndDialog(IDCANCEL);
}

void CPortfolioDlg::SetAccountLabel()
{
    static const char* const kCurrency[] = {"(人民币)：", "(美元)：", "(港币)：", "(混合币种)："};
    // A currency outside 0 to 3 is shown as the first one: 2 gives "(港币)：", while -1 or 4 gives
    // "(人民币)：".
    const char* pszCurrency = m_nCurrency >= 0 && m_nCurrency < 4 ? kCurrency[m_nCurrency] : kCurrency[0];
    SetDlgItemText(IDC_ACCOUNT_LABEL, CString("当前帐号") + pszCurrency + m_strAccount);
}

// ---------------------------------------------------------------------------
// The open account

void CPortfolioDlg::ConvertOldAccounts()
{
    // Filled by the free function of the same name; the :: is needed, as the plain name would find
    // this member. A failed conversion is told to the user, and loading then goes on.
    std::vector<CString> failed;
    ::ConvertOldAccounts(m_strFolder, &failed);
    for (const CString& strName : failed)
        AfxMessageBox("老版本帐户“" + strName + "”转换出错，下次打开时再试！", MB_OK | MB_ICONERROR);
}

// Opens the named account, or the one chosen in the account dialog when the name is null. With a
// name, m_nCurrency must already be right, since only the dialog supplies another. The file is
// read into locals, and the open header and records are replaced only after it was read whole;
// FALSE leaves the previous account in place.
BOOL CPortfolioDlg::LoadAccount(const CString* pstrName)
{
    MakeSureDirectoryPathExists(AccountFolder(m_strFolder));
    ConvertOldAccounts();

    // Taken before the dialog or the name overwrites the members, so a failed read can put both
    // back.
    const CString strPrevAccount = m_strAccount;
    const int nPrevCurrency = m_nCurrency;
    if (pstrName == nullptr) {
        CAccountDlg dlg(this);
        dlg.m_strAppDir = m_strFolder;
        if (dlg.DoModal() != IDOK) return FALSE;
        m_strAccount = dlg.m_strUserName;
        m_nCurrency = dlg.m_nCurrency;
    } else {
        m_strAccount = *pstrName;
    }
    SetAccountLabel();

    AccountFileHeader header;
    std::vector<AccountRecord> records;
    // The name becomes part of a file path, so it is checked first; one that fails the check is
    // reported like an account that doesn't exist.
    const int nRead = IsValidAccountName(m_strAccount)
                          ? ReadAccountFile(AccountFilePath(m_strFolder, m_strAccount), header, records)
                          : ACCOUNT_MISSING;
    if (nRead != ACCOUNT_READ_OK) {
        AfxMessageBox(nRead == ACCOUNT_MISSING ? kNoSuchAccountText : kAccountFileErrorText, MB_OK);
        // The account that was open stays open, header and records as they
        // were, so nothing of the failed file is ever written over.
        m_strAccount = strPrevAccount;
        m_nCurrency = nPrevCurrency;
        SetAccountLabel();
        return FALSE;
    }
    m_header = header;
    m_records.swap(records);
    m_bAccountLoaded = TRUE;
    // The new account may hold other stocks, so the quotes are asked for again.
    RequestQuotes();
    return TRUE;
}

// The record commands call this before they ask the user for anything, so no entry is typed or
// confirmed that could not be saved.
BOOL CPortfolioDlg::CheckCanChange()
{
    if (m_bAccountLoaded) return TRUE;
    AfxMessageBox(kAccountFileErrorText, MB_OK);
    return FALSE;
}

// Saves the whole account, header and all records, from memory. The callers change m_records first
// and must undo that change on FALSE, or memory and file would differ.
BOOL CPortfolioDlg::WriteAccount()
{
    if (!m_bAccountLoaded || !IsValidAccountName(m_strAccount)) return FALSE;
    if (!SaveAccountFile(AccountFilePath(m_strFolder, m_strAccount), m_header, m_records)) {
        AfxMessageBox(kAccountSaveErrorText, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    // Brings the header in memory in step with the records just saved; three records make 3 *
    // ACCOUNT_RECORD_SIZE.
    m_header.dataLength = static_cast<int32_t>(m_records.size() * ACCOUNT_RECORD_SIZE);
    // The change may have brought in a stock that was not asked for before.
    RequestQuotes();
    return TRUE;
}

void CPortfolioDlg::RequestQuotes()
{
    // The set keeps each stock once, however many records name it, and hands the codes on in
    // ascending order.
    std::set<int> codes;
    for (const AccountRecord& rec : m_records) {
        if (rec.type < OP_BUY || rec.type > OP_RIGHTS) continue;
        const CString strCode = GetRecordCode(rec);
        // Base 10 is given outright, as codes may start with zeros: "0600000" must become 600000
        // and not be read as octal.
        if (!strCode.IsEmpty()) codes.insert(static_cast<int>(std::strtol(strCode, nullptr, 10)));
    }
    m_pQuotes->Request(std::vector<int>(codes.begin(), codes.end()));
}

// Runs from the posted message. When TakeReplies reports nothing, the views are not rebuilt.
void CPortfolioDlg::OnQuotesArrived()
{
    if (!m_pQuotes->TakeReplies()) return;
    RefreshStatsFigures();
}

// Rebuilds the profit or holdings view in place. The ledger view is left alone, as is a dialog
// whose window is gone, which a late call could still meet.
void CPortfolioDlg::RefreshStatsFigures()
{
    if (!IsWindow() || (m_nViewMode != VIEW_PROFIT && m_nViewMode != VIEW_HOLDINGS)) return;
    // Only the figures change: the columns as the user sized them stay.
    m_bKeepColumns = 1;
    if (m_nViewMode == VIEW_PROFIT) ShowProfit();
    else ShowHoldings();
}

LRESULT CPortfolioDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_QUOTES_ARRIVED) {
        OnQuotesArrived();
        return 0;
    }
    return CDialog::OnMessage(message, wParam, lParam);
}

// Numbers the record, adds it at the end and saves. The number is one more than the last record's,
// so 1, 2, 5 is followed by 6, and an empty account starts at 1. As rec is a reference, the caller
// gets the number too.
BOOL CPortfolioDlg::AppendRecord(AccountRecord& rec)
{
    if (!m_bAccountLoaded) return FALSE;
    rec.sequence = m_records.empty() ? 1 : m_records.back().sequence + 1;
    m_records.push_back(rec);
    if (WriteAccount()) return TRUE;
    // Taken out again so that another try from the open dialog doesn't add the record twice.
    m_records.pop_back();
    return FALSE;
}

// Replaces the record with the same sequence number where it stands, so the order of the records
// is kept. The sequence must be that of the record being changed.
BOOL CPortfolioDlg::RewriteRecord(const AccountRecord& rec)
{
    if (!m_bAccountLoaded) return FALSE;
    // The whole list is copied so that a failed save can be undone in one step.
    const std::vector<AccountRecord> before = m_records;
    auto it = std::find_if(m_records.begin(), m_records.end(),
                           [&rec](const AccountRecord& r) { return r.sequence == rec.sequence; });
    if (it != m_records.end()) *it = rec;
    if (WriteAccount()) return TRUE;
    m_records = before;
    return FALSE;
}

// Removes all the given records with a single save, so either all of them go or, when the save
// fails, none. The others keep their order and numbers: deleting 2 from 1, 2, 3 leaves 1 and 3.
BOOL CPortfolioDlg::DeleteRecords(const std::vector<int>& sequences)
{
    if (!m_bAccountLoaded) return FALSE;
    const std::vector<AccountRecord> before = m_records;
    std::erase_if(m_records, [&sequences](const AccountRecord& r) {
        return std::find(sequences.begin(), sequences.end(), r.sequence) != sequences.end();
    });
    if (WriteAccount()) return TRUE;
    m_records = before;
    return FALSE;
}

// Null when no record has the number. The pointer leads into m_records and doesn't outlast an
// append, a deletion or a load, so a caller that goes on to change records must copy the record
// first, as OnModify does.
const AccountRecord* CPortfolioDlg::FindRecord(int nSequence) const
{
    for (const AccountRecord& rec : m_records)
        if (rec.sequence == nSequence) return &rec;
    return nullptr;
}

int CPortfolioDlg::GetSharesBefore(int32_t time, const char* pszCode) const
{
    return CountSharesBefore(time, pszCode, m_records.data(), static_cast<int>(m_records.size()));
}

// The history is built anew for the record's own stock on each call, so it reflects the records as
// they are now; a loop over many records pays for that each time.
int CPortfolioDlg::GetSharesWorkedFrom(const AccountRecord& rec) const
{
    const CString code = GetRecordCode(rec);
    return CHoldingHistory(m_records.data(), static_cast<int>(m_records.size()), code).SharesWorkedFrom(rec);
}

CString CPortfolioDlg::GetStockName(const CString& strCode) const
{
    return LookupStockName(strCode);
}
