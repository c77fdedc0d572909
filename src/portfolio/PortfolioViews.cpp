// The three views of the main dialog over its report list: the ledger, the
// profit over a period and the holdings, with the summary of the last two.
#include <cstring>
#include <map>

#include "blocks/MenuEx.h"
#include "platform/Controls.h"
#include "portfolio/HoldingHistory.h"
#include "portfolio/PortfolioDlg.h"
#include "portfolio/PortfolioStats.h"
#include "portfolio/QueryRangeDlg.h"
#include "portfolio/TradeMoney.h"

namespace {

constexpr char kAllStocks[] = "全部股票";

// Texts compare by length first, then byte by byte.
int CompareTexts(const CString& a, const CString& b)
{
    // Putting the shorter text first makes unsigned figures with equal decimals sort by value:
    // "9.50" (4 characters) comes before "10.00" (5), which a plain strcmp would reverse.
    if (a.GetLength() != b.GetLength()) return a.GetLength() < b.GetLength() ? -1 : 1;
    return std::strcmp(a, b);
}

CString Format2(double d)
{
    return FormatMoney(d);
}

BOOL HasBuyRecord(const std::vector<AccountRecord>& records)
{
    for (const AccountRecord& rec : records)
        if (rec.type == OP_BUY) return TRUE;
    return FALSE;
}

// The type text of a ledger row; rows added or rewritten later print the
// per-10 figures in their own formats.
enum { TYPE_TEXT_VIEW, TYPE_TEXT_ADDED, TYPE_TEXT_UPDATED };

// The style changes only the dividend, bonus and rights texts. A dividend rate of 2.5 reads
// "10派2.5" in the view and "10派2.50" otherwise; a bonus rate of 3.5 reads "10送3.5", but "10送3"
// once updated, as it then prints as an integer.
CString TypeText(const AccountRecord& rec, int nStyle)
{
    CString s;
    switch (rec.type) {
    case OP_DEPOSIT: return "存款";
    case OP_WITHDRAW: return "取款";
    case OP_BUY: return "买进股票";
    case OP_SELL: return "卖出股票";
    case OP_DIVIDEND: s.Format(nStyle == TYPE_TEXT_VIEW ? "10派%2.1f" : "10派%3.2f", rec.rate); return s;
    case OP_BONUS:
    case OP_RIGHTS: {
        const char* pszWord = rec.type == OP_BONUS ? "10送" : "10配";
        if (nStyle == TYPE_TEXT_UPDATED) s.Format("%s%d", pszWord, TruncToInt(rec.rate));
        else s.Format(nStyle == TYPE_TEXT_VIEW ? "%s%2.1f" : "%s%3.1f", pszWord, rec.rate);
        return s;
    }
    default: return CString();
    }
}

}  // namespace

// Gives eleven texts in ledger column order; cells that do not apply to the record's type stay
// empty. Share counts come from pHoldings when one is passed, else from GetSharesWorkedFrom, as
// when a single row is added or updated.
std::vector<CString> CPortfolioDlg::LedgerRowTexts(const AccountRecord& rec, const CHoldingHistory* pHoldings) const
{
    const CString code = GetRecordCode(rec);
    std::vector<CString> t(11);
    t[0].Format("%d", rec.sequence);
    t[1] = FormatRecordDate(rec.date);
    if (!code.IsEmpty()) {
        t[2] = code.Mid(1);
        t[3] = GetStockName(code);
    }
    t[4] = TypeText(rec, TYPE_TEXT_VIEW);
    const BOOL bTrade = rec.type == OP_BUY || rec.type == OP_SELL;
    if (bTrade || rec.type == OP_RIGHTS) t[5] = Format2(rec.price);
    // G: the shares the operation works from.
    auto sharesBefore = [&]() {
        return static_cast<double>(pHoldings ? pHoldings->SharesWorkedFrom(rec) : GetSharesWorkedFrom(rec));
    };
    auto perTen = [&]() { return sharesBefore() * static_cast<double>(rec.rate) / 10; };
    if (bTrade) t[6].Format("%ld", static_cast<long>(rec.quantity));
    else if (rec.type == OP_BONUS)
        t[6].Format("%ld", static_cast<long>(CHoldingHistory::SharesBrought(rec, TruncToInt(sharesBefore()))));
    else if (rec.type == OP_RIGHTS) {
        // A rights record with a booked quantity prints it as a whole number; with quantity 0 the
        // cell shows the entitlement worked out from the holding, so 1050 shares at a rate of 3
        // give 315.00.
        if (rec.quantity != 0) t[6].Format("%ld", static_cast<long>(rec.quantity));
        else t[6] = Format2(perTen());
    }
    // The rate is kept as a fraction and shown in per cent: 0.003 becomes 0.30.
    if (bTrade) t[7] = Format2(rec.rate * 100.0);
    // The money of a dividend, and of rights without a booked quantity, is worked out from the
    // holding; a bonus leaves the cell empty, and the others show the amount stored in the record.
    if (rec.type == OP_DIVIDEND) t[8] = Format2(DividendCash(sharesBefore(), rec.rate));
    else if (rec.type == OP_RIGHTS && rec.quantity == 0) t[8] = Format2(RightsCost(sharesBefore(), rec.rate, rec.price));
    else if (rec.type != OP_BONUS) t[8] = Format2(rec.amount);
    if (bTrade) t[9] = Format2(TradeFee(rec));
    t[10] = GetRecordRemark(rec);
    return t;
}

