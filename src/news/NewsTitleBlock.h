// The news headline list: headlines asked from the quote server (11117, or
// 11300 for the news window's list) by category, stock and dates, kept as
// headline records, added to the application's news list when new, and shown
// as a paged list from which Enter opens the news text block.
#pragma once

#include <vector>

#include "blocks/BlockBase.h"
#include "data/NewsTitle.h"

class CNewsTitleBlock : public CBlockBase
{
public:
    explicit CNewsTitleBlock(DWORD dwSerial = 0);
    ~CNewsTitleBlock() override;

    void SetTransparent() { m_bTransparent = TRUE; }
    void SetStockId(long nFullCode) override;
    void RequestTodayNews();
    void AddData() override;
    void RequestNewsList();
    void RequestMore();
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    int KeyDown(UINT nChar) override;
    int OnKeyCode(CString strCode) override;
    int OnContextCommand(UINT nID) override;
    void LButtonUp(CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void Draw(CDC* pDC, BOOL bErase) override;

    // The record at a row index, or NULL when it is not loaded.
    const NewsTitleRecord* Row(int nIndex) const;
    // The header caption of the category index.
    static const char* Caption(int nIndex);

    BOOL m_bReturn = FALSE;
    int m_nToday = 0;
    BOOL m_bTransparent = FALSE;
    short m_nCategoryIndex = 0;
    short m_nCategory = 0;
    CString m_strCode;
    short m_nRowHeight = 16;
    std::vector<NewsTitleRecord> m_rows;
    short m_nTotal = -1;
    short m_nCount = 20;
    short m_nLowLoaded = 0;
    short m_nHighLoaded = 0;
    short m_nFirstShown = 0;
    short m_nLastShown = 0;
    short m_nPage = 20;
    short m_nSelected = 0;
    DWORD m_dwDataID;
    BOOL m_bHeader = TRUE;
    BOOL m_bDirty = FALSE;

private:
    // Main-frame panes (serials 101, 103, 104, 105) fetch in the background.
    BOOL IsFramePane() const;
    void WriteRequest(WORD wType, int nFrom, int nTo);
    void CollectLocalRows(BOOL bTodayOnly);
    void UpdateCount();
    void ClampPage();
    void OpenSelected();
    int RowAt(CPoint pt) const;
    void Redraw();
};
