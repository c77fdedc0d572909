// A small block with the live quote of one index (or one stock): a fixed set
// of quote cells in one of seven layouts, or the market statistics of one
// exchange. Owners embed it (the ticker strip, the index page, the stock
// and F10 pages); it keeps one standing request, 11005 for the fields of a
// full code or 11020 for the statistics of a market, and writes what arrives
// into the stock record too, so every screen shows the same values.
#pragma once

#include <vector>

#include "blocks/BlockBase.h"
#include "controls/Picture.h"

class CQuoteCell;

constexpr WORD MSG_INDEX_QUOTE = 11005;
constexpr WORD MSG_INDEX_QUOTE_REPLY = 11006;
constexpr WORD MSG_MARKET_STATS = 11020;
constexpr WORD MSG_MARKET_STATS_REPLY = 11021;
// Bytes of an 11021 reply before the cell values.
constexpr int MARKET_STATS_HEAD_SIZE = 57;

// Layout kinds (m_nLayout).
enum : short {
    INDEX_LAYOUT_TICKER = 0,
    INDEX_LAYOUT_HEADLINE = 1,
    INDEX_LAYOUT_SIDE_LIST = 3,
    INDEX_LAYOUT_MARKET_STATS = 4,
    INDEX_LAYOUT_STOCK_HEADER = 5,
    INDEX_LAYOUT_TEXT_HEADER = 6,
    INDEX_LAYOUT_COMPACT = 7,
};

// The ticker entry being drawn; the entry reads its configured name by it.
extern int g_nTickerState;

class CIndexQuoteBlock : public CBlockBase
{
public:
    CIndexQuoteBlock();
    ~CIndexQuoteBlock() override;

    // Recreates the kind's cells (and loads the kind's icons).
    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    // The least height whose rows are as high as the view's text (the side
    // list and the market statistics; 0 for the other layouts).
    int MinHeight() const;
    // The market statistics' first row, under the title: labels and figures
    // share the rows from there.
    int MarketStatsTop() const;
    // Opens the market-index page of the shown index.
    void LButtonDown(CPoint pt) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    // A new code resets the cell values; the same code changes nothing.
    void SetStockId(long nFullCode) override;

    // Every cell to reference 1.0 and value 0, and the shown stock's fields
    // of those ids to 0 (the new trading day starts afresh).
    void ClearQuoteValues();
    void DeleteCells();

    // Decodes one reply body of nLength bytes (11006 or 11021 by wType);
    // FALSE when the reply was not taken (another code or market, another
    // count, or a body shorter than its count needs).
    BOOL DecodeQuoteReply(const BYTE* pBody, int nLength);
    BOOL DecodeStatsReply(const BYTE* pBody, int nLength);
    // The market byte of the 11020 request for the shown code: 0 Shanghai,
    // 9 the CY index, 1 Shenzhen.
    BYTE GetMarketByte() const;
    // The index record of a market byte's statistics.
    int GetMarketIndexCode(BYTE byMarket) const;

    // Draws a sector index's name and code in rc, shrinking the font and
    // wrapping as needed (font 18 selected by the caller).
    void DrawSectorIndexTitle(CDC* pDC, CRect rc, long nFullCode, CString strName);
    // Splits text into up to three lines narrower than nWidth in the
    // selected font and places the suffix after them.
    static void SplitTitleLines(CDC* pDC, int nWidth, CString strText, CString strSuffix, CString& strLine1,
                                CString& strLine2, CString& strLine3);
    // The configured name of ticker entry n (0-based): section Indexs key
    // "IndexNa<n + 1>", "0" when missing.
    static CString GetTickerEntryName(int n);
    // The shown index (or, for the market statistics, the market's index) has
    // not traded today: its change, per cent and arrow stay out.
    BOOL HasNoTrade() const;

public:
    short m_nLayout = INDEX_LAYOUT_TICKER;
    int m_nListMode = 0;
    // The overview's headline leaves out the index's code when its values
    // need the room.
    BOOL m_bNameOnly = FALSE;
    // The text page's header leaves out its "最新：" label when the price and
    // its percentage need the room.
    BOOL m_bPriceLabel = TRUE;
    CString m_strTitle;
    std::vector<CQuoteCell*> m_arCells;
    DWORD m_dwDataID;
    int m_nRowHeight = 0;
    CRect m_rcIcon;
    CDrawnPicture m_imgDown5;
    CDrawnPicture m_imgUp5;
    CDrawnPicture m_imgUp67;
    CDrawnPicture m_imgDown67;

private:
    // Draws at once on the view (transparent background, erase).
    void DrawNow();
    void DrawKindParts(CDC* pDC);
    void DrawTicker(CDC* pDC);
    // Places the ticker entry's three cells by the figures they show,
    // measured in pDC in the cells' font.
    void LayoutTickerCells(CDC* pDC);
    // Places the text page header's price and percentage by what they need
    // in pDC (NULL: nothing measured).
    void LayoutTextHeaderCells(CDC* pDC);
    // Places the stock page header's four figures, each after its label, at
    // least as wide as the figure it shows needs in pDC (NULL: nothing
    // measured).
    void LayoutStockHeaderCells(CDC* pDC);
    void DrawHeadline(CDC* pDC);
    void DrawSideList(CDC* pDC);
    void DrawMarketStats(CDC* pDC);
    void DrawStockHeader(CDC* pDC);
    void DrawTextHeader(CDC* pDC);
    void DrawCompact(CDC* pDC);
    void DrawIcon(CDC* pDC, const CDrawnPicture& up, const CDrawnPicture& down, int x, int y);
};

// The screen width the ticker entries are fitted to (the primary screen's).
int GetScreenWidthMetric();
namespace blocks_testing {
// A screen width for the tests (0: the real one).
void SetScreenWidth(int cx);
}  // namespace blocks_testing
