// A page host for the single-stock page's tests: records what the bars post
// to the main frame and delivers sent messages to the page at once.
#pragma once

#include <utility>
#include <vector>

#include "pages/PageHost.h"
#include "pages/PicBlock.h"

namespace pagetest {

class TestPageHost : public CPageHost
{
public:
    TestPageHost()
    {
        SetPageHost(this);
        // Each test's pages start from the default panes and tabs.
        GetPicPageSetup() = PicPageSetup();
    }
    ~TestPageHost() override { SetPageHost(nullptr); }
    void PostFrameMessage(UINT nMessage, WPARAM wParam) override { m_posted.emplace_back(nMessage, wParam); }
    void SendFrameMessage(UINT nMessage, WPARAM wParam) override
    {
        m_sent.emplace_back(nMessage, wParam);
        Deliver(nMessage, wParam);
    }
    void PostFrameCommand(UINT nID) override { m_commands.push_back(nID); }
    int GetSizeClass() override { return m_nClass; }
    int GetSplitterOffset() override { return m_nOffset; }
    void SetSplitterOffset(int nOffset) override { m_nOffset = nOffset; }
    CPoint GetMousePos() override { return m_ptMouse; }
    BOOL IsCtrlDown() override { return m_bCtrl; }
    void ShowPriceQueryBar() override { ++m_nPriceBarShows; }
    BOOL PauseReplay(const CBlockBase* pPage) override
    {
        if (!m_bReplay || (m_pPage && pPage != m_pPage)) return FALSE;
        m_bReplay = FALSE;
        ++m_nReplayPauses;
        return TRUE;
    }
    void ResumeReplay() override { m_bReplay = TRUE; }
    BOOL ShowNewsViewer(CBlockBase* pNewsBlock) override
    {
        m_pViewerNews = pNewsBlock;
        return m_bViewerShown = TRUE;
    }
    // What the main frame does with a page message.
    void Deliver(UINT nMessage, WPARAM wParam)
    {
        if (!m_pPage) return;
        if (nMessage == WM_PAGE_VIEW_TAB) m_pPage->SetViewTab(static_cast<int>(wParam));
        if (nMessage == WM_PAGE_SIDE_PANEL) m_pPage->SetSidePanel(static_cast<int>(wParam));
        if (nMessage == WM_PAGE_CHART_BUTTON) m_pPage->OnChartButton(static_cast<short>(wParam));
    }
    // Delivers what was posted, as the frame's message loop would.
    void DeliverPosted()
    {
        std::vector<std::pair<UINT, WPARAM>> posted;
        posted.swap(m_posted);
        for (const auto& m : posted) Deliver(m.first, m.second);
    }

    CPicBlock* m_pPage = nullptr;
    std::vector<std::pair<UINT, WPARAM>> m_posted, m_sent;
    std::vector<UINT> m_commands;
    int m_nClass = 3;
    int m_nOffset = 15;
    CPoint m_ptMouse{-1, -1};
    BOOL m_bCtrl = FALSE;
    int m_nPriceBarShows = 0;
    BOOL m_bReplay = FALSE;
    int m_nReplayPauses = 0;
    CBlockBase* m_pViewerNews = nullptr;
    BOOL m_bViewerShown = FALSE;
};

}  // namespace pagetest
