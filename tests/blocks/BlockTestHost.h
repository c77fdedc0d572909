// The main view as the blocks see it, for the block tests: a backing image
// the blocks draw on, the view's fonts and character cells, a quote socket
// that is never connected (records and queue only), the news list, and what
// the blocks asked of the view.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "blocks/BlockHost.h"
#include "blocks/ChartFactory.h"
#include "data/NewsTitle.h"
#include "data/StockGroup.h"
#include "platform/BackingImage.h"
#include "platform/GdiObjects.h"

class CDialog;
class CQuoteSocket;

namespace blocktest {

// The application object Qt needs for fonts and widgets.
void EnsureApp();

// Answers the column setup dialog (科目设置) as a user adding a column: the
// first field offered goes in before the first column, then OK.
void AddFirstOfferedColumn(CDialog* pDialog);

class TestHost : public CBlockHost
{
public:
    // A host over its own unconnected quote socket, or over the given one.
    explicit TestHost(int cx = 1280, int cy = 800, CQuoteSocket* pSocket = nullptr);
    ~TestHost() override;

    CDC* GetDC() override;
    void ReleaseDC(CDC* pDC) override;
    void Invalidate(const CRect* pRect) override;
    CFont* GetFont(int nIndex) override;
    CSize GetCharSize(BOOL bAltFonts) override { return bAltFonts ? m_sizeAlt : m_sizeChar; }
    BOOL IsViewOverview() const override { return m_bOverview; }
    CRect DrawTabButton(CDC* pDC, BOOL bSelected, int x, int y, const CString& strText, COLORREF crText,
                        COLORREF crFill, const CRect& rcLimit, COLORREF crLine, int nMarkRoom) override;
    BOOL GetSectorIndexName(int nCode, CString& strName) override;
    CPoint ClientToScreen(CPoint pt) override { return CPoint(pt.x + m_ptOrigin.x, pt.y + m_ptOrigin.y); }
    CWnd* GetViewWnd() override { return m_pViewWnd; }
    // Answers through m_selectGroups; without one the user cancels.
    BOOL SelectGroups(int nMode, int nFullCode, std::vector<SelectedGroupItem>& items) override
    {
        items.clear();
        return m_selectGroups ? m_selectGroups(nMode, nFullCode, items) : FALSE;
    }
    CQuoteSocket* GetDataSocket() override { return m_pSocket; }
    void ShowScreen(CBlockBase* pBlock, int nScreen) override;
    BOOL IsNewsBadgeOn() const override { return m_bNewsBadge; }
    int GetNewsCount() const override { return static_cast<int>(m_news.size()); }
    const NewsTitleRecord* GetNewsAt(int nIndex) const override;
    // The day's news index is the same list here.
    std::shared_ptr<const std::vector<NewsTitleRecord>> GetTodayNews() const override
    {
        return std::make_shared<const std::vector<NewsTitleRecord>>(m_news);
    }
    void RunKeyCommand(const CString& strCode) override { m_codes.push_back(strCode); }
    void RunFrameCommand(UINT nID) override { m_frameCommands.push_back(nID); }
    int TakeTrafficBytes(BOOL bSent) override
    {
        int& n = bSent ? m_nSentBytes : m_nReceivedBytes;
        const int nTaken = n;
        n = 0;
        return nTaken;
    }
    void HideLineTip() override { ++m_nTipHides; }

