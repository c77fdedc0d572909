// The F10 basic data pane of the single-stock page: a stock's report date,
// share capital, per-share figures and operation advice, asked from the
// quote server (11121), stored in the stock record and drawn as labelled rows.
#pragma once

#include "blocks/BlockBase.h"

class CGoods;

class CF10BaseBlock : public CBlockBase
{
public:
    CF10BaseBlock();

    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void Draw(CDC* pDC, BOOL bErase) override;
    virtual void DrawCaptionedText(CDC* pDC, CRect* pRow, const CString& strCaption, const CString& strText);

    // The value texts of rows 1 to 7 for a record (empty: not shown).
    static CString RowValue(const CGoods& goods, int nRow);

    DWORD m_dwDataID;
};
