// The right-hand column of the index ticker: the list of the application's
// quote servers with an icon beside the one in use and a scroll bar, and
// below it the connection state and the clock. The ticker holds it as its
// list pane and passes its slots on.
#pragma once

#include <memory>
#include <vector>

#include "blocks/ClockBlock.h"
#include "blocks/ConnStateBlock.h"
#include "blocks/IndexTickerBlock.h"
#include "blocks/SkinScrollBar.h"
#include "platform/Picture.h"

// The icon of the server in use (15 x 15).
constexpr UINT PNG_CURRENT_SERVER = 406;
constexpr COLORREF SERVER_LIST_FILL = RGB(30, 30, 30);
constexpr COLORREF SERVER_LIST_LINE = RGB(73, 73, 73);

// One row: a host entry "name(address)".
struct ServerListEntry
{
    CString name;
    CString address;
    int32_t flag = 0;  // 1: the icon of the server in use
    CRect rectangle;   // where the row was drawn last; empty until then
};

// Splits a host entry into its name (before "(") and address (between the
// parentheses); either is empty when its parenthesis is missing.
void SplitHostEntry(const CString& strEntry, CString& strName, CString& strAddress);

class CIndexListPane : public CBlockBase
{
public:
    CIndexListPane();
    ~CIndexListPane() override;

    // The rows from the session's host list, built once.
    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    // Moves the icon to the row under the point; the connection stays.
    void LButtonDblClk(CPoint pt) override;
    // The servers' rows the list drew last, while it is shown.
    CRect RowRect(int nRow) const override;
    void AddData() override {}
    void Data(BOOL bDraw) override;
    void OnTimer() override {}
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;
    void AppendContextMenu(CMenuEx*, CPoint) override {}
    int OnContextCommand(UINT) override { return TRUE; }

    void DrawList(CDC* pDC);

public:
    std::vector<std::unique_ptr<ServerListEntry>> m_entries;
    CPicture m_imgCurrent;
    int m_nMode = 0;
    CSkinScrollBar m_scrollBar;
    int m_nSavedPos = 0;
    BOOL m_bPressed = FALSE;
};

class CIndexListBlock : public CTickerPane
{
public:
    CIndexListBlock() = default;
    ~CIndexListBlock() override = default;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    // Takes the ticker's expanded flag (m_nLayoutFlag) as its mode first.
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;
    // The list pane's rows, while the list is shown.
    CRect RowRect(int nRow) const override;
    void AddData() override {}
    void Data(BOOL bDraw) override;
    // The clock and the connection state are redrawn on every tick.
    void OnTimer() override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;
    void AppendContextMenu(CMenuEx*, CPoint) override {}
    int OnContextCommand(UINT) override { return TRUE; }

public:
    CClockBlock m_clock;
    CConnStateBlock m_connState;
    CIndexListPane m_pane;
    int m_nMode = 0;
};
