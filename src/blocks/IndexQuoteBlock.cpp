/*
 * Keeps a set of quote cells for one index or stock, chosen by the layout, and fills them from the
 * quote server. Init builds the cells, AddData seeds them from the stock record and sends the
 * request, and Data decodes the reply into both the cells and the record before redrawing. Values
 * in a reply carry no field ids, so the order of m_arCells is what ties each value to its cell.
 * The market statistics layout uses a message of its own, addressed by a market byte instead of a
 * stock code.
 */
#include "blocks/IndexQuoteBlock.h"

#include <QGuiApplication>
#include <QScreen>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "blocks/BodyReader.h"
#include "blocks/ChartFactory.h"
#include "blocks/StockPages.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "net/QuoteSocket.h"
#include "net/ReqHeader.h"
#include "net/SockData.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

int g_nTickerState = 0;

namespace {

// Above 0 it replaces the real screen width; 0 leaves the screen in charge.
int g_nTestScreenWidth = 0;

// One cell of a layout: its field id, then the flags Init copies to m_bAltFonts, m_bBold and
// m_bPercentInParens. Negative ids are allowed, but StoreField never writes them to a stock
// record.
struct CellDef
{
    short nField;
    BOOL bLarge;
    BOOL bBold;
    BOOL bParens;
};

// The order of each list is also the order in which values are requested and decoded. The mini
// flag matters only to the headline layout, which then has three cells instead of seven. An
// unknown layout gives no cells.
std::vector<CellDef> CellsOfKind(short nKind, BOOL bMiniIndex)
{
    switch (nKind) {
    case INDEX_LAYOUT_TICKER:
        return {{2, 0, 1, 0}, {24, 0, 1, 0}, {6, 0, 1, 0}};
    case INDEX_LAYOUT_HEADLINE:
        if (bMiniIndex) return {{2, 1, 0, 0}, {24, 1, 0, 0}, {25, 1, 0, 0}};
        return {{2, 1, 0, 0}, {24, 1, 0, 0}, {25, 1, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}};
    case INDEX_LAYOUT_SIDE_LIST:
        return {{2, 0, 0, 0}, {24, 0, 0, 0}, {6, 0, 0, 0}, {5, 0, 0, 0}, {1, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}};
    case INDEX_LAYOUT_MARKET_STATS:
        // The statistics request does not name its fields, so this order must match the order in
        // which the server sends the values. Moving an entry would put numbers in the wrong cells.
        return {{-7, 0, 0, 0}, {-9, 0, 0, 0}, {26, 0, 0, 0}, {27, 0, 0, 0}, {25, 0, 0, 0}, {22, 0, 0, 0},
                {0, 0, 0, 0},  {-3, 0, 0, 0}, {-5, 0, 0, 0}, {-4, 0, 0, 0}, {-2, 0, 0, 0}};
    case INDEX_LAYOUT_STOCK_HEADER:
        return {{2, 0, 1, 0}, {24, 0, 1, 0}, {25, 0, 1, 1}, {5, 0, 1, 0}};
    case INDEX_LAYOUT_TEXT_HEADER:
        return {{2, 0, 1, 0}, {25, 0, 1, 1}};
    case INDEX_LAYOUT_COMPACT:
        return {{2, 0, 1, 0}, {24, 0, 1, 0}, {25, 0, 1, 1}};
    default:
        return {};
    }
}

// A cell's value taken from the stock record before the block's own reply.
// The change and its percent follow the record's last price: a block that
// asks for only one of them (the ticker asks for the change) leaves the other
// as it was, so read as stored the two could disagree ("+33.32 (+0.00%)").
float RecordValue(const CGoods& goods, short nField)
{
    const float fLast = goods.m_fValues[FIELD_LAST];
    const float fPreClose = goods.m_fValues[FIELD_PRECLOSE];
    // With a last price of 11 and a previous close of 10 the change is 1 and the percent 10. Both
    // prices must exceed 0.01, which also keeps the division away from zero; otherwise the stored
    // value is used.
    if ((nField == FIELD_CHANGE || nField == FIELD_CHANGE_PERCENT) && fLast > 0.01f && fPreClose > 0.01f)
        return nField == FIELD_CHANGE ? fLast - fPreClose : (fLast - fPreClose) / fPreClose * 100;
    return goods.GetFieldValue(nField);
}

// Writes a received value into the stock record for a stored field id.
void StoreField(CGoods* pGoods, short nField, float fValue)
{
    // The range check keeps negative ids and ids past the table from indexing outside m_fValues.
    if (pGoods && nField >= 0 && nField < GOODS_VALUE_COUNT) pGoods->m_fValues[nField] = fValue;
}

// Only the two indexes whose codes the bar stores hold have a store; other codes give null, which
// callers must test.
CIndexDayData* IndexStoreOf(int nFullCode)
{
    CDataTables& t = GetDataTables();
    if (nFullCode == t.m_indexBarsSH.m_nFullCode) return &t.m_indexBarsSH;
    if (nFullCode == t.m_indexBarsSZ.m_nFullCode) return &t.m_indexBarsSZ;
    return nullptr;
}

}  // namespace

