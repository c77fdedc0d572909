// The broadcast pane of the index ticker: today's broadcast items
// ("实时播报"), market news ("大盘资讯") and the chosen news columns, as one
// line that changes item every eight seconds (short ticker) or as a tabbed
// list (tall ticker, the enlarged broadcast page). It asks nothing of the
// quote server: its rows come from the web lists of the web-content thread.
#pragma once

#include <memory>
#include <vector>

#include "blocks/ImageButton.h"
#include "blocks/ImageTabItem.h"
#include "blocks/IndexTickerBlock.h"
#include "blocks/SkinScrollBar.h"
#include "platform/Dialog.h"
#include "platform/Picture.h"
#include "platform/StoreWatcher.h"

constexpr char BROADCAST_TAB[] = "实时播报";
constexpr char MARKET_NEWS_TAB[] = "大盘资讯";
// The tabs when the user chose no column.
constexpr const char* DEFAULT_BROADCAST_TABS[] = {"证券要闻", "大盘资讯", "Tavrin解盘", "实时播报"};
// Ticks an item stays on the line, and ticks of its fade-in.
constexpr int BROADCAST_LINE_TICKS = 40;
constexpr int BROADCAST_FADE_TICKS = 10;
constexpr int BROADCAST_MARKET_ROWS = 10;

// One row of the list.
struct BroadcastItem
{
    CString strTitle;
    CRect rc;
    int bIcon = 1;
    CString strSource;
    CString strTime;  // "%02d:%02d"
    CString strDate;  // YYYYMMDD
    CString strAuthor;
    CString strColumn;
    CString strNewsId;
    int bHighlight = 0;
};

class CLBtInfoBlock : public CTickerPane
{
public:
    CLBtInfoBlock();
    ~CLBtInfoBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;
    void AddData() override;
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    void Data(BOOL bDraw) override;
    void OnTimer() override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;
    int OnContextCommand(UINT nID) override;

    void SetCompact(BOOL bCompact) { m_nLayout = bCompact ? 0 : 1; }
    void RebuildTabs();
    void LoadTabsAndItems();
    void LoadDefaultTabs();
    // The rows of the current tab.
    void LoadItems();
    void LoadColumnItems();
    // Kind 2 "大盘资讯", 4 "实时播报".
    void LoadIndexItems(int nKind);

    CImageButton m_btnSize;
    CImageButton m_btnSizeLine;
    CImageButton m_btnPrev;
    CImageButton m_btnNext;
    CImageButton m_btnCustom;
    CImageButton m_btnFull;
    CPicture m_imgTitle;
    CPicture m_imgSide;
    CSkinScrollBar m_scroll;
    std::vector<std::unique_ptr<CImageTabItem>> m_tabs;
    std::vector<std::unique_ptr<BroadcastItem>> m_items;
    int m_bEnlarged = 0;
    int m_nLayout = 0;
    int m_nTick = 0;
    int m_nFade = 0;
    int m_nLineIndex = 0;
    int m_nLineJump = 0;
    int m_nLineLeft = 150;
    CRect m_rcLine;
    CString m_strLine;
    CString m_strCurTab = BROADCAST_TAB;
    // The window the pane draws in outside a paint when it is not the main
    // view (the popup).
    CWnd* m_pOwnerWnd = nullptr;
    // The text the tabbed list last showed in place of rows (empty: none).
    CString m_strShownEmpty;

protected:
    // The click actions that the enlarged block shares.
    BOOL ScrollBarRelease(CPoint pt);
    BOOL TabOrStepButtons(CPoint pt);
    void TabRowAndRowClick(CPoint pt);
    // The size button of the current layout.
    CImageButton& SizeButton() { return m_nLayout == 0 ? m_btnSizeLine : m_btnSize; }
    void Redraw();
    // How many tabs fit the width (drawing, hovering).
    int ShownTabs(int nPerTab, int nLess) const;

private:
    void LoadImages();
    void DrawList(CDC* pDC);
    void DrawTabs(CDC* pDC);
    void DrawLine(CDC* pDC);
    void DrawButtons(CDC* pDC);
    // The columns were chosen or closed elsewhere (the ticker's pane, the
    // enlarged page, one kept for Back): the tabs follow, the current one
    // kept where it stays.
    void FollowColumns();

    CStoreWatcher m_columnWatch{STORED_NEWS_COLUMNS, [this](const StoreChange& change) {
                                    if (change.pFrom != this) FollowColumns();
                                }};
};

// The enlarged broadcast page (screen 13) and the broadcast popup: always
// tabbed.
class CInfoZoomBlock : public CLBtInfoBlock
{
public:
    CInfoZoomBlock();
    ~CInfoZoomBlock() override;
    void LButtonUp(CPoint pt) override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;
};

// The broadcast popup (Alt+F9): a dialog over the main view holding its own
// enlarged block.
class CInfoZoomDlg : public CDialog
{
public:
    enum : UINT { IDD = 410 };
    explicit CInfoZoomDlg(CWnd* pParent = nullptr);
    ~CInfoZoomDlg() override;

    CInfoZoomBlock m_block;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint(CDC* pDC) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

private:
    void Repaint();
};
