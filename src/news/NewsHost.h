// What the news blocks ask of the application and the main frame: the
// application's news list, the messages to the main frame, and the stock
// code parser of the main view. The application installs it.
#pragma once

#include <vector>

#include "data/NewsTitle.h"
#include "platform/CString.h"
#include "platform/Rect.h"
#include "platform/WinTypes.h"

// Posted to the main frame: a headline reply starting at row 0 was stored
// (the news window lists again), and a news text file was rewritten.
constexpr UINT WM_NEWS_TITLES_STORED = 0x5BF;
constexpr UINT WM_NEWS_TEXT_WRITTEN = 0x5BC;

// The filter of the news home page. It lives in the main view so that it
// outlives the page and menu commands can set it before a page exists.
struct NewsHomeFilter
{
    // The column listed when no keyword is set.
    CString m_strNewsColumn = "证券要闻";
    // When not empty: every item whose title holds it, whatever its column.
    CString m_strNewsKeyword;
    // The caption bar's text and the empty list's message.
    CString m_strNewsTopic;
};

class CNewsHost
{
public:
    virtual ~CNewsHost() = default;
    // TRUE when the application's news list holds that date and id.
    virtual BOOL FindNews(int nDate, int nNewsId) = 0;
    // Inserts a copy at its place (sorted by date, then id).
    virtual void InsertNews(const NewsTitleRecord& record) = 0;
    virtual void PostFrameMessage(UINT nMessage) = 0;
    // Takes the record of that id (and date, unless 0) out of the list;
    // FALSE when there is none.
    virtual BOOL MarkNewsRemoved(int nDate, int nNewsId)
    {
        (void)nDate, (void)nNewsId;
        return FALSE;
    }
    // The full code of a typed code, -1 when there is no such stock.
    virtual int ParseStockCode(const CString& strCode) = 0;

    // -- what the broadcast block asks of the main view
    // The chosen news columns (the tabs), NULL without a view.
    virtual std::vector<CString>* GetNewsColumns() { return nullptr; }
    // The chosen columns changed by pFrom: kept in their file, and every
    // pane that shows them told.
    virtual void StoreNewsColumns(const void* pFrom) { (void)pFrom; }
    // The ticker's height: 0 tall, 1, 2 and 5 short; 3 and 4 close the
    // enlarged broadcast page first.
    virtual void LayoutTicker(int nMode) { (void)nMode; }
    virtual void ShowBroadcastPage() {}
    // The news-column choice; the broadcast tabs are rebuilt after OK.
    virtual void ChooseNewsTags(BOOL bFromTicker) { (void)bFromTicker; }
    // Whether the enlarged broadcast page is shown, and its end.
    virtual BOOL IsBroadcastPageShown() { return FALSE; }
    virtual void EndBroadcastPage() {}
    // Runs the radar window's command again when the window is open.
    virtual void RepeatRadarCommand() {}

    // -- what the news home page asks of the main view
    // The view's filter, NULL without a view.
    virtual NewsHomeFilter* GetNewsHomeFilter() { return nullptr; }
    // One screen back (the home page's 返回).
    virtual void GoBack() {}
    // The view's text caret: shown at the rectangle, or hidden (an empty one).
    virtual void SetCaret(const CRect& rc) { (void)rc; }
};

void SetNewsHost(CNewsHost* pHost);
// NULL until the application installs one.
CNewsHost* GetNewsHost();