int GetScreenWidthMetric()
{
    if (g_nTestScreenWidth > 0) return g_nTestScreenWidth;
    QScreen* pScreen = QGuiApplication::primaryScreen();
    return pScreen ? pScreen->geometry().width() : 1024;
}

namespace blocks_testing {
void SetScreenWidth(int cx)
{
    g_nTestScreenWidth = cx;
}
}  // namespace blocks_testing

namespace {

// The index style of the cells: a stock shown in a header (the composite
// page) counts its volume in shares and its amount in tens of yuan, so its
// cells divide as a quote list's do. An unknown code keeps the index style.
BOOL IsIndexLikeCode(long nFullCode)
{
    const CGoods* pGoods = GetDataTables().FindStock(nFullCode);
    return pGoods ? pGoods->IsIndexLike() : TRUE;
}

}  // namespace

// The serial drawn here identifies this block's request for its whole life: sending, taking the
// reply and withdrawing all use it.
CIndexQuoteBlock::CIndexQuoteBlock() : m_dwDataID(static_cast<DWORD>(GetDataTables().NextRequestSerial())) {}

CIndexQuoteBlock::~CIndexQuoteBlock()
{
    DeleteCells();
}

// The block owns its cells through plain pointers, so they are deleted before the list is emptied.
void CIndexQuoteBlock::DeleteCells()
{
    for (CQuoteCell* p : m_arCells) delete p;
    m_arCells.clear();
}

void CIndexQuoteBlock::Init()
{
    // Removing the old cells first lets Init run again, for instance after a layout change,
    // without doubling or leaking them.
    DeleteCells();
    CBlockHost* pHost = GetBlockHost();
    const BOOL bMini = pHost && pHost->IsViewOverview();
    for (const CellDef& cell : CellsOfKind(m_nLayout, bMini)) {
        auto* pCell = new CQuoteCell;
        pCell->m_nFieldId = cell.nField;
        pCell->m_nFullCode = m_nStockId;
        pCell->m_bIndex = IsIndexLikeCode(m_nStockId);
        pCell->m_bAltFonts = cell.bLarge;
        pCell->m_bBold = cell.bBold;
        pCell->m_bPercentInParens = cell.bParens;
        m_arCells.push_back(pCell);
    }
    if (m_nLayout == INDEX_LAYOUT_STOCK_HEADER) {
        m_imgDown5.Load(PIC_ARROW_DOWN_GREEN);
        m_imgUp5.Load(PIC_ARROW_UP_RED);
    } else if (m_nLayout == INDEX_LAYOUT_TEXT_HEADER || m_nLayout == INDEX_LAYOUT_COMPACT) {
        m_imgUp67.Load(PIC_ARROW_UP_RED);
        m_imgDown67.Load(PIC_ARROW_DOWN_GREEN);
    }
}

void CIndexQuoteBlock::SetStockId(long nFullCode)
{
    // For an unchanged code nothing happens, so the cells keep their values.
    if (nFullCode == m_nStockId) return;
    CBlockBase::SetStockId(nFullCode);
    BOOL bThree = FALSE;
    if (m_nLayout == INDEX_LAYOUT_TICKER || m_nLayout == INDEX_LAYOUT_HEADLINE || m_nLayout == INDEX_LAYOUT_SIDE_LIST) {
        CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
        // Three decimals apply only to these three layouts, for Shanghai B shares, funds and
        // warrants. An unknown stock and the other layouts get the default.
        bThree = pGoods && (pGoods->IsShanghaiB() || pGoods->IsFund() || pGoods->IsWarrant());
    }
    const BOOL bIndexLike = IsIndexLikeCode(m_nStockId);
    for (CQuoteCell* p : m_arCells) {
        p->m_fValue = 0;
        p->m_bThreeDecimals = bThree;
        p->m_bIndex = bIndexLike;
    }
}

void CIndexQuoteBlock::LButtonDown(CPoint)
{
    // The Shanghai and Shenzhen indexes open their five-panel pages, the
    // growth-board index its own; any other index its single-index page.
    int nKind = -1;
    if (m_nStockId == 1) nKind = 1;
    else if (m_nStockId == FULLCODE_SZ_INDEX) nKind = 11;
    else if (m_nStockId == 300) nKind = 20;
    ShowIndexPage(nKind, m_nStockId);
}

// The zeros go into the shared stock record as well as the cells, so other readers of that record
// see them too.
void CIndexQuoteBlock::ClearQuoteValues()
{
    CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    for (CQuoteCell* p : m_arCells) {
        p->m_fBase = 1.0f;
        p->m_fValue = 0;
        StoreField(pGoods, p->m_nFieldId, 0);
    }
}

