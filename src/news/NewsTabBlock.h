// The per-stock news tab: a small news pane with the tabs "个股" (the
// headlines of the stock's per-stock news index, downloaded on the store's
// worker) and "市场" (today's market commentary), a scroll bar and hover
// selection.
#pragma once

#include <memory>

#include "blocks/BlockBase.h"
#include "blocks/SkinScrollBar.h"
#include "news/NewsStore.h"
#include "platform/Message.h"

class CNewsTabBlock : public CBlockBase
{
public:
    CNewsTabBlock();
    ~CNewsTabBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    int KeyDown(UINT nChar) override { return TRUE; }
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void LButtonDblClk(CPoint pt) override {}
    // The headlines the last drawing showed, top to bottom.
    CRect RowRect(int nRow) const override;
    void AddData() override;
    void Data(BOOL bDraw) override;
    // The screen's tick: a stock index that got no answer is asked for
    // again once the retry pause has passed, and the pane is drawn again
    // when what it would say has changed (rows came, the web answered or
    // failed).
    void OnTimer() override;
    // What the shown tab says in place of rows it has none of: the web's
    // state while nothing came, that the stock has no news, else empty.
    CString EmptyText() const;

    // The text cut at n bytes on a character boundary: the part after the cut
    // (tail) or up to and including it (head).
    static CString CutText(const CString& strText, int n, BOOL bTail);
    // "93000" -> "9:30:00", "103000" -> "10:30:00"; other texts as they are.
    static CString TimeWithColons(const CString& strTime);

    CNewsStore m_store;
    CSkinScrollBar m_scroll;
    int m_nRowStep = 16;
    CRect m_rcStockTab, m_rcMarketTab;
    CString m_strStockCaption = "个股";
    CString m_strMarketCaption = "市场";
    int m_nVisibleRows = 1;
    int m_nRowCount = 0;
    int m_nFirstRow = 0;
    BYTE m_bStockTab = 1;
    BYTE m_bMarketTab = 0;
    int m_bMarket = 1;
    int m_bStockNews = 0;
    int m_nSelected = 0;
    CRect m_rcRows[30];
    CRect m_rcContent;
    int m_nRowHeight = 16;

private:
    void Reload();
    void StartDownload();
    // What the last drawing said in place of rows.
    CString m_strShownEmpty;
    void Redraw();
    int RowAt(CPoint pt, int nFrom, int nCount) const;
    // Takes the download's end to the UI thread; dropped with the block.
    CMessageTarget m_uiCalls;
};
