// The home screen's block: the home web window laid over the view's block
// area (the provider's home page when logged in, the local start page
// otherwise), and underneath it a numbered menu system navigated with Enter,
// Escape, the arrow keys and the mouse and executed by number and position.
// The web-page commands show their pages in the same window. Without a
// browser the block draws the menu itself, so the home screen is never
// empty.
#pragma once

#include <memory>
#include <vector>

#include "blocks/BlockBase.h"

class CMainWebView;
class CWebBrowser;

constexpr UINT START_VIEW_ID = 0xE900;
constexpr char START_PAGE_PATH[] = "MainWeb\\Main.html";

class CStartMenuBlock : public CBlockBase
{
public:
    CStartMenuBlock();
    ~CStartMenuBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    int KeyDown(UINT nChar) override;
    int OnKeyCode(CString) override { return FALSE; }
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    void AppendContextMenu(CMenuEx*, CPoint) override {}
    int OnContextCommand(UINT nID) override;

    // The title and entries of a menu id.
    static void BuildMenu(int nMenu, CString& strTitle, std::vector<CString>& items);
    // The entry under the point, -1 when none.
    int HitTest(CPoint pt) const;
    // The top-left corner of an entry.
    CPoint EntryPos(int nIndex) const;
    // Runs the selected entry; FALSE when it leads into a submenu instead.
    BOOL ExecuteEntry();
    // The address the home window starts with.
    static CString GetStartAddress();

    // -- the home web window
    // Makes the window, hidden, before the main window first shows: a
    // browser added to a window already shown makes it change its drawing
    // surface under the other windows' paints.
    void CreateHomeView();
    void ShowHomeWindow(BOOL bShow);
    void NavigateHome(const CString& strUrl);
    CString GetShownUrl() const;

    int m_nMenu = 0;
    short m_nSel = 0;
    CString m_strTitle;
    std::vector<CString> m_items;
    short m_nMaxLen = 0;
    short m_nRowsPerCol = 10;
    short m_nRowHeight = 1;
    short m_nColWidth = 1;
    short m_nTopMargin = 0;
    short m_nLeftMargin = 0;
    CWebBrowser* m_pShownView = nullptr;
    CWebBrowser* m_pHomeView = nullptr;
    // The home window's keyword hook and keyboard routing.
    std::unique_ptr<CMainWebView> m_pMainWebView;

private:
    void DrawMarker(CDC* pDC, BOOL bShow);
    void EnterSubmenu(BOOL bChanged);
    // Shows a new block as a screen of the view.
    void ShowScreen(CBlockBase* pBlock, int nScreen);
    BOOL SelectSector(class CStockGroup& group);
    CSize BigChar() const;
};
