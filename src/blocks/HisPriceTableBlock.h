// A full-screen paged table of one stock's bars (time, open, high, low,
// close, volume, amount) for one of nine periods. It asks the quote server
// for the latest records (11015) and pages through them, asking for more when
// the user pages back beyond what it holds; the request stands, so pushes
// keep the last page current.
#pragma once

#include <memory>

#include "blocks/AskedRows.h"
#include "blocks/BlockBase.h"

constexpr WORD MSG_HIS_PRICE_TABLE = 11015;
constexpr WORD MSG_HIS_PRICE_TABLE_REPLY = 11016;
// Bytes of one record of the reply.
constexpr int HIS_PRICE_RECORD_SIZE = 28;

struct HisPriceRow
{
    int nTime = 0;  // YYYYMMDD, or MMDDHHMM for the minute periods
    float fOpen = 0;
    float fHigh = 0;
    float fLow = 0;
    float fClose = 0;
    float fAmount = 0;
    float fVolume = 0;
};

class CHisPriceTableBlock : public CBlockBase
{
public:
    CHisPriceTableBlock();
    ~CHisPriceTableBlock() override;

    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    int KeyDown(UINT nChar) override;
    // "1".."9" choose the period, "08" steps to the next one.
    int OnKeyCode(CString strCode) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void SetStockId(long nFullCode) override;
    CRect RowRect(int nRow) const override;

    void Reset();
    void ClampPage();
    void UpdateRequestCount();
    // FALSE (capacity 0, no rows) when the buffer cannot be allocated.
    BOOL GrowRows();
    void DrawRow(CDC* pDC, int nIndex, BOOL bErase);
    // The 8-byte request body; its length.
    int BuildRequestBody(BYTE* pDst) const;
    // The row of a record index, NULL when it is not held.
    const HisPriceRow* GetRow(int nIndex) const;
    // "日线" .. "60分钟" for 1..9, empty otherwise.
    static CString GetPeriodName(int nPeriod);

public:
    float m_fBase = 1.0f;
    BOOL m_bThreeDecimals = FALSE;
    CString m_strTitle;
    short m_nPeriod = 1;
    std::unique_ptr<HisPriceRow[]> m_pRows;
    short m_nCapacity = 0;
    short m_nTotal = -1;
    short m_nLoadedFirst = 0;
    short m_nLoadedEnd = 0;
    short m_nFirstShown = 0;
    short m_nEndShown = 0;
    short m_nRowsPerPage = 0;
    short m_nRows = 1;
    short m_nTitleHeight = 16;
    short m_nRowHeight = 8;
    short m_nRequestCount = 0;
    DWORD m_dwDataID;
    CAskedRows m_askedRows;

private:
    void Redraw();
    // The page moved or holds more rows: the standing request is sent again
    // when the rows asked for no longer reach back to the page's first row.
    void AskForShownRows();
};

namespace blocks_testing {
// Makes the next row-buffer allocations of the history table fail.
void FailHisPriceRowsAlloc(BOOL bFail);
}  // namespace blocks_testing
