// The F10 text screen: one document of a stock's F10 files as scrollable
// lines, up to 16 title tabs from the stock's F10 index, a quote strip of the
// stock, and two picture buttons and two name boxes that step through the
// stock table. The index and the
// documents are fetched from the web-service host on demand and kept under
// the application folder; an error answer is never kept as a document.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "blocks/BlockBase.h"
#include "blocks/ImageButton.h"
#include "blocks/SkinScrollBar.h"
#include "news/WebIndex.h"
#include "news/WebRetry.h"
#include "platform/GdiObjects.h"
#include "platform/Message.h"
#include "platform/StoreWatcher.h"

class CIndexQuoteBlock;

struct F10Tab
{
    CRect rc;
    CString strTitle;
    int nSelected = 0;
    CString strFile;
};

class CTxtBlock : public CBlockBase
{
public:
    CTxtBlock();
    ~CTxtBlock() override;

    void Init() override;
    void SetRect(int left, int top, int right, int bottom) override;
    void Draw(CDC* pDC, BOOL bErase) override;
    int KeyDown(UINT nChar) override;
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnContextCommand(UINT nID) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void OnTimer() override;
    void SetStockId(long nFullCode) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void SwitchStock(long nFullCode);

    // The document name shown now (default document when none is chosen).
    CString DocumentName() const;
    // The positions in the stock table of the stocks just before and just
    // after the shown one (-1 where there is none): the up and the down
    // button, the paging keys and the two name boxes step to them, however
    // the screen was opened.
    std::pair<int, int> NeighbourPositions() const;

    // The stock's last price and change in the header's left band.
    std::unique_ptr<CIndexQuoteBlock> m_pQuote;
    // Step to the stock before (up) and after (down).
    CImageButton m_btnUp, m_btnDown;
    F10Tab m_tabs[16];
    CSkinScrollBar m_scroll;
    std::vector<CString> m_rawLines;
    std::vector<CString> m_lines;
    CString m_strChosen;
    CString m_strPath;
    // The last fetch of the missing document got no answer (the web server
    // down, a server error, a time-out): the screen says so in place of
    // "no document" until it comes.
    BOOL m_bNoAnswer = FALSE;
    // The stock whose F10 index was fetched (0: none yet, or it failed), and
    // that index: the tabs show it whatever stock the shared list was
    // fetched for since.
    int m_nIndexStock = 0;
    CWebList<F10IndexItem>::Snapshot m_index = std::make_shared<const std::vector<F10IndexItem>>();
    int m_nLinesPerPage = 2;
    int m_nLineWidth = 40;
    int m_nCharWidth = 8;
    int m_nLineHeight = 16;
    CRect m_rcText;
    int m_nTenth = 0;
    int m_nTabWidth = 0;
    CRect m_rcName1, m_rcName2, m_rcUp, m_rcDown;
    CRect m_rcLayout;
    BOOL m_bLaidOut = FALSE;
    // The pause after a failed fetch of the document list or the document.
    CWebRetry m_retry;

private:
    // Replaces the shared F10 index with the stock's; TRUE when its answer
    // came whole and read as an index.
    BOOL FetchF10Index();
    void EnsureF10File(const CString& strName);
    void LoadF10Text();
    void LayoutTabs();
    // The shared list was fetched anew for the stock shown: its tabs follow.
    void FollowIndex(const StoreChange& change);
    // The document list or the document shown did not come (the web server
    // down, or an error answer).
    BOOL IsMissing() const;
    // Starts the retry's pause when something is missing, ends it otherwise.
    void NoteMissing();
    // Asks again for what is missing, on the block's worker; the answer is
    // taken on the user-interface thread when the screen still shows that
    // stock.
    void RetryMissing();
    void ShowStockAt(int nIndex);
    void Redraw();
    // Draws a tab's title or a stock's name whole inside its frame, centred:
    // in the box's face when it fits, else in the largest lower face of its
    // kind that fits on one line or, failing that, on two; left out when not
    // even the least face holds it (a narrow window never cuts a word).
    void DrawWhole(CDC* pDC, const CString& strText, const CRect& rc, int nFace);
    // The box faces: the tabs' ordinary and bold faces and the names' face,
    // at a cell height; made once.
    CFont* BoxFont(int nFace, int nHeight);
    std::map<std::pair<int, int>, CFont> m_boxFonts;
    // Puts the buttons in a look (0 normal, 1 pressed, 3 hover) and draws
    // them; FALSE when nothing changed.
    BOOL SetButtonLooks(int nUp, int nDown);

    BOOL m_bRetrying = FALSE;
    std::atomic<int> m_nAbort{0};
    std::thread m_retryWorker;
    // Takes the worker's answer to the UI thread; dropped with the block.
    CMessageTarget m_uiCalls;
    CStoreWatcher m_indexWatch{STORED_F10_INDEX, [this](const StoreChange& change) { FollowIndex(change); }};
};
