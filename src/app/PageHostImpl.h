// What the stock pages ask of the main frame and view: the bars' messages,
// the size class, the splitter offset and the pointer. Installed by the main
// view while it exists.
#pragma once

#include "pages/PageHost.h"

class CChildView;

class CNewsViewDlg;

class CAppPageHost : public CPageHost
{
public:
    explicit CAppPageHost(CChildView* pView);
    ~CAppPageHost() override;
    void PostFrameMessage(UINT nMessage, WPARAM wParam) override;
    void SendFrameMessage(UINT nMessage, WPARAM wParam) override;
    void PostFrameCommand(UINT nID) override;
    int GetSizeClass() override;
    int GetSplitterOffset() override;
    void SetSplitterOffset(int nOffset) override;
    CPoint GetMousePos() override;
    BOOL IsCtrlDown() override;
    void ShowDetector(BOOL bMainForce, const CString& strCode) override;
    BOOL AskBigOrderThreshold(int& nValue) override;
    BOOL ShowNewsViewer(CBlockBase* pNewsBlock) override;
    void ShowPriceQueryBar() override;
    BOOL PauseReplay(const CBlockBase* pPage) override;
    void ResumeReplay() override;
    void StartAnnualReport(int nFullCode) override;

private:
    CChildView* m_pView;
    // The replay's clock ran when PauseReplay stopped it.
    BOOL m_bReplayRan = FALSE;
    // The composite page's news viewer (kept by the news library).
    CNewsViewDlg* m_pNewsViewer = nullptr;
};

// The main frame hands a page message (0x5be, 0x5c4, 0x5c5) to the view's
// shown single-stock page, and 0xd95 to its shown market-index page; FALSE
// when the shown block is not the page of the message.
BOOL DeliverPageMessage(CChildView* pView, UINT nMessage, WPARAM wParam);
