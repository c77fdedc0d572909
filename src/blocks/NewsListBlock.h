// The per-stock list of the day's news titles that a quote list and the
// charts show in their hover popups, and the news-flash popup that shows
// them.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "blocks/BlockBase.h"
#include "platform/Dialog.h"

// At most this many of the day's titles are kept.
constexpr int NEWS_LIST_MAX_TITLES = 10;

class CDC;

class CNewsListBlock : public CBlockBase
{
public:
    CNewsListBlock() = default;

    void Init() override;
    // Fills m_arTitles with at most 10 of the day's titles of the stock of
    // that six-digit code, from the day's news index.
    void LoadTodayNews(int nCode);

    std::vector<CString> m_arTitles;
    // The time (HHMMSS) and date (YYYYMMDD) texts of each title.
    std::vector<CString> m_arTimes;
    std::vector<CString> m_arDates;
    // The news id, author and source of each title.
    std::vector<CString> m_arIds;
    std::vector<CString> m_arAuthors;
    std::vector<CString> m_arSources;
    // The row a news-flash popup opened the viewer at.
    int m_nSelected = 0;
};

// Whether the news-flash popup of a time text (HHMMSS) lists a row of that
// time and date (YYYYMMDD): at or before the open (9:30:00) the rows up to
// it and those of earlier days, in the lunch break and after the close the
// day's rows of that period, during trading the day's rows of that minute.
BOOL NewsFlashTakesRow(const CString& strKey, const CString& strTime, int nDate, int nToday);
// The day the news lists call today: the trading date once the server told
// it, else the clock's.
int NewsListToday();

// The block of the news-flash popup: a header row "新闻 - 即时信息" and one
// row per headline. A press on a headline opens the news viewer for it.
class CNewsFlashBlock : public CBlockBase
{
public:
    CNewsFlashBlock(int nRowHeight, CNewsListBlock* pSource) : m_nRowHeight(nRowHeight), m_pSource(pSource) {}
    ~CNewsFlashBlock() override = default;

    void Init() override {}
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint) override {}

    int m_nRowHeight = 16;
    CRect m_rcOwn;
    std::vector<CString> m_titles, m_ids, m_authors, m_sources, m_dates;
    // One per title, rebuilt on every draw (after the indent).
    std::vector<CRect> m_rowRects;
    CRect m_rcHeader;
    CNewsListBlock* m_pSource = nullptr;
    // Source rows behind each title (their order in the source's lists).
    std::vector<int> m_sourceRows;
    int m_bHistory = 0;
    CString m_strTime;
};

// The news-flash popup: a small modeless headline list of one minute (or of
// the pre-open, lunch or after-close period) of a news store block, or of
// history headlines handed over by the caller. Any left press closes it; a
// press on a headline first opens the news viewer.
class CNewsFlashDlg : public CDialog
{
public:
    enum : UINT { IDD = 411 };
    explicit CNewsFlashDlg(CWnd* pParent = nullptr);
    ~CNewsFlashDlg() override;

    CNewsListBlock* m_pSourceList = nullptr;
    CRect m_rcPlace;
    int m_nRowHeight = 16;
    std::unique_ptr<CNewsFlashBlock> m_pFlash;
    std::vector<CString> m_titles, m_ids, m_authors, m_dates, m_sources;
    CString m_strTime;
    // Called on a press before the popup goes (the opener's own bookkeeping).
    std::function<void()> m_onPress;

    // The rows shown: the header, then the titles.
    std::vector<CString> GetLines() const;
    using CWnd::GetWindowRect;
    CRect GetWindowRect() const;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnPaint(CDC* pDC) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
};

// The heading of the popup.
extern const char* const NEWS_POPUP_HEADING;
// The width a news-flash popup needs to show its heading and these titles
// whole in the font it draws them with, measured on that device context; 0
// without a host.
int NewsFlashTextWidth(CDC* pDC, const std::vector<CString>& titles);