// Codes below 1000000 give 0, the host's Cy index gives 9 and other codes give 1. Without a host,
// 1399300 takes the place of the Cy index.
BYTE CIndexQuoteBlock::GetMarketByte() const
{
    if (m_nStockId < 1000000) return 0;
    CBlockHost* pHost = GetBlockHost();
    const int nCy = pHost ? pHost->GetCyIndexCode() : 1399300;
    return m_nStockId == nCy ? 9 : 1;
}

// Turns a market byte back into the code of the index whose record holds that market's figures.
// Bytes other than 0 and 9 lead to the Shenzhen index.
int CIndexQuoteBlock::GetMarketIndexCode(BYTE byMarket) const
{
    if (byMarket == 0) return 1;
    if (byMarket == 9) {
        CBlockHost* pHost = GetBlockHost();
        return pHost ? pHost->GetCyIndexCode() : 1399300;
    }
    return FULLCODE_SZ_INDEX;
}

void CIndexQuoteBlock::AddData()
{
    CBlockBase::AddData();
    CSockData* pData = GetOrAddRequest(m_dwDataID,
                                       m_nLayout == INDEX_LAYOUT_MARKET_STATS ? MSG_MARKET_STATS : MSG_INDEX_QUOTE);
    if (!pData) return;
    BYTE* pBody = pData->m_pBody;
    int nLen = 0;
    // The body follows the type held in the request's header, not the layout directly.
    if (pData->m_header.wType == MSG_INDEX_QUOTE) {
        CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
        // Until the reply arrives the cells show what the stock record already knows. An unknown
        // stock gets a base of 1 and zero values.
        const float fRef = pGoods ? pGoods->m_fValues[FIELD_PRECLOSE] : 1.0f;
        for (CQuoteCell* p : m_arCells) {
            p->m_fBase = fRef;
            p->m_fValue = pGoods ? RecordValue(*pGoods, p->m_nFieldId) : 0.0f;
        }
        DWORD dwCode = static_cast<DWORD>(m_nStockId);
        nLen += PutNetField(pBody + nLen, &dwCode, 4);
        // The body is the code, the cell count and one field id per cell: seven cells make 4 + 2 +
        // 7 * 2 = 20 bytes.
        WORD wCount = static_cast<WORD>(m_arCells.size());
        nLen += PutNetField(pBody + nLen, &wCount, 2);
        for (CQuoteCell* p : m_arCells) {
            WORD wField = static_cast<WORD>(p->m_nFieldId);
            nLen += PutNetField(pBody + nLen, &wField, 2);
        }
    } else if (pData->m_header.wType == MSG_MARKET_STATS) {
        const BYTE byMarket = GetMarketByte();
        if (CGoods* pIndex = GetDataTables().FindStock(GetMarketIndexCode(byMarket))) {
            for (CQuoteCell* p : m_arCells) {
                p->m_fBase = pIndex->m_fValues[FIELD_PRECLOSE];
                p->m_fValue = pIndex->GetFieldValue(p->m_nFieldId);
            }
        }
        pBody[nLen++] = byMarket;
    }
    pData->m_header.dwBodyLen = static_cast<DWORD>(nLen);
    pData->m_nBodyLen = static_cast<short>(nLen);
    // The send is given only the serial, so the body and both lengths must be complete in the
    // request before this call.
    if (CQuoteSocket* pSocket = GetBlockSocket()) pSocket->SendSockData(m_dwDataID);
    // These two layouts show the seeded values at once instead of waiting for the reply.
    if (m_nLayout == INDEX_LAYOUT_HEADLINE || m_nLayout == INDEX_LAYOUT_SIDE_LIST) DrawNow();
}

void CIndexQuoteBlock::RemoveData()
{
    WithdrawRequest(m_dwDataID);
}

BOOL CIndexQuoteBlock::DecodeQuoteReply(const BYTE* pBody, int nLength)
{
    CBodyReader in(pBody, nLength);
    // The fixed head is 10 bytes: a 4-byte code, a 4-byte previous close and a 2-byte count.
    if (!in.Has(10)) return FALSE;
    // A late reply for the stock shown before is dropped here, before it can touch a record.
    if (in.Long() != m_nStockId) return FALSE;
    const float fPreClose = ScaleFieldValue(FIELD_PRECLOSE, in.Long());
    // Going through WORD keeps the count from turning negative: FFFF hex reads as 65535, and the
    // length check then decides.
    const int nCount = static_cast<WORD>(in.Short());
    CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    // A reply shorter than its count says would leave stale bytes in the
    // later fields: it is dropped whole.
    const BOOL bTaken = nCount == static_cast<int>(m_arCells.size()) && in.Has(4 * nCount);
    if (!in.Has(4 * nCount)) return FALSE;
    // The previous close is kept even when the count does not match the cells. With seven cells
    // and a complete reply of three values it is stored, while the cells stay as they are and the
    // result is FALSE.
    StoreField(pGoods, FIELD_PRECLOSE, fPreClose);
    if (bTaken) {
        for (CQuoteCell* p : m_arCells) {
            p->m_fBase = fPreClose;
            p->m_fValue = ScaleFieldValue(p->m_nFieldId, in.Long());
            StoreField(pGoods, p->m_nFieldId, p->m_fValue);
        }
    }
    if (CIndexDayData* pStore = IndexStoreOf(m_nStockId)) pStore->UpdateToday();
    return bTaken;
}

