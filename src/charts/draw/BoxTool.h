// The user's drawing tools: the drag trackers, the tool base (which is also
// the rectangle tool) and the sixteen figures on it. A tool keeps its two
// points as data keys and prices x 1000 and makes screen points from them
// whenever it draws, so it stays on its bars whatever the chart's scroll.
// While a drag runs the figure is an XOR rubber band over the finished chart.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/CString.h"
#include "platform/Rect.h"
#include "platform/WinTypes.h"

class CDC;
class CPen;
class CDrawToolBlock;

// Distance from P to the segment (x1, y1)-(x2, y2), single precision.
float SegmentDistance(float x1, float y1, float x2, float y2, float px, float py);
// P within 2 pixels of the segment.
BOOL IsNearSegment(int x1, int y1, int x2, int y2, int px, int py);
// a normalised intersects b.
BOOL RectsOverlap(CRect* a, CRect b);

// Bytes a tool keeps in its file record after the 20-byte name.
constexpr int TOOL_FIELD_AREA = 80;

class CToolTracker
{
public:
    CToolTracker();
    virtual ~CToolTracker();
    CToolTracker(const CToolTracker&) = delete;
    CToolTracker& operator=(const CToolTracker&) = delete;
    // Gets the view's device context for the drag and calls OnTrackBegin.
    virtual void BeginTrack(int x, int y);
    virtual void TrackMove(int x, int y);
    // Calls OnTrackEnd and gives the context back.
    virtual void EndTrack();
    virtual void OnTrackBegin(int x, int y) { (void)x, (void)y; }
    virtual void OnTrackMove(int x, int y) { (void)x, (void)y; }
    virtual void OnTrackEnd() {}

    CDrawToolBlock* m_pOwner = nullptr;

protected:
    // The drag's device context (NULL without a view): the figure is drawn
    // in XOR with the pens of the drawing-line colour, clipped to the price
    // pane; the state is restored when the drag ends.
    CDC* TrackDC() const { return m_pTrackDC; }
    void BeginXor(COLORREF crText);
    void EndXor();
    CPen* SolidPen() const { return m_pSolid.get(); }
    CPen* DottedPen() const { return m_pDotted.get(); }

    CDC* m_pTrackDC = nullptr;
    int m_nSavedDC = 0;
    std::unique_ptr<CPen> m_pSolid;
    std::unique_ptr<CPen> m_pDotted;
};

class BoxTool;

// Moves a drawn tool or one of its end points.
class CXorTracker : public CToolTracker
{
public:
    void OnTrackBegin(int x, int y) override;
    void OnTrackMove(int x, int y) override;
    void OnTrackEnd() override;

    BoxTool* m_pTool = nullptr;
    int m_nPart = 0;  // 1 first point, 2 second point, 3 the whole tool
    CPoint m_ptAnchor;
    CRect m_rcOrigin;
};

class BoxTool : public CToolTracker
{
public:
    BoxTool();

    void OnTrackBegin(int x, int y) override;
    void OnTrackMove(int x, int y) override;
    void OnTrackEnd() override;

    // The final drawing; bSelected draws it in the inverse colour.
    virtual void Draw(CDC* pDC, BOOL bSelected);
    virtual BOOL HasMoved();
    // Inverts the end-point handles (twice restores them).
    virtual void DrawHandles(CDC* pDC);
    // 1 first point, 2 second point, 3 the figure, 0 nothing.
    virtual int HitTestHandle(int x, int y);
    virtual BOOL HitTest(int x, int y);
    virtual void DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL bFinal);
    virtual void ScreenToData();
    virtual void DataToScreen();
    virtual CString GetName() { return "BoxTool"; }
    // Reads the saved fields from at most nLength bytes; the bytes read, 0
    // when too few.
    virtual int Load(const BYTE* p, int nLength);
    // Writes them (room for TOOL_FIELD_AREA bytes); the bytes written.
    virtual int Save(BYTE* p);

    void CopyFrom(const BoxTool* pOther);
    // The owner's price rectangle (empty without an owner).
    CRect PriceRect() const;

    CRect m_rect;  // (left, top) first point, (right, bottom) second; never normalised
    int32_t m_lKey1 = 0;
    int32_t m_lKey2 = 0;
    int32_t m_lPrice1 = 0;
    int32_t m_lPrice2 = 0;
    COLORREF m_crColor = 0;
};

// A tool one click places: its point is the second point.
class PointTool : public BoxTool
{
public:
    BOOL HasMoved() override { return TRUE; }
    void DrawHandles(CDC* pDC) override;
    int HitTestHandle(int x, int y) override;
    CString GetName() override { return "PointTool"; }
};

class LineTool : public BoxTool
{
public:
    void DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL bFinal) override;
    BOOL HitTest(int x, int y) override;
    CString GetName() override { return "LineTool"; }

    CPoint m_ptLine[2];
};

class QSLineTool : public LineTool
{
public:
    void DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL bFinal) override;
    CString GetName() override { return "QSLineTool"; }
};

