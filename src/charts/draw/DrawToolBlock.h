// The chart block base of the intraday and the K-line chart: the coordinate
// operations every chart answers (the drawing tools, the range rubber band
// and the cursor read-outs use nothing else of a chart), the redraw guard
// that keeps data arrivals from repainting under a drag, and the host of the
// user's drawing tools with their per-stock, per-period file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "blocks/BlockBase.h"
#include "charts/draw/BoxTool.h"
#include "platform/StoreWatcher.h"

// Tool commands of the drawing-tool bar and the view's routing.
enum : UINT {
    ID_DRAW_TOOLBAR = 32807,
    ID_DRAW_MODE_OFF = 32808,
    ID_SECTORS_OF_STOCK = 32821,
    ID_TOOL_SELECT = 33951,
    ID_TOOL_PARALLEL = 33956,
    ID_TOOL_TEXT = 33965,
    ID_TOOL_DELETE = 33969,
    TOOL_CMD_OFF = 1,
};

// Mouse pointers of the tool host (cursor resources of the application).
enum : int {
    TOOL_CURSOR_ARROW = 0,
    TOOL_CURSOR_PENCIL = 155,
    TOOL_CURSOR_MOVE = 156,
    TOOL_CURSOR_SIZE = 157,
};

// The header text of a drawing-tool file.
extern const char* const DRAW_TOOL_MAGIC;
// Tools of a tool file's bytes (header and record checks as the loader
// does them); empty for a file of another kind.
std::vector<std::unique_ptr<BoxTool>> ParseToolFile(const BYTE* p, size_t nLength);
// The bytes of a tool file holding the tools.
std::string BuildToolFile(const std::vector<std::unique_ptr<BoxTool>>& tools);

class CDrawToolBlock : public CBlockBase
{
public:
    CDrawToolBlock();
    ~CDrawToolBlock() override = default;

    // Draws what the tool host shows over the chart; the derived chart calls
    // it after drawing itself.
    void Draw(CDC* pDC, BOOL bErase) override;
    // The tool host's mouse: a tool command's drag creates a tool, select
    // mode picks and moves one, drawing mode off drags a range. A derived
    // chart that has its own click handling gets the release of a plain
    // click through its own LButtonUp with m_nToolCmd 0.
    void LButtonDown(CPoint pt) override;
    void RButtonDown(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void RButtonUp(CPoint pt) override;
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnCommand(UINT nID) override;
    int OnUpdateCommand(CCmdUI* pCmdUI) override;

    // -- coordinates (view client coordinates)
    // Data index under x; -1 when the chart holds no data.
    virtual short XToIndex(int x) = 0;
    // x of the centre of an index's slot.
    virtual int IndexToX(short nIndex) = 0;
    // The key a tool stores for x (HHMM or the bar date) and its x.
    virtual int XToData(int x) = 0;
    virtual int DataToX(int nKey) = 0;
    virtual float YToPrice(int y) = 0;
    virtual int PriceToY(float fPrice) = 0;
    // The least-squares line over the closing values of first..last; FALSE
    // (outputs untouched) when the range is unusable.
    virtual BOOL CalcRegression(short nFirst, short nLast, float* pStart, float* pEnd, float* pMaxAbove,
                                float* pMaxBelow) = 0;
    virtual CRect* GetPriceRect(CRect* pOut) = 0;
    virtual void ShowRangeStat(const CRect* pRange) = 0;
    // The index of the chart's tool file (the chart period; 0 intraday).
    virtual int GetToolFileIndex() { return 0; }

    // -- the tool list
    int GetToolCursor(int x, int y);
    void RemoveTool(BoxTool* pTool);
    // The selected tool removed, the file written and the block redrawn;
    // FALSE when no tool is selected.
    BOOL RemoveSelectedTool();
    void DeleteAllTools();
    void DrawTools(CDC* pDC);
    BoxTool* HitTestTools(int x, int y, int* pPart);
    // The chart's stock's tool file of GetToolFileIndex replaces the list.
    void LoadTools();
    // The list written over the file (through a temporary file); every other
    // chart of the stock and period (on the page, kept for Back, in a
    // floating window) then reads the file again, so none keeps or writes
    // back an older list. When the write fails the user is told and the list
    // goes back to what the file holds.
    BOOL SaveTools();
    // The chart's tool file; empty without a stock.
    CString GetToolFile();
    // Drawing mode: tools shown, drags make tools.
    BOOL IsDrawMode() const { return m_nToolCmd >= ID_TOOL_SELECT && m_nToolCmd <= ID_TOOL_DELETE; }

    // The view's time and value labels beside the pointer hidden: what they
    // tell belongs to the chart as it was before a new scale, layout, stock
    // or period.
    void HideCursorTips();

    // -- redraw guard
    // A drag starts: data arrivals only note that a repaint is due.
    void BeginDrag() { m_bRedrawAllowed = 0; }
    // The drag ends: one full repaint when one was held back.
    void EndDrag();
    // What a derived chart calls when new data want a full repaint: TRUE
    // when it may draw now, else the repaint is noted for EndDrag.
    BOOL RequestFullRedraw();

public:
    int m_bRedrawAllowed = 1;
    int m_bRedrawPending = 0;
    // 1: drawing mode off; 33951..33969 the tool commands of the tool host.
    unsigned int m_nToolCmd = 1;
    CXorTracker m_tracker;
    std::unique_ptr<BoxTool> m_pNewTool;
    // The command m_pNewTool was made for: a tool chosen while it is dragged
    // does not change what the release does with it.
    unsigned int m_nNewToolCmd = 0;
    std::vector<std::unique_ptr<BoxTool>> m_tools;
    // The last range rubber band dragged with drawing mode off.
    CRect m_rcDragged;

private:
    // Another chart wrote a tool file: this one's is read again.
    void FollowToolFile(const StoreChange& change);

    CStoreWatcher m_toolWatch;

    void ButtonDown(CPoint pt);
    void ButtonUp(CPoint pt, BOOL bRight);
    // The selected tool's handles hidden and the selection cleared.
    void ClearSelection();
    BOOL ToolCommandsAllowed() const;
};

// The block redrawn whole (erasing) on a fresh view device context; nothing
// while it is hidden or its screen is not the one shown (IsBlockShown).
void RedrawBlock(CBlockBase* pBlock);

// The strip at the right of rcChart, the area about to be given to a chart,
// that a chart with drawing tools leaves the shown drawing-tool bar: rcChart
// is cut short of it, so the bar covers none of the chart's bars and no pane
// beside it. Empty, rcChart whole, while the bar is hidden or for a block
// without drawing tools.
CRect TakeDrawToolStrip(const CBlockBase* pChart, CRect& rcChart);
