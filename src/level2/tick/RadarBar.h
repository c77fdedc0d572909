// The four radar result bars: floating bars of the main frame, one per radar
// category, each listing the stocks the quote server picked (request 11101)
// under a caption that sums the category up. A shown bar keeps its request
// standing; selecting a row, a click or a double-click on it and Enter open
// its stock in the main view.
#pragma once

#include "level2/tick/RadarData.h"
#include "platform/ControlsList.h"
#include "platform/Wnd.h"

constexpr UINT RADAR_BAR_TEMPLATE = 143;
constexpr UINT RADAR_BAR_LIST_ID = 1048;

// The dynamic-layout mode flags of a bar.
constexpr DWORD LM_STRETCH = 0x01;
constexpr DWORD LM_HORZ = 0x02;
constexpr DWORD LM_MRUWIDTH = 0x04;
constexpr DWORD LM_HORZDOCK = 0x08;
constexpr DWORD LM_VERTDOCK = 0x10;
constexpr DWORD LM_LENGTHY = 0x20;

// How the main frame makes one bar of a category.
struct RadarBarSetup
{
    short nCategory;
    const char* pszCaption;
    const char* pszLeftKey;  // TVORK.ini section Receive
    const char* pszTopKey;
    COLORREF crBack;
};
// The setup of bar n (1-4: 黑马雷达, 快马加鞭, 老马识途, 黑马金牌榜); NULL for another n.
const RadarBarSetup* GetRadarBarSetup(int n);
// The floating position from the settings: a left edge that is negative or
// not left of the desktop's right edge becomes 0, a top edge that is negative
// or not above its bottom edge 300.
CPoint RadarBarPosition(int nLeft, int nTop, int cxDesktop, int cyDesktop);

class CRadarBar : public CWnd
{
public:
    explicit CRadarBar(short nCategory);
    ~CRadarBar() override;

    // Makes the bar (hidden) as a floating window of the frame at its saved
    // position; FALSE when that fails.
    BOOL CreateBar(CWnd* pParentFrame, const RadarBarSetup& setup, BOOL bResizable);
    // The bar's size asked by a layout of nLength with the mode flags.
    CSize CalcDynamicLayout(int nLength, DWORD dwMode);
    // Shows or hides the bar: showing asks the list and gives the list the
    // keyboard (the bar is activated), hiding withdraws the request.
    void ShowBar(BOOL bShow);
    // The width the bar needs to show all its columns whole.
    int ColumnsWidth() const;
    // Widens the bar to its columns' width; never narrows it.
    void GrowToColumns();

    virtual void RequestData();
    virtual void CancelData();
    virtual void ProcessData();
    // A new trading day: the rows and the caption of the day before go, and a
    // shown bar asks again.
    void Restart();
    // The user has the bar shown (also while it steps aside with its frame).
    BOOL IsShown() const { return m_bShown; }
    // Where the bar was when the user last hid it (empty before).
    CRect GetPlaceLeft() const { return m_rcLeft; }

    // Sorts by a column as a click on its header does.
    void SortByColumn(int nColumn);
    CString GetCaption() const { return m_strCaption; }

    CListCtrl m_list;
    CSize m_sizeDocked;
    CSize m_sizeFloating;
    BOOL m_bResizable = FALSE;
    short m_nCategory;
    short m_nSortDirection = 1;
    short m_nSortColumn = -1;
    int m_dwDataID;
    short m_nSelected = -1;
    int m_nSelectedCode = -1;

protected:
    void OnSize(UINT nType, int cx, int cy) override;
    void OnClose() override;
    BOOL OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult) override;

private:
    BOOL m_bShown = FALSE;
    CRect m_rcLeft;
    CString m_strCategory;
    void RestoreSelection();
    // Hands a key the list does not use to the main view; TRUE when it did.
    BOOL OnListKey(UINT nKey);
    // Opens the stock of the row in the main view (unless it shows it).
    void OpenRow(int nItem);
    CString m_strCaption;
};