    void ShowTip(int nTip, const CRect& rcClient, const CString& strText) override
    {
        m_tips[nTip == 1 ? 0 : 1] = {TRUE, rcClient, strText};
    }
    void HideTip(int nTip) override { m_tips[nTip == 1 ? 0 : 1].bShown = FALSE; }
    void SetCursorPos(CPoint ptClient) override { m_cursorMoves.push_back(ptClient); }
    BOOL IsFrameMaximized() const override { return m_bMaximized; }
    void PostFrameCommand(UINT nID) override { m_frameCommands.push_back(nID); }
    void ViewKeyDown(UINT nChar) override { m_viewKeys.push_back(nChar); }
    void ViewCharInput(UINT nChar) override { m_viewChars.push_back(nChar); }
    void SetHisMode(BOOL bHisMode) override { m_bHisMode = bHisMode; }
    int GetIndexListType(const CString& strCode) override { return m_indexListType ? m_indexListType(strCode) : -1; }
    CBlockBase* CreatePane(int nPane) override { return m_createPane ? m_createPane(nPane) : nullptr; }
    void SetCaptureBlock(CBlockBase* pBlock) override { m_pCaptureBlock = pBlock; }
    void SetMouseCursor(int nCursor) override { m_nCursor = nCursor; }
    BOOL IsDrawToolBarVisible() const override { return m_bDrawToolBar; }
    void ShowDrawToolBar(BOOL bShow) override { m_bDrawToolBar = bShow; }
    // Answers with m_strToolText; cancelled while m_bToolTextCancel.
    BOOL InputToolText(CPoint ptScreen, CString& strText) override
    {
        m_ptToolText = ptScreen;
        if (m_bToolTextCancel) return FALSE;
        strText = m_strToolText;
        return TRUE;
    }
    void RequestBlockMenu() override { ++m_nMenuRequests; }
    void ShowStockPicker() override { ++m_nStockPickers; }

    // Adds a headline of the date for a six-digit code text.
    void AddNews(int nDate, const char* pszCode, const char* pszTitle);
    BOOL IsReplayBarVisible() override { return m_bReplayBar; }
    void ShowReplayBar(BOOL bShow, const CRect& rcScreen) override
    {
        m_bReplayBar = bShow;
        if (bShow) m_rcReplayBar = rcScreen;
    }
    CSize GetReplayBarSize() override { return m_sizeReplayBar; }
    void PlaceReplayBar(const CRect& rcScreen) override { m_rcReplayBar = rcScreen; }
    BOOL m_bReplayBar = FALSE;
    CRect m_rcReplayBar;
    // The frame's bar with a window manager's frame.
    CSize m_sizeReplayBar{80, 184};

    const QImage& Image() const { return m_image.GetImage(); }
    COLORREF Pixel(int x, int y) const;
    // The caption, name and value faces the view makes for the size class
    // whose body height is nB (10, 12, 14 or 17), and the list cell it
    // measures with them.
    void UseViewFaces(int nB);
    // Saves the image under the build's test-output folder; the path.
    std::string SaveImage(const std::string& name) const;

