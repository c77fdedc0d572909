// What the news blocks ask of the application and the main frame: the
// application's news list, the messages to the main frame, and the stock
// code parser of the main view. The application installs it.
#pragma once

#include "data/NewsTitle.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

// Posted to the main frame: a headline reply starting at row 0 was stored
// (the news window lists again), and a news text file was rewritten.
constexpr UINT WM_NEWS_TITLES_STORED = 0x5BF;
constexpr UINT WM_NEWS_TEXT_WRITTEN = 0x5BC;

class CNewsHost
{
public:
    virtual ~CNewsHost() = default;
    // TRUE when the application's news list holds that date and id.
    virtual BOOL FindNews(int nDate, int nNewsId) = 0;
    // Inserts a copy at its place (sorted by date, then id).
    virtual void InsertNews(const NewsTitleRecord& record) = 0;
    virtual void PostFrameMessage(UINT nMessage) = 0;
    // The full code of a typed code, -1 when there is no such stock.
    virtual int ParseStockCode(const CString& strCode) = 0;
};

void SetNewsHost(CNewsHost* pHost);
// NULL until the application installs one.
CNewsHost* GetNewsHost();
