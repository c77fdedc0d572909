// The per-stock information block: the text of one news item with the short
// list of headlines it belongs to, in a window-like frame of its own (title
// bar with minimise, maximise and close, up to five headline rows with
// previous and next arrows, the "当日信息" tab, the article's title, its
// information line, the text with a scroll bar and a favourites star). The
// news viewer hosts it; screens also float it as a panel without a window.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "blocks/BlockBase.h"
#include "blocks/ImageButton.h"
#include "blocks/SkinScrollBar.h"
#include "news/NewsStore.h"
#include "news/WebRetry.h"
#include "platform/Message.h"
#include "platform/Picture.h"

class CWnd;
class CNewsViewDlg;

// The tip over the favourites star.
constexpr char INFO_MINE_FAVORITE_TIP[] = "加入到[我的收藏]";
constexpr char INFO_MINE_WAITING[] = "请稍等，信息请求中。。。";
// The provider's web host of the built-in favourites address.
constexpr char FAVORITE_WEB_HOST[] = "www.tavrinorlesk.com";

// The favourites address of a class id and news id: the URL list's
// "添加收藏" entry with its "classid=&newsid=" filled in, or the built-in
// address when the list has none.
CString BuildFavoriteUrl(const CString& strListUrl, const CString& strClassId, const CString& strNewsId);
// "93000" -> "9:30:00", "103000" -> "10:30:00"; other lengths unchanged.
CString InfoTimeText(const CString& strTime);

class CInfoMineBlock : public CBlockBase
{
public:
    enum : int { ROWS_PER_PAGE = 5 };
    explicit CInfoMineBlock(int nRowLimit = 8);
    ~CInfoMineBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    int KeyDown(UINT nChar) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;
    // Rebuilds the display lines of the selected row, fetching its text when bFetch.
    void Data(BOOL bFetch) override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;

    // Fetches the selected row's text on the block's worker (one per block;
    // a newer request replaces one not yet started) and hands the text to
    // the user-interface thread, which rebuilds the lines and repaints.
    void ReloadAsync();
    // Waits until the worker has nothing left to fetch (tests, shutdown).
    void WaitForReload();
    // Asks again for the selected row's text when its last fetch failed
    // (the web server was down); nothing otherwise.
    void RetryFailedText();
    // The host's tick while the block shows: a text that failed is asked
    // for again once the retry interval has passed (CWebRetry).
    void OnTimer() override;
    // The favourites request; the reply's verdict ("收藏成功"/"收藏失败"), or
    // empty when the server could not be reached.
    CString SendFavorite(const CString& strUrl);
    // Builds the favourites address of the selected row (an empty class id
    // becomes "000000", in the block too).
    CString FavoriteUrl();
    void ToggleMaximize();

    // The headline rows in view: min(title count, rows per page).
    int VisibleRows() const;
    void PreviousItem();
    void NextItem();

    CNewsStore m_store;
    // Set when the today set holds a stock's own news (a tabbed news pane's
    // 个股 list): their texts come through the per-stock operation.
    int m_bStockNews = 0;
    int m_nSelected = 0;
    int m_nStockCode = 0;

    int m_bStandAlone = 0;
    CRect m_rcHeadlineBar, m_rcTextBar, m_rcText;
    BYTE m_bCloseRequested = 0;
    int m_bNoList = 0;
    CRect m_rcTodayTab, m_rcHistoryTab;
    CRect m_rcNormalWindow;
    int m_nTitleHeight = 25;
    CRect m_rcFrame, m_rcPrevArrow, m_rcNextArrow, m_rcTitleBar;
    BYTE m_bFetchOnSelect = 1;
    int m_bNormalSize = 1;
    CSkinScrollBar m_textScroll;
    int m_nRowsPerPage = ROWS_PER_PAGE;
    int m_nLinesPerPage = 1;
    int m_nTitleCount = 0;
    int m_nLineCount = 0;
    std::vector<CString> m_lines;
    int m_nWrapWidth = 0;
    int m_nFirstRow = 0;
    int m_nFirstLine = 0;
    BYTE m_bTextScrolling = 0;
    int m_nMargin = 1;
    CRect m_rcCaptionArea;
    int m_bTodayTab = 1, m_bHistoryTab = 0;
    int m_nPrevSelected = -1;
    CString m_strCaption;
    CImageButton m_next, m_prev, m_maximize, m_minimize, m_close, m_favorite;
    CPicture m_tabSelected, m_tabNormal;
    CRect m_rcFavorite;
    // The viewer that hosts the block and its window; none in a floating panel.
    CNewsViewDlg* m_pOwnerDlg = nullptr;
    CWnd* m_pOwnerWnd = nullptr;
    // The empty-list state: the index had nothing for the stock.
    BOOL m_bEmptyList = FALSE;
    // Rows kept of a source list.
    int m_nRowLimit = 8;
    // The last fetch of the selected row's text failed: it is not shown.
    BOOL m_bTextFailed = FALSE;
    // The text area says the network failed in place of the waiting text:
    // from a failed fetch of the selected row's text until it comes or
    // another row is asked for (the tries again keep saying it).
    BOOL m_bNoAnswerShown = FALSE;
    // The news id whose text the store holds (empty: none).
    CString m_strTextId;
    CWebRetry m_textRetry;

private:
    void BuildLines(BOOL bFetch);
    void SetTextRange();
    void UpdateCaption();
    void InvalidateAll();
    void SelectRow(int nRow);
    void RunWorker();
    void SetTextFailed(BOOL bFailed);
    // What a fetch of the text of news id strId brought into the store.
    void TakeFetchResult(const CString& strId, BOOL bFilled);

    struct Pending
    {
        int nKind = 0;
        CString strId, strClassId;
        BOOL bStock = FALSE;
        int nGeneration = 0;
    };
    std::thread m_worker;
    std::mutex m_workLock;
    std::condition_variable m_workCv;
    std::unique_ptr<Pending> m_pPending;
    BOOL m_bWorkerBusy = FALSE;
    BOOL m_bStop = FALSE;
    std::atomic<int> m_nAbort{0};
    int m_nGeneration = 0;
    // Takes the worker's text to the UI thread; dropped with the block.
    CMessageTarget m_uiCalls;
};
