// The per-stock list of the day's news titles that a quote list shows in its
// hover popup, and the small modeless window that shows them.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "blocks/BlockBase.h"

class QWidget;

// At most this many of the day's titles are kept.
constexpr int NEWS_LIST_MAX_TITLES = 10;

class CNewsListBlock : public CBlockBase
{
public:
    CNewsListBlock() = default;

    void Init() override;
    // Fills m_arTitles with at most 10 of the day's titles of the stock of
    // that six-digit code, from the application's news list.
    void LoadTodayNews(int nCode);

    std::vector<CString> m_arTitles;
    // The time (HHMMSS) and date (YYYYMMDD) texts of each title.
    std::vector<CString> m_arTimes;
    std::vector<CString> m_arDates;
};

// The news-flash window: a heading line and the titles of a news list, one
// per line, in a frameless window at a screen rectangle.
class CNewsFlashDlg
{
public:
    enum : int { IDD = 411 };

    CNewsFlashDlg();
    ~CNewsFlashDlg();
    CNewsFlashDlg(const CNewsFlashDlg&) = delete;
    CNewsFlashDlg& operator=(const CNewsFlashDlg&) = delete;

    void SetNewsList(CNewsListBlock* pList) { m_pList = pList; }
    void SetLineHeight(int nHeight) { m_nLineHeight = nHeight; }
    void SetPopupRect(const CRect& rc) { m_rcPopup = rc; }
    // Makes the (hidden) window; FALSE when it exists already.
    BOOL Create(UINT nIDTemplate = IDD);
    // Screen coordinates.
    void MoveWindow(const CRect& rc);
    void ShowWindow(BOOL bShow);
    // Called when the user clicks the window.
    void SetClickHandler(std::function<void()> handler) { m_onClick = std::move(handler); }
    void Click() { if (m_onClick) m_onClick(); }
    BOOL IsWindowVisible() const;
    CRect GetWindowRect() const;
    // The lines shown: the heading, then the titles.
    std::vector<CString> GetLines() const;

private:
    friend class NewsFlashWidget;
    CNewsListBlock* m_pList = nullptr;
    int m_nLineHeight = 16;
    CRect m_rcPopup;
    std::function<void()> m_onClick;
    std::unique_ptr<QWidget> m_pWidget;
};

// The heading of the popup.
extern const char* const NEWS_POPUP_HEADING;