class GanTool : public BoxTool
{
public:
    void DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL bFinal) override;
    BOOL HitTest(int x, int y) override;
    CString GetName() override { return "GanTool"; }

    int m_nLines = 0;
    CPoint m_ptEnds[7];

protected:
    // Steps 1-4: the vertical case (TRUE: done) or the 1 x 1 line, with the
    // edge x and the distance D at it.
    BOOL DrawBaseLine(CDC* pDC, CPen* pSolid, int* pX, long long* pD);
    void AddEnd(CDC* pDC, int x, int y);
};

class SZTool : public GanTool
{
public:
    void DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL bFinal) override;
    CString GetName() override { return "SZTool"; }

    float m_fRatios[5] = {0.333f, 0.382f, 0.5f, 0.618f, 0.667f};
};

class PXLineTool : public PointTool
{
public:
    ~PXLineTool() override;
    void DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL bFinal) override;

    // The copy being placed; the host takes it at the button-up.
    BoxTool* m_pCopy = nullptr;
    CRect m_rcCopy;
};

class XXHGLineTool : public LineTool
{
public:
    void DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL bFinal) override;
    CString GetName() override { return "XXHGLineTool"; }

    short m_nIndex1 = 0;
    short m_nIndex2 = 0;
    float m_fStart = 0;
    float m_fEnd = 0;
    float m_fAbove = 0;
    float m_fBelow = 0;

protected:
    // The fitted line; FALSE (nothing drawn) when the regression failed.
    BOOL DrawFitted(CDC* pDC, CPen* pSolid, BOOL bFinal);
    BOOL m_bFitted = FALSE;
};

class HGDLineTool : public XXHGLineTool
{
public:
    void DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL bFinal) override;
    BOOL HitTest(int x, int y) override;
    CString GetName() override { return "HGDLineTool"; }

    CPoint m_ptUpper[2];
    CPoint m_ptLower[2];

protected:
    BOOL DrawBand(CDC* pDC, CPen* pSolid, BOOL bFinal);
};

class HGSXLineTool : public HGDLineTool
{
public:
    void DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL bFinal) override;
    BOOL HitTest(int x, int y) override;
    CString GetName() override { return "HGSXLineTool"; }

    CPoint m_ptRay;
    CPoint m_ptUpperRay;
    CPoint m_ptLowerRay;

private:
    BOOL m_bRay[3] = {FALSE, FALSE, FALSE};
};

class GoldLineTool : public BoxTool
{
public:
    GoldLineTool();
    BOOL HasMoved() override;
    void DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL bFinal) override;
    BOOL HitTest(int x, int y) override;
    CString GetName() override { return "GoldLineTool"; }

    std::vector<uint32_t> m_levels;
};

class BDLineTool : public GoldLineTool
{
public:
    BDLineTool();
    CString GetName() override { return "BDLineTool"; }
};

class BFBLineTool : public GoldLineTool
{
public:
    BFBLineTool();
    CString GetName() override { return "BFBLineTool"; }
};

// Most vertical lines a cycle tool draws: a chart of any width shows fewer.
constexpr int MAX_CYCLE_LINES = 4096;

class PeriodLineTool : public BoxTool
{
public:
    void DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL bFinal) override;
    BOOL HitTest(int x, int y) override;
    CString GetName() override { return "PeriodLineTool"; }

    std::vector<uint32_t> m_xLines;
};

class F_PerLineTool : public PointTool
{
public:
    void DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL bFinal) override;
    BOOL HitTest(int x, int y) override;
    CString GetName() override { return "F_PerLineTool"; }

    std::vector<uint32_t> m_xLines;
};

// Bytes of a text tool's text in its file record.
constexpr int TOOL_TEXT_BYTES = 32;

class TextTool : public PointTool
{
public:
    TextTool();
    void DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL bFinal) override;
    BOOL HitTest(int x, int y) override;
    CString GetName() override { return "TextTool"; }
    int Load(const BYTE* p, int nLength) override;
    int Save(BYTE* p) override;

    CString m_strText;
    CRect m_rcText;
};

class ArcTool : public BoxTool
{
public:
    void DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL bFinal) override;
    BOOL HitTest(int x, int y) override;
    CString GetName() override { return "ArcTool"; }
};

class F_ArcTool : public BoxTool
{
public:
    void DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL bFinal) override;
    BOOL HitTest(int x, int y) override;
    CString GetName() override { return "F_ArcTool"; }

    float m_fRatios[5] = {0.333f, 0.382f, 0.5f, 0.618f, 0.667f};
};

// The tool a type name of the tool file stands for; NULL for a name the
// file never holds ("PointTool" included).
std::unique_ptr<BoxTool> CreateToolByName(const char* pszName);
// The tool a tool command (33952..33968) creates; NULL for the others.
std::unique_ptr<BoxTool> CreateToolForCommand(UINT nCmd);
// Cuts a GBK text to at most nBytes bytes without splitting a character.
CString CutOnCharBoundary(const CString& str, int nBytes);