// Scans up from the last row to the first one that may stand before the new key, so rows with
// equal keys keep the order they arrive in: ascending 5, 7, 8 and a new 7 gives index 2. The rows
// present must already follow the same column and direction. A later insertion may shift the
// returned index.
int CPortfolioDlg::InsertSortedRow(const std::vector<CString>& texts)
{
    const int nView = m_nViewMode - 1;
    const int nColumn = m_sortColumn[nView];
    const CString key = nColumn < static_cast<int>(texts.size()) ? texts[nColumn] : CString();
    const BOOL bAscending = m_sortDirection[nView] == 1;
    int nAt = 0;
    for (int i = m_pListLedger->GetItemCount() - 1; i >= 0; --i) {
        const int cmp = CompareTexts(m_pListLedger->GetItemText(i, nColumn), key);
        if (bAscending ? cmp <= 0 : cmp >= 0) {
            nAt = i + 1;
            break;
        }
    }
    nAt = m_pListLedger->InsertItem(nAt, texts.empty() ? "" : texts[0]);
    for (size_t c = 1; c < texts.size(); ++c) m_pListLedger->SetItemText(nAt, static_cast<int>(c), texts[c]);
    return nAt;
}

// The rows go in either case; with m_bKeepColumns set the columns stay, so a re-sort keeps the
// widths the user dragged. The flag is left standing for the caller to clear.
void CPortfolioDlg::SetUpColumns(const char* const* pHeaders, const int* pWidths, int nCount)
{
    m_pListLedger->DeleteAllItems();
    if (m_bKeepColumns) return;
    // Fifteen rounds cover the widest set of columns used here, twelve; index 0 is deleted
    // repeatedly because the others move up.
    for (int i = 0; i < 15; ++i) m_pListLedger->DeleteColumn(0);
    for (int i = 0; i < nCount; ++i) m_pListLedger->InsertColumn(i, pHeaders[i], LVCFMT_RIGHT, pWidths[i]);
    m_givenWidths.assign(pWidths, pWidths + nCount);
    m_bLedgerColumns = pHeaders == kLedgerHeaders;
}

// Columns grow but do not shrink. One given 60 whose texts need 75 becomes 75, and 75 is
// remembered as its given width, so the next call still takes it as untouched; dragged to 50, it
// no longer matches and is left alone.
void CPortfolioDlg::WidenListColumns()
{
    for (int c = 0; c < m_pListLedger->GetColumnCount() && c < static_cast<int>(m_givenWidths.size()); ++c) {
        // A width the user dragged stays as it is; the ledger's remark is
        // words, not a figure, and keeps its width as any text column does.
        const int cx = m_pListLedger->GetColumnWidth(c);
        if (cx != m_givenWidths[static_cast<size_t>(c)] || (m_bLedgerColumns && c == kLedgerRemarkColumn)) continue;
        const int cxFit = m_pListLedger->GetColumnFitWidth(c);
        if (cxFit <= cx) continue;
        m_pListLedger->SetColumnWidth(c, cxFit);
        m_givenWidths[static_cast<size_t>(c)] = cxFit;
    }
}

// Rebuilds the whole list from m_records. m_bKeepColumns is cleared after SetUpColumns has read
// it, so that it holds for a single rebuild.
void CPortfolioDlg::ShowLedger()
{
    SetUpColumns(kLedgerHeaders, kLedgerWidths, 11);
    m_bKeepColumns = 0;
    const HCURSOR old = SetCursor(LoadStandardCursor(IDC_WAIT));
    const CHoldingHistory holdings(m_records.data(), static_cast<int>(m_records.size()));
    for (const AccountRecord& rec : m_records) {
        const int nRow = InsertSortedRow(LedgerRowTexts(rec, &holdings));
        // The sequence number ties the row to its record whatever the sort order;
        // RefreshLedgerFigures looks the record up by it.
        m_pListLedger->SetItemData(nRow, static_cast<DWORD_PTR>(static_cast<uint32_t>(rec.sequence)));
    }
    WidenListColumns();
    SetCursor(old);
    m_pListSummary->ShowWindow(SW_HIDE);
}