    std::function<BOOL(int, int, std::vector<SelectedGroupItem>&)> m_selectGroups;
    std::function<int(const CString&)> m_indexListType;
    std::function<CBlockBase*(int)> m_createPane;
    struct Tip
    {
        BOOL bShown = FALSE;
        CRect rect;
        CString text;
    };
    Tip m_tips[2];
    std::vector<CPoint> m_cursorMoves;
    CBlockBase* m_pCaptureBlock = nullptr;
    int m_nCursor = 0;
    BOOL m_bDrawToolBar = FALSE;
    CString m_strToolText;
    BOOL m_bToolTextCancel = FALSE;
    CPoint m_ptToolText;
    int m_nMenuRequests = 0;
    int m_nStockPickers = 0;
    BOOL m_bMaximized = FALSE;
    std::vector<UINT> m_frameCommands;
    std::vector<UINT> m_viewKeys;
    std::vector<UINT> m_viewChars;
    BOOL m_bHisMode = FALSE;
    CBackingImage m_image;
    std::unique_ptr<CQuoteSocket> m_ownSocket;
    CQuoteSocket* m_pSocket;
    CFont m_fonts[VIEW_FONT_COUNT];
    CSize m_sizeChar;
    CSize m_sizeAlt;
    BOOL m_bOverview = FALSE;
    BOOL m_bNewsBadge = FALSE;
    CPoint m_ptOrigin{100, 50};
    CWnd* m_pViewWnd = nullptr;
    std::vector<NewsTitleRecord> m_news;
    std::vector<std::pair<int, CString>> m_sectorNames;
    // What the blocks asked for.
    std::vector<std::unique_ptr<CBlockBase>> m_shown;
    std::vector<int> m_screens;
    std::vector<CString> m_codes;
    int m_nSentBytes = 0;
    int m_nReceivedBytes = 0;
    int m_nTipHides = 0;
    int m_nInvalidates = 0;
    // The areas invalidated, the whole view as a rectangle of the largest size.
    std::vector<CRect> m_invalidated;
    int m_nDCs = 0;
    std::vector<CRect> m_touched;
};

// Stands in for the application's factory while it lives: the pages of the
// higher libraries come back as plain blocks with the kind and the stock
// asked for (m_nPageKind PAGE_KIND_COMPOSITE for the composite page).
class PageFactory : public CChartFactory
{
public:
    static constexpr int PAGE_KIND_COMPOSITE = 1000;
    PageFactory() { SetChartFactory(this); }
    ~PageFactory() override
    {
        if (GetChartFactory() == this) SetChartFactory(nullptr);
    }
    CBlockBase* CreateStockChart(int, BOOL) override { return nullptr; }
    CBlockBase* CreateIndexPage(int nKind, int nFullCode) override { return Make(nKind, nFullCode); }
    CBlockBase* CreateCompositePage(int nFullCode) override { return Make(PAGE_KIND_COMPOSITE, nFullCode); }

private:
    static CBlockBase* Make(int nKind, int nFullCode);
};

// Big-endian wire fields of reply bodies.
void PutNetLong(std::vector<BYTE>& out, DWORD v);
void PutNetWord(std::vector<BYTE>& out, WORD v);

// Every text the blocks draw while it lives, with its colour.
class DrawnTexts
{
public:
    DrawnTexts();
    ~DrawnTexts();
    DrawnTexts(const DrawnTexts&) = delete;
    DrawnTexts& operator=(const DrawnTexts&) = delete;
    bool Has(const char* pszText) const;
    // The colour of the first drawing of the text, 0xFFFFFFFF when none.
    COLORREF ColourOf(const char* pszText) const;
    // The rectangle of the first drawing of the text, empty when none.
    CRect RectOf(const char* pszText) const;
    // The rectangle of the numbers column's caption, drawn with its leading
    // space where the column has room for it, without where it has not.
    CRect RectOfNumbersCaption() const;
    // How wide the first drawing of the text is in the font it was drawn
    // with, -1 when none.
    int WidthOf(const char* pszText) const;
    // Texts drawn on one line wider than their rectangle ("text: needs N, has M").
    std::vector<std::string> CutOff() const;
    // Of the texts each meant for its box, those not drawn whole in it, one
    // line with nMargin pixels to spare on either side and no higher than
    // the box ("text: not drawn", "text: needs N, has M").
    std::vector<std::string> NotWholeIn(const std::vector<std::pair<CString, CRect>>& boxes, int nMargin) const;
    // Pairs of texts on one line whose inked spans run into each other.
    std::vector<std::string> Overlapping() const;
    // Pairs of texts inked in the area whose boxes (the text's width by its
    // font's height, placed as its format says) cover each other: one line
    // over another as well as two on one line.
    std::vector<std::string> Overprinted(const CRect& rcArea) const;
    // Texts whose boxes (as above) reach into the area ("text at X,Y").
    std::vector<std::string> InkedIn(const CRect& rcArea) const;
    // Texts drawn in the area (their rectangle's centre in it, below its first
    // nSkipTop pixels) whose ink runs out of it sideways ("text: ink L..R");
    // *pnInside gets how many were drawn there.
    std::vector<std::string> InkedOutside(const CRect& rcArea, int nSkipTop, int* pnInside) const;
    void Clear() { texts.clear(), colours.clear(), rects.clear(), widths.clear(), heights.clear(), formats.clear(); }

    std::vector<CString> texts;
    std::vector<COLORREF> colours;
    std::vector<CRect> rects;
    std::vector<int> widths;
    std::vector<int> heights;
    std::vector<UINT> formats;

private:
    CRect InkBox(size_t i) const;
    std::vector<size_t> InkedIndexes(const CRect& rcArea) const;
};

// The folder test output goes to (created on first use).
std::string TestOutputFolder();

}  // namespace blocktest
