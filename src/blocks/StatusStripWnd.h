// A strip window bundling the permanent panes of a status line: three
// market-index quote blocks across its top row, and below them the logo,
// the connection-status block and the clock. Its index choice lives in
// section System of "TVORK.ini". CLogoBlock is the strip's logo.
#pragma once

#include <memory>

#include "blocks/BlockBase.h"
#include "controls/Picture.h"
#include "blocks/ClockBlock.h"
#include "blocks/IndexQuoteBlock.h"
#include "platform/StoreWatcher.h"
#include "platform/Wnd.h"

class CLogoBlock : public CBlockBase
{
public:
    CLogoBlock() = default;
    ~CLogoBlock() override;

    void Draw(CDC* pDC, BOOL bErase) override;
    // Opens the provider's site in the browser.
    void LButtonUp(CPoint pt) override;
    // Shows the headline list of the logo (kind 5, category 500).
    void LButtonDblClk(CPoint pt) override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnContextCommand(UINT nID) override;

    static CSize GetLogoSize() { return CDrawnPicture::SizeOf(PIC_LOGO); }
};

// The provider's site the logo opens.
extern const char* const PROVIDER_SITE_URL;
// The code SetIndexCode takes for the stock picker.
constexpr int INDEX_CODE_PICKER = 111111;

class CMyStateWnd : public CWnd
{
public:
    CMyStateWnd();
    ~CMyStateWnd() override;

    void MoveTo(const CRect& rc);
    // 111111 asks for the stock picker; any other code goes to the index
    // block of the last index menu.
    void SetIndexCode(int nCode);
    // Lays the panes out for a client area of cx x cy.
    void Layout(int cx, int cy);
    void PaintStrip(CDC* pDC);
    // The index block of a menu rectangle under a point (1-3), 0 when none.
    int HitMenu(CPoint pt) const;
    // The index code of a menu command, 0 for one that is not an index.
    static int MenuCodeOf(UINT nID);

    CClockBlock m_clock;
    CLogoBlock m_logo;
    std::unique_ptr<CBlockBase> m_pConnState;
    CIndexQuoteBlock m_index1, m_index2, m_index3;
    CRect m_rcClient;
    CRect m_rcMenu1, m_rcMenu2, m_rcMenu3;
    int m_nMenuBlock = 0;
    int m_nBlock3Right = 0;
    // Times the picker was asked for (the picker dialog belongs to the tool
    // dialogs).
    int m_nPickerRequests = 0;

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint(CDC* pDC) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;

private:
    CIndexQuoteBlock* IndexBlock(int n);
    // Gives index block n (1-3) the code and asks for its quote.
    void ShowIndex(int n, int nCode);
    // Another strip chose an index: this one shows the stored three.
    void FollowIndexes();

    CStoreWatcher m_indexWatch{STORED_STRIP_INDEXES, [this](const StoreChange& change) {
                                   if (change.pFrom != this) FollowIndexes();
                               }};
};
