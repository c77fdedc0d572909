// The news viewer: a modeless popup that shows the text of one news item
// and the list it belongs to, all drawn by its per-stock information block.
// Every news list opens it with a content kind and either one item or a
// source list; a press near the top moves it, the edges size it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "blocks/LineTipWnd.h"
#include "news/InfoMineBlock.h"
#include "platform/Dialog.h"

class CNewsListBlock;
class CNewsTabBlock;

// Posted to the main view when the viewer was closed by its block: the view
// takes the keyboard focus.
constexpr UINT WM_NEWS_VIEWER_CLOSED = 0x75F;

class CNewsViewDlg : public CDialog
{
public:
    enum : UINT { IDD = 404 };
    explicit CNewsViewDlg(CWnd* pParent = nullptr);
    ~CNewsViewDlg() override;

    std::unique_ptr<CInfoMineBlock> m_pInfoBlock;
    CNewsListBlock* m_pSourceList = nullptr;
    CNewsTabBlock* m_pSourceTabs = nullptr;
    CString m_strNewsId;
    CString m_strTitle;
    CString m_strAuthor;
    CString m_strDate;
    CString m_strSource;
    int m_nContentKind = 1;
    CString m_strClassId;
    CString m_strTime;
    std::unique_ptr<CLineTipWnd> m_pTip;
    // Runs once when the user closes the viewer (the opener's own flag).
    std::function<void()> m_onClosed;

    // The block's close button or a double-click in its text: the tip goes,
    // the dialog ends and the main view takes the focus.
    void CloseFromBlock();
    BOOL IsClosed() const { return m_bClosed; }

    // The lists of the source block sorted by their numeric time, ascending;
    // the number of rows whose time is below the key (0 for a key of 93000).
    static int SortByTime(NewsRowSet& set, int nKey);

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
    void OnTimer(UINT nIDEvent) override;

private:
    enum : UINT { VIEWER_TICK_TIMER = 1 };
    void Repaint();
    // 0 none, 1 move, 2 corner, 3 right edge, 4 bottom edge.
    int HitEdge(CPoint pt) const;
    int m_nDrag = 0;
    CPoint m_ptDragStart;
    CRect m_rcDragStart;
    BOOL m_bClosed = FALSE;
};

// The viewers opened by the lists that keep none of their own (the news
// flash): each lives until the user closes it. The source's lists are copied
// when the viewer opens.
CNewsViewDlg* OpenNewsViewer(int nContentKind, CNewsListBlock* pSource, const CString& strTime,
                             const std::vector<CString>& item);
// The same over a news tab block's lists (content kind 1 per stock, 2 the
// market), as the market overview, the composite page and the Level-2
// ranking panel open it; onClosed runs once the user has closed it.
CNewsViewDlg* OpenNewsViewerOnTabs(int nContentKind, CNewsTabBlock* pTabs, std::function<void()> onClosed);
// One item of a news column (content kind 5 with the column's class id), as
// a news link of a web page opens it; the item as for OpenNewsViewer.
CNewsViewDlg* OpenNewsColumnViewer(const CString& strClassId, const std::vector<CString>& item);
// Closes a kept viewer the user has not closed yet; nothing when the pointer
// names no kept viewer any more (it may have been let go).
void CloseKeptNewsViewer(CNewsViewDlg* pViewer);
// Closes every such viewer (the program's end).
void CloseNewsViewers();
// Every open viewer, kept here or by its list, whose article could not be
// fetched (the web server down) asks for it again; the view calls it when
// it asks its screen for its data again.
void RetryNewsViewerTexts();
