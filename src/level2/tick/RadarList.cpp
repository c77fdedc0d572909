/*
 * Sends radar requests and turns the decoded replies into rows of a list control. A request goes
 * out under the caller's serial, and ApplyRadarPage later merges the decoded rows into the list.
 * The full code stored as item data links the steps: merging finds a stock's row by it, and the
 * sort callback receives it instead of a row number. No state is held here between calls; what was
 * shown before is read back from the list itself.
 */
#include "level2/tick/RadarList.h"

#include <utility>

#include "blocks/BlockBase.h"
#include "blocks/QuoteCell.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"

void SendRadarRequest(DWORD dwSerial, short nCategory)
{
    CQuoteSocket* pSocket = GetBlockSocket();
    if (!pSocket) return;
    CSockData* pData = GetOrAddRequest(dwSerial, MSG_RADAR);
    if (!pData) return;
    pData->m_header.wType = MSG_RADAR;
    // The category travels as two bytes, high byte first: 101 goes out as 0x00, 0x65.
    pData->m_pBody[0] = static_cast<BYTE>(static_cast<WORD>(nCategory) >> 8);
    pData->m_pBody[1] = static_cast<BYTE>(nCategory);
    pData->m_nBodyLen = 2;
    pSocket->SendSockData(dwSerial);
}

void CancelRadarRequest(DWORD dwSerial)
{
    CQuoteSocket* pSocket = GetBlockSocket();
    if (pSocket && pSocket->GetSockData(dwSerial)) WithdrawRequest(dwSerial);
}

int FindRadarItem(const CListCtrl& list, int nFullCode)
{
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (static_cast<int>(list.GetItemData(i)) == nFullCode) return i;
    return -1;
}

void ApplyRadarPage(CListCtrl& list, int nCategory, const RadarReplyHeader& h, const std::vector<RadarRow>& rows,
                    BOOL bNameFirst, COLORREF crText)
{
    if (h.byUpdate == 0 && h.nFirstIndex == 0) list.DeleteAllItems();
    // The decoder puts the code first for the two categories of the window's
    // list; the bars show the name first in all four.
    const BOOL bSwap = bNameFirst && (nCategory == RADAR_TODAY_SCAN || nCategory == RADAR_TRACKING);
    for (const RadarRow& row : rows) {
        // History rows are not matched against the list, so two rows of one stock both stay. In
        // the other categories a later row overwrites the texts of the row already there, which
        // keeps its place.
        int nItem = nCategory == RADAR_HISTORY ? -1 : FindRadarItem(list, row.nFullCode);
        if (nItem < 0) {
            nItem = list.InsertItem(list.GetItemCount(), "");
            if (nItem < 0) continue;
            // The cast through unsigned keeps a negative code from being sign-extended into a
            // 64-bit DWORD_PTR; FindRadarItem narrows it back to int before it compares.
            list.SetItemData(nItem, static_cast<DWORD_PTR>(static_cast<unsigned>(row.nFullCode)));
        }
        // Before its first trade a stock has no price and no move today: the
        // dash in both, as every quote pane shows, not 0.00 and -100.00%.
        const BOOL bNoTrade = row.nPrice >= 0 && HasNoTradeToday(static_cast<float>(row.nPrice / 1000.0));
        for (size_t k = 0; k < row.texts.size(); ++k) {
            size_t nColumn = k;
            // With the swap, text 0 goes to column 1 and text 1 to column 0. The dash test below
            // therefore looks at the target column, not at k.
            if (bSwap && k < 2) nColumn = 1 - k;
            const BOOL bToday = nColumn == 2 || nColumn == 3;
            list.SetItemText(nItem, static_cast<int>(nColumn), bNoTrade && bToday ? CString(CELL_DASH_TEXT) : row.texts[k]);
        }
        list.SetItemColor(nItem, crText);
    }
}

BOOL FitRadarColumns(CListCtrl& list)
{
    BOOL bWidened = FALSE;
    for (int c = 0; c < list.GetColumnCount(); ++c) {
        const int cxFit = list.GetColumnFitWidth(c);
        if (cxFit <= list.GetColumnWidth(c)) continue;
        list.SetColumnWidth(c, cxFit);
        bWidened = TRUE;
    }
    return bWidened;
}

namespace {

struct SortContext
{
    const CListCtrl* pList;
    int nCategory;
    int nColumn;
    int nDirection;
};

int CompareRows(LPARAM a, LPARAM b, LPARAM pContext)
{
    const SortContext* c = reinterpret_cast<const SortContext*>(pContext);
    // The callback is handed item data, so both rows have to be looked up again to read their
    // texts. A code that is not found compares as equal.
    const int i = FindRadarItem(*c->pList, static_cast<int>(a)), j = FindRadarItem(*c->pList, static_cast<int>(b));
    if (i < 0 || j < 0) return 0;
    const CString strA = c->pList->GetItemText(i, c->nColumn), strB = c->pList->GetItemText(j, c->nColumn);
    const int n = CompareRadarTexts(c->nCategory, c->nColumn, c->nDirection, strA, strB);
    // The comparison puts equal texts before each other in direction 3; the
    // sort needs them equal.
    if (n < 0 && CompareRadarTexts(c->nCategory, c->nColumn, c->nDirection, strB, strA) < 0) return 0;
    return n;
}

}  // namespace

void SortRadarList(CListCtrl& list, int nCategory, int nColumn, int nDirection)
{
    if (nColumn < 0 || nCategory == RADAR_HISTORY) return;
    SortContext context{&list, nCategory, nColumn, nDirection};
    list.SortItems(&CompareRows, reinterpret_cast<DWORD_PTR>(&context));
}
