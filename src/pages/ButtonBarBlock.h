// The push-button strips along the chart pages' edges. One class serves every
// strip; its kind fixes the buttons, their look and what a click sends: a
// message to the main frame, a menu command, or a key code the view runs.
// A bar never touches the page directly.
#pragma once

#include <vector>

#include "blocks/BlockBase.h"
#include "blocks/ImageButton.h"
#include "platform/StoreWatcher.h"

// Kinds of bar.
enum : int {
    BAR_KIND_SUBCHART = 0,   // 分时走势 委比量比 买卖力道 大单流向 分时DDX
    BAR_KIND_SIDE_PANEL = 1, // 逐笔 分价 龙虎 大单 异动
    BAR_KIND_INDICATOR = 2,  // indicator quick buttons
    BAR_KIND_CHART_FUNC = 3, // 生命线 脑电波 心电图 大单动向 涨跌动因
    BAR_KIND_MARKET = 4,     // market buttons
    BAR_KIND_CHART_PERIOD = 7,
    BAR_KIND_USER_SECTOR = 8,
};

struct CBarButtonItem
{
    CRect rect;
    CString caption;
    int index = 0;
    BOOL current = FALSE;
    int kind = 0;
};

class CButtonBarBlock : public CBlockBase
{
public:
    // A kind-0 bar with the larger fonts.
    CButtonBarBlock();
    explicit CButtonBarBlock(int nType);
    ~CButtonBarBlock() override;

    void Draw(CDC* pDC, BOOL bErase) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;

    void SetKind(int nKind) { m_nKind = nKind; }
    // Builds the indicator buttons from the quick-button file and the
    // formula list (kind 2), in place of those it had.
    void BuildIndicatorButtons();
    // Rebuilds the indicator buttons from chosen names (the indicator-choice
    // dialog's result) and rewrites the quick-button file, which every
    // indicator bar then shows.
    void SetIndicatorButtons(const std::vector<CString>& names);
    // The captions of the buttons in order.
    std::vector<CString> Captions() const;
    // A sub-chart bar's lit button as the intraday chart's layout mode
    // (0 分时走势, 2 委比量比, 1 买卖力道, 10 大单流向, 11 分时DDX); 0 with
    // none lit.
    short LitSubChartLayout() const;
    // Lights the button of the index alone (none for an index no button has),
    // and a sub-chart bar's button of a layout mode (none for a layout
    // without one).
    void LightButton(int nIndex);
    void LightSubChartLayout(short nLayout);
    // An indicator bar's button of a renamed indicator shows and runs the
    // new name in its place (the quick-button file was rewritten with it).
    void FollowIndicatorRename(const CString& strOld, const CString& strNew);

    int m_nKind = 0;
    std::vector<CBarButtonItem*> m_buttons;
    short m_nCurPanel = 0;
    short m_nCurChartButton = 0;
    short m_nCurMarket = 0;
    short m_nCurSector = 0;
    int m_nCurSubChart = -1;
    BOOL m_bDrawCurrent = FALSE;
    CRect m_rcPrev, m_rcNext, m_rcAdd, m_rcToggle;
    // The pictures of the back and forward arrows, the add button and the
    // quote-information toggle, drawn at those rectangles.
    CImageButton m_btnPrev, m_btnNext, m_btnAdd, m_btnToggle;
    BOOL m_bQuoteInfoHidden = FALSE;
    int m_nVisible = 20;
    int m_nFirst = 0;
    std::vector<CString> m_sectorNames;
    // Set by the market-index page before it passes a click on.
    BOOL m_bOnIndexPage = FALSE;
    // The right limit of a kind-3 bar's buttons.
    CRect m_rcLimit;
    int m_nFontHeight = 12;
    // Which of the arrow, add and toggle buttons the pointer is over (hover
    // look), and which is held down.
    int m_nHover = -1;
    int m_nPressed = -1;

private:
    void AddButton(const CString& strCaption, int nIndex, BOOL bCurrent);
    void Click(CBarButtonItem* p);
    int ImageButtonAt(CPoint pt) const;
    void DrawImageButtons(CDC* pDC);
    void Redraw();
    // The quick-button file or the formula list changed: an indicator bar
    // shows the file as it now stands.
    void FollowStored(const StoreChange& change);

    CStoreWatcher m_storeWatch{STORED_ANY, [this](const StoreChange& change) { FollowStored(change); }};
};