// WalkPortfolio works out the rows and totals, and InsertSortedRow then orders the rows by the
// view's own sort column. The range and filter are passed for both views, but bProfit decides
// whether they apply.
void CPortfolioDlg::BuildStatisticsView(BOOL bProfit)
{
    if (bProfit) SetUpColumns(kProfitHeaders, kProfitWidths, 12);
    else SetUpColumns(kHoldingsHeaders, kHoldingsWidths, 11);
    const HCURSOR old = SetCursor(LoadStandardCursor(IDC_WAIT));
    PortfolioQuery query;
    query.bProfit = bProfit;
    query.nFrom = static_cast<int32_t>(m_timeFrom.GetTime());
    query.nTo = static_cast<int32_t>(m_timeTo.GetTime());
    query.strFilterCode = m_strFilterCode;
    std::vector<std::vector<CString>> rows;
    PortfolioTotals totals;
    WalkPortfolio(m_records, query, rows, totals);
    for (const auto& row : rows) InsertSortedRow(row);
    WidenListColumns();
    const auto summary = SummaryTexts(totals);
    if (!m_bKeepColumns || m_pListSummary->GetItemCount() != static_cast<int>(summary.size())) {
        m_pListSummary->DeleteAllItems();
        for (int i = 0; i < 6; ++i) m_pListSummary->DeleteColumn(0);
        for (int i = 0; i < 6; ++i) m_pListSummary->InsertColumn(i, "", LVCFMT_RIGHT);
        FitSummaryColumns();
        for (int r = 0; r < static_cast<int>(summary.size()); ++r) m_pListSummary->InsertItem(r, summary[r][0]);
    }
    // The summary's figures follow the prices even where its columns stay.
    for (int r = 0; r < static_cast<int>(summary.size()); ++r)
        for (int c = 0; c < 6; ++c) m_pListSummary->SetItemText(r, c, summary[r][c]);
    // Cleared this late because the summary's test above still needs it.
    m_bKeepColumns = 0;
    SetCursor(old);
    Invalidate();
}

void CPortfolioDlg::ShowProfit()
{
    BuildStatisticsView(TRUE);
}

void CPortfolioDlg::ShowHoldings()
{
    BuildStatisticsView(FALSE);
}

// Appends at the end whatever the sort column, and works without a prepared history.
void CPortfolioDlg::AddLedgerRow(const AccountRecord& rec)
{
    std::vector<CString> texts = LedgerRowTexts(rec);
    texts[4] = TypeText(rec, TYPE_TEXT_ADDED);
    const int nRow = m_pListLedger->InsertItem(m_pListLedger->GetItemCount(), texts[0]);
    for (int c = 1; c < 11; ++c) m_pListLedger->SetItemText(nRow, c, texts[c]);
    m_pListLedger->SetItemData(nRow, static_cast<DWORD_PTR>(static_cast<uint32_t>(rec.sequence)));
}

void CPortfolioDlg::UpdateLedgerRow(int nRow, const AccountRecord& rec)
{
    std::vector<CString> texts = LedgerRowTexts(rec);
    texts[4] = TypeText(rec, TYPE_TEXT_UPDATED);
    for (int c = 0; c < 11; ++c) m_pListLedger->SetItemText(nRow, c, texts[c]);
}

// Recomputes the rows in place after the records change, since one record can alter the shares
// behind the figures of others. Rows are not moved, and cells whose text is unchanged are not
// written.
void CPortfolioDlg::RefreshLedgerFigures()
{
    if (m_nViewMode != VIEW_LEDGER) return;
    const CHoldingHistory holdings(m_records.data(), static_cast<int>(m_records.size()));
    std::map<int, const AccountRecord*> bySequence;
    // For a repeated sequence number emplace keeps the first record. The pointers hold because
    // m_records does not change while the map exists.
    for (const AccountRecord& rec : m_records) bySequence.emplace(rec.sequence, &rec);
    for (int nRow = 0; nRow < m_pListLedger->GetItemCount(); ++nRow) {
        const auto it = bySequence.find(static_cast<int>(m_pListLedger->GetItemData(nRow)));
        if (it == bySequence.end()) continue;
        const std::vector<CString> texts = LedgerRowTexts(*it->second, &holdings);
        // Column 4, the type text, is skipped so that added or updated rows keep their own format.
        for (int c = 0; c < static_cast<int>(texts.size()); ++c)
            if (c != 4 && m_pListLedger->GetItemText(nRow, c) != texts[c])
                m_pListLedger->SetItemText(nRow, c, texts[c]);
    }
    WidenListColumns();
}