BOOL CIndexQuoteBlock::DecodeStatsReply(const BYTE* pBody, int nLength)
{
    const int nCells = static_cast<int>(m_arCells.size());
    CBodyReader in(pBody, nLength);
    // One check covers the head and 4 bytes for each cell, so the reads below need none of their
    // own.
    if (!in.Has(MARKET_STATS_HEAD_SIZE + 4 * nCells)) return FALSE;
    const BYTE byMarket = in.Byte();
    if (byMarket != GetMarketByte()) return FALSE;
    CGoods* pIndex = GetDataTables().FindStock(GetMarketIndexCode(byMarket));
    const float fPreClose = ScaleFieldValue(FIELD_PRECLOSE, in.Long());
    const int nShares = in.Long();
    if (pIndex) pIndex->m_fFloatShares = static_cast<float>(nShares) * 1000.0f;
    // Steps over the rest of the head. The cell values start right after it, so this skip and
    // MARKET_STATS_HEAD_SIZE must change together.
    in.Skip(8 + 40);
    // Market 9 has no bar store; its values go only to the cells and the index record.
    CIndexDayData* pStore = byMarket == 0   ? &GetDataTables().m_indexBarsSH
                            : byMarket == 1 ? &GetDataTables().m_indexBarsSZ
                                            : nullptr;
    for (CQuoteCell* p : m_arCells) {
        p->m_fValue = ScaleFieldValue(p->m_nFieldId, in.Long());
        p->m_fBase = fPreClose;
        StoreField(pIndex, p->m_nFieldId, p->m_fValue);
        if (!pStore) continue;
        // Counts of stocks; a value no count can be is taken as 0.
        const float fCount = p->m_fValue;
        // The range is tested before the cast because converting a float that does not fit a short
        // is undefined. A value of 40000 becomes 0, and so does NaN, which fails both comparisons.
        const short nCount = fCount > -32768.0f && fCount < 32768.0f ? static_cast<short>(fCount) : 0;
        if (p->m_nFieldId == FIELD_ADVANCING) pStore->m_nUpCount = nCount;
        else if (p->m_nFieldId == FIELD_DECLINING) pStore->m_nDownCount = nCount;
        else if (p->m_nFieldId == -5) pStore->m_nFlatCount = nCount;
    }
    // Runs after the loop so that the store already holds the new counts.
    if (pStore) pStore->UpdateToday();
    return TRUE;
}

void CIndexQuoteBlock::Data(BOOL)
{
    CSockData* pData = TakeReply(m_dwDataID);
    if (!pData) return;
    if (pData->m_header.wType == MSG_INDEX_QUOTE) {
        DecodeQuoteReply(pData->m_pReply, GetReplyLength(pData));
        switch (m_nLayout) {
        case INDEX_LAYOUT_TICKER:
            // The ticker only marks its rectangle for repainting by the host, while other layouts
            // draw at once.
            if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&m_rect);
            break;
        case INDEX_LAYOUT_MARKET_STATS: break;
        default: DrawNow(); break;
        }
    } else if (pData->m_header.wType == MSG_MARKET_STATS) {
        DecodeStatsReply(pData->m_pReply, GetReplyLength(pData));
        if (m_nLayout == INDEX_LAYOUT_MARKET_STATS) DrawNow();
    }
}

void CIndexQuoteBlock::DrawNow()
{
    // A hidden block still takes its data but paints nothing over whatever covers its place.
    if (m_bHide) return;
    CBlockDC dc;
    if (dc) Draw(dc, TRUE);
}

// Entries count from 0 here but from 1 in the file, so n = 0 reads IndexNa1. A missing entry gives
// "0", and a name is cut to the 39 characters that fit beside the terminator.
CString CIndexQuoteBlock::GetTickerEntryName(int n)
{
    CString strKey;
    strKey.Format("IndexNa%d", n + 1);
    char szName[40] = {};
    const CString strIni = GetAppFolder() + "TVORK.ini";
    GetPrivateProfileString("Indexs", strKey, "0", szName, sizeof(szName), strIni);
    return CString(szName);
}
