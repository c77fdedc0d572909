// The news home page: one composite screen of the main view with the column
// button bar across the top, the menu navigation on the left and, on the
// right, the hot-keyword strip, the topic caption bar and the news list. The
// page filters the news-column headlines by the view's current column or
// keyword (NewsHomeFilter); its parts meet only through that filter and the
// page's click routing.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "blocks/BlockBase.h"
#include "news/HotKeyBlock.h"
#include "news/MenuNavBlock.h"
#include "news/NewsHost.h"
#include "news/StockNewsBlock.h"
#include "news/WebDownload.h"
#include "news/WebRetry.h"
#include "platform/Message.h"
#include "platform/Picture.h"

// The view's filter; a process-wide one while no view serves it.
NewsHomeFilter& GetHomeFilter();
// The caption bar's text while no topic is set.
constexpr char NEWS_HOME_DEFAULT_TOPIC[] = "焦点资讯>>证券要闻";

class CFocusNewsBlock : public CBlockBase
{
public:
    ~CFocusNewsBlock() override;
    void Init() override {}
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint) override {}
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint) override {}
    int MouseWheel(UINT, short, CPoint) override { return TRUE; }
    void LButtonDblClk(CPoint) override {}
    void OnTimer() override {}
    int OnContextCommand(UINT) override { return TRUE; }

    CRect m_rcCaption;
};

class CNewsColumnBlock : public CBlockBase
{
public:
    enum : int { BUTTON_COUNT = 9, BUTTON_WIDTH = 85, BUTTON_MIN_GAP = 6, BUTTON_PADDING = 4 };
    CNewsColumnBlock();
    void Init() override {}
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint) override {}
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT, short, CPoint) override { return TRUE; }
    void OnTimer() override {}
    int OnContextCommand(UINT) override { return TRUE; }

    static const char* const s_captions[BUTTON_COUNT];
    int m_nButtonCount = BUTTON_COUNT;
    CRect m_rcButtons[BUTTON_COUNT];
    int m_nHighlight = 0;
    CPicture m_highlight;
    // The buttons' width, set by the layout.
    int m_nButtonWidth = BUTTON_WIDTH;

private:
    int MeasureButtonWidth() const;
    int ButtonAt(CPoint pt) const;
    void InvalidateButtons(int nOld, int nNew);
};

class CNewsHomeBlock : public CBlockBase
{
public:
    CNewsHomeBlock();
    ~CNewsHomeBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;
    void OnTimer() override;
    int OnContextCommand(UINT) override { return TRUE; }
    // Enter searches the keyword typed (an empty box: the column again) when
    // it is not the one the list shows, else opens the highlighted headline.
    void Char(UINT nChar) override;

    // Asks again for the hot keywords when their download failed (the web
    // server down), as the view asks its screen for its data again; the
    // page's tick asks again too, paced (CWebRetry), while it shows.
    void AddData() override;
    // The hot-keyword download on the page's worker: fetches hotkey.xml from
    // the web-service host into the local copy and hands the keywords to the
    // user-interface thread. Runs while none runs and none has come; the
    // destructor stops and joins it.
    void StartHotKeyDownload();
    // The download's body, on the worker: Ok with the keywords, or how the
    // fetch failed (a file that is no XML document is an HttpStatus).
    static WebDownloadResult DownloadHotKeys(const std::atomic<int>* pAbort, std::vector<CString>& keys);

    // The column menu and the news list that the web-content thread brought
    // after the page opened without them (the web server down), from the
    // page's tick: neither waits for a click.
    void ShowListsThatCame();

    CHotKeyBlock m_hotKeys;
    CMenuNavBlock m_menuNav;
    CFocusNewsBlock m_focus;
    CNewsColumnBlock m_columns;
    CStockNewsBlock m_list;
    CRect m_rcPage, m_rcHotKeys, m_rcMenu, m_rcList, m_rcCaption, m_rcColumns;
    // The pause after a failed keyword download.
    CWebRetry m_hotKeyRetry;

private:
    // The sub-block whose rectangle holds the point, in the order strip,
    // menu, caption bar, column bar, list.
    CBlockBase* BlockAt(CPoint pt);
    void InvalidateRect(const CRect& rc);

    std::thread m_worker;
    std::atomic<int> m_nAbort{0};
    // The keywords' download: none yet or failed, running, or come.
    enum : int { HOT_KEYS_MISSING, HOT_KEYS_RUNNING, HOT_KEYS_COME };
    std::atomic<int> m_nHotKeyState{HOT_KEYS_MISSING};
    // Takes the worker's keywords to the UI thread; dropped with the page.
    CMessageTarget m_uiCalls;
};