// The record must already be in m_records: the refresh, and the full rebuild made when another
// view is open, both read from there.
void CPortfolioDlg::ShowNewRecord(const AccountRecord& rec)
{
    if (m_nViewMode == VIEW_LEDGER) {
        AddLedgerRow(rec);
        RefreshLedgerFigures();
    } else {
        OnShowLedger();
    }
}

void CPortfolioDlg::ResetToLedger()
{
    SetWindowText("股票管理 -- " + m_strAccount);
    m_pListSummary->ShowWindow(SW_HIDE);
    m_nViewMode = VIEW_LEDGER;
    // Column 0 sorts each of the three views at first: the ledger ascending (1), the profit and
    // holdings views descending (2).
    const BYTE columns[3] = {0, 0, 0};
    const BYTE directions[3] = {1, 2, 2};
    std::memcpy(m_sortColumn, columns, sizeof m_sortColumn);
    std::memcpy(m_sortDirection, directions, sizeof m_sortDirection);
    LayoutControls();
    ShowLedger();
}

void CPortfolioDlg::OnShowLedger()
{
    if (m_nViewMode == VIEW_LEDGER) return;
    m_nViewMode = VIEW_LEDGER;
    LayoutControls();
    ShowLedger();
}

// Unlike the other two views, this one can be asked for while it is open, so that a new range can
// be chosen. Cancelling the dialog leaves view, range and filter as they were.
void CPortfolioDlg::OnShowProfit()
{
    if (!HasBuyRecord(m_records)) {
        AfxMessageBox("当前帐号还没有进行股票买卖操作，不能进行收益统计！", MB_OK);
        return;
    }
    CQueryRangeDlg dlg(this);
    dlg.m_pOwner = this;
    if (dlg.DoModal() != IDOK) return;
    m_timeFrom = dlg.m_timeStart;
    m_timeTo = dlg.m_timeEnd;
    m_strFilterCode.Empty();
    if (dlg.m_strStock != kAllStocks) {
        // Entries read "code name", so the part before the first blank is the code. A text without
        // a blank leaves the filter empty, which means every stock.
        const int blank = dlg.m_strStock.Find(' ');
        if (blank >= 0) m_strFilterCode = dlg.m_strStock.Left(blank);
    }
    m_nViewMode = VIEW_PROFIT;
    LayoutControls();
    // A request lost with a dropped connection is made again.
    RequestQuotes();
    ShowProfit();
}

void CPortfolioDlg::OnShowHoldings()
{
    if (m_nViewMode == VIEW_HOLDINGS) return;
    if (!HasBuyRecord(m_records)) {
        AfxMessageBox("当前帐号还没有进行股票买卖操作，不能进行持仓统计！", MB_OK);
        return;
    }
    m_nViewMode = VIEW_HOLDINGS;
    LayoutControls();
    RequestQuotes();
    ShowHoldings();
}

void CPortfolioDlg::OnColumnClick(int nColumn)
{
    if (nColumn < 0 || m_nViewMode < VIEW_LEDGER || m_nViewMode > VIEW_HOLDINGS) return;
    // Set before the rebuild so that the columns, with any dragged widths, survive it.
    m_bKeepColumns = 1;
    const int v = m_nViewMode - 1;
    // A second click on the same column reverses its direction; another column starts ascending.
    if (m_sortColumn[v] == nColumn) {
        m_sortDirection[v] = m_sortDirection[v] == 1 ? 2 : 1;
    } else {
        m_sortColumn[v] = static_cast<BYTE>(nColumn);
        m_sortDirection[v] = 1;
    }
    if (m_nViewMode == VIEW_LEDGER) ShowLedger();
    else if (m_nViewMode == VIEW_PROFIT) ShowProfit();
    else ShowHoldings();
}

void CPortfolioDlg::OnLedgerRightClick(CPoint ptList)
{
    if (m_nViewMode != VIEW_LEDGER) return;
    CMenuEx menu;
    menu.CreatePopupMenu();
    menu.AppendOwnerDrawItem(MF_STRING, IDC_MODIFY, "修改");
    menu.AppendOwnerDrawItem(MF_STRING, IDC_DELETE, "删除");
    m_pListLedger->ClientToScreen(&ptList);
    // This dialog owns the popup: it has no command states to grey the items
    // with, and the chosen item comes to it as a press of the button of the
    // same id.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, ptList.x, ptList.y, this);
    menu.DestroyOwnerDrawMenu();
}
