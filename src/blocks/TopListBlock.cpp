/*
 * Shows the ranking tables of one stock group and keeps them current. AddData fills the tables
 * from the cache file and draws them before it sends a request under m_dwDataID; Data takes a
 * reply under the same id, decodes it into m_tables and the shared stock records, and writes the
 * cache again. RemoveData withdraws that request. Since rows are stored by position, the marked
 * row is looked up again after the cache is read and after a reply is decoded.
 */
#include "blocks/TopListBlock.h"

#include <cstring>

#include "data/DataTables.h"
#include "blocks/BodyReader.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/SystemPath.h"

namespace {

struct TableSpec
{
    const char* pszTitle;
    short nFieldId;
    signed char nDir;
};

// The index here is the table number carried in a reply entry, so the order is part of the
// protocol. A field id shared by two rows is told apart by nDir: -104 is table 0 with -1 and table
// 3 with 1.
const TableSpec kTables[RANK_TABLE_COUNT] = {
    {"换手前几名", -104, -1},      {"5分钟大单前几名", -105, -1}, {"外盘比前几名", -106, -1},
    {"换手后几名", -104, 1},       {"5分钟大单后几名", -105, 1},  {"外盘比后几名", -106, 1},
    {"大买单", -107, 1},           {"大卖单", -107, -1},          {"", -108, 1},
};

}  // namespace

CTopListBlock::CTopListBlock()
{
    m_dwDataID = static_cast<DWORD>(GetDataTables().NextRequestSerial());
    for (int i = 0; i < RANK_TABLE_COUNT; ++i) {
        CRankTable& t = m_tables[i];
        t.m_strTitle = kTables[i].pszTitle;
        t.m_nSortField = kTables[i].nFieldId;
        t.m_nSortDir = kTables[i].nDir;
        t.Clear();
        t.m_nVisibleRows = 6;
    }
}

CTopListBlock::~CTopListBlock() = default;

void CTopListBlock::GetCachePath(CString& strPath)
{
    CString str;
    str.Format("CHZZ%d.dat", m_nGroupIndex);
    strPath = GetAppFolder() + "Temp\\" + str;
}

// The pseudo fields -105 and -108 are scaled like a change percentage, -107 is taken as the plain
// integer, and the rest (-104 and -106 in kTables) go by their own id.
float CTopListBlock::ScaleRankValue(short nFieldId, int nValue)
{
    if (nFieldId == -107) return static_cast<float>(nValue);
    if (nFieldId == -105 || nFieldId == -108) return ScaleFieldValue(FIELD_CHANGE_PERCENT, nValue);
    return ScaleFieldValue(nFieldId, nValue);
}

void CTopListBlock::AddData()
{
    CBlockBase::AddData();
    ReadCache();
    PlaceMarkOnStock();
    Redraw();
    CSockData* pData = GetOrAddRequest(m_dwDataID, MSG_TOP_LIST);
    if (!pData) return;
    pData->m_header.wType = MSG_TOP_LIST;
    // The bits are cleared in the block's own mask, not just in the request, because
    // DecodeTopReply compares the mask in the reply with m_nTypeMask. A mask of 0x800F is kept and
    // sent as 0x0007.
    m_group.m_nTypeMask = static_cast<int>(static_cast<DWORD>(m_group.m_nTypeMask) & ~TOP_LIST_FUND_BITS);
    DWORD dwMask = static_cast<DWORD>(m_group.m_nTypeMask);
    pData->m_nBodyLen = static_cast<short>(PutNetField(pData->m_pBody, &dwMask, 4));
    GetBlockSocket()->SendSockData(m_dwDataID);
}

void CTopListBlock::RemoveData()
{
    NoteMarkedStock();
    WithdrawRequest(m_dwDataID);
}

