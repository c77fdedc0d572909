// The top-lists screen: eight top and bottom lists (turnover, five-minute big
// orders, outer-volume ratio, big buys and sells) of the stocks of one
// sector, asked of the quote server with 11108 and pushed back as it moves;
// the last rankings are kept in "Temp\CHZZ<n>.dat" (with the ranking
// tables' cache layout and date check).
#pragma once

#include "blocks/RankTableBlock.h"

constexpr WORD MSG_TOP_LIST = 11108;
constexpr WORD MSG_TOP_LIST_REPLY = 11109;
constexpr int TOP_LIST_ENTRY_SIZE = 27;
// The fund bits of the type mask, never asked for.
constexpr DWORD TOP_LIST_FUND_BITS = 0x8 | 0x8000;

class CTopListBlock : public CRankTableBlock
{
public:
    CTopListBlock();
    ~CTopListBlock() override;

    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void GetCachePath(CString& strPath) override;

    // Decodes one reply body of nLength bytes into the tables (and the stock
    // records), drawing changed visible rows in pDC when given; FALSE when
    // the mask is not the block's.
    BOOL DecodeTopReply(const BYTE* pBody, int nLength, CDC* pDC);
    // The ranked value of a received integer for a table's field.
    static float ScaleRankValue(short nFieldId, int nValue);
};