BOOL CTopListBlock::DecodeTopReply(const BYTE* pBody, int nLength, CDC* pDC)
{
    CBodyReader in(pBody, nLength);
    // The head is 7 bytes: the mask (4), one skipped byte and the entry count (2).
    if (!in.Has(7)) return FALSE;
    if (in.Long() != m_group.m_nTypeMask) return FALSE;
    in.Skip(1);
    // Read as unsigned, so a count above 32767 does not turn negative; the Has test in the loop
    // ends it early when the body holds fewer whole entries.
    const int nEntries = static_cast<WORD>(in.Short());
    for (int n = 0; n < nEntries && in.Has(TOP_LIST_ENTRY_SIZE); ++n) {
        // Every entry is read whole, so one out of range does not shift the rest.
        const int nTable = in.Byte();
        const int nRow = in.Short();
        const int nFullCode = in.Long();
        const int nPreClose = in.Long();
        const BYTE* pName = in.Bytes(GOODS_NAME_SIZE);
        const int nLast = in.Long();
        const int nValue = in.Long();
        if (nTable >= RANK_TABLE_COUNT || nRow < 0 || nRow >= RANK_TABLE_ROWS) continue;

        CRankTable& t = m_tables[nTable];
        CGoods* pGoods = GetDataTables().FindStock(nFullCode);
        // A stock not yet in the table gets a record from its full code: 1600000 gives market 1
        // and code 600000. When AddStock refuses it the record is freed here, and the row is still
        // filled without a stock behind it.
        if (!pGoods && nFullCode >= 0) {
            auto* pNew = new CGoods;
            pNew->m_cMarket = static_cast<signed char>(nFullCode / 1000000);
            pNew->m_nCode = nFullCode % 1000000;
            pNew->InitRecord();
            pNew->SetName(reinterpret_cast<const char*>(pName), GOODS_NAME_SIZE);
            if (GetDataTables().AddStock(pNew) >= 0) pGoods = pNew;
            else delete pNew;
        }
        RankRow& r = t.m_rows[nRow];
        r.nFullCode = nFullCode;
        r.fPreClose = ScaleFieldValue(FIELD_PRECLOSE, nPreClose);
        std::memcpy(r.szName, pName, sizeof(r.szName));
        r.fLast = ScaleFieldValue(FIELD_LAST, nLast);
        r.fValue = ScaleRankValue(t.m_nSortField, nValue);
        if (pGoods) {
            pGoods->m_fValues[FIELD_PRECLOSE] = r.fPreClose;
            pGoods->SetName(r.szName, GOODS_NAME_SIZE);
            pGoods->m_fValues[FIELD_LAST] = r.fLast;
            // The field ids of kTables are negative, so with them the ranked value stays in the
            // row and is not stored in the stock record.
            if (t.m_nSortField >= 0 && t.m_nSortField < GOODS_VALUE_COUNT) pGoods->m_fValues[t.m_nSortField] = r.fValue;
        }
        // The count only grows here: an entry for row 4 makes it at least 5, and rows the reply
        // leaves out keep their former contents.
        if (t.m_nRowCount < nRow + 1) t.m_nRowCount = static_cast<short>(nRow + 1);
        if (pDC && nRow < t.m_nVisibleRows) t.DrawChangedRow(pDC, static_cast<short>(nRow), nTable == m_nCurTable, m_nCurRow);
    }
    // Rows come by position: the mark goes where the marked stock now stands.
    const short nRowBefore = m_nCurRow;
    PlaceMarkOnStock();
    if (pDC && m_nCurRow != nRowBefore) {
        m_tables[m_nCurTable].DrawRow(pDC, nRowBefore, FALSE);
        m_tables[m_nCurTable].DrawRow(pDC, m_nCurRow, TRUE);
    }
    return TRUE;
}

void CTopListBlock::Data(BOOL bDraw)
{
    CSockData* pData = TakeReply(m_dwDataID);
    if (!pData) return;
    if (bDraw && !m_bHide) {
        CBlockDC dc;
        DecodeTopReply(pData->m_pReply, GetReplyLength(pData), dc.Get());
    } else {
        // A hidden block still decodes, so its tables and the stock records stay up to date
        // without drawing.
        DecodeTopReply(pData->m_pReply, GetReplyLength(pData), nullptr);
    }
    // A reply of another mask leaves the tables as they were; they are
    // written all the same.
    WriteCache();
}
