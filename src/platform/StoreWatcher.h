// What the program keeps in its files and shows on its screens: each stored
// thing has one owner, the code that writes it, which announces every change
// right after the write. Whatever shows the thing (a chart on the page, a page
// kept for Back, a panel inside a page, a floating window) watches it and
// follows the stored value at once, so that no screen keeps, or writes back,
// a copy read before another screen wrote the file.
#pragma once

#include <functional>

#include "platform/CString.h"

enum StoredThing : int {
    STORED_ANY = -1,           // a watcher of every thing (a window that repaints its charts)
    STORED_KLINE_PANES = 0,    // the K-line charts' pane stack and kind
    STORED_DRAW_TOOLS,         // a stock's drawn lines of one period (key: the tool file)
    STORED_INDICATOR_BUTTONS,  // the indicator quick buttons
    STORED_FORMULAS,           // the formula list: texts, parameters, names (detail: an
                               // IndicatorRename when one took a new name)
    STORED_SECTORS,            // a sector file (detail: its SectorChange)
    STORED_EX_RIGHTS,          // the ex-rights table
    STORED_COLOURS,            // the colour scheme
    STORED_LIST_COLUMNS,       // a list's column file (key: the file)
    STORED_TAX_RATES,          // the account book's tax rates and charges
    STORED_F10_INDEX,          // a stock's F10 document list (key: the stock's full code)
    STORED_NEWS_COLUMNS,       // the news columns chosen (the broadcast panes' tabs)
    STORED_STRIP_INDEXES,      // the status strip's three chosen indexes
};

struct StoreChange
{
    int nThing = STORED_ANY;
    // Which one of the thing changed (a file's path); empty: all of it.
    CString strKey;
    // The owner's own account of the change, of a type the thing fixes.
    const void* pDetail = nullptr;
    // What made the change and shows it already, or NULL.
    const void* pFrom = nullptr;
};

class CStoreWatcher
{
public:
    using Follow = std::function<void(const StoreChange&)>;
    // Watching starts with the object and ends with it; follow runs on the UI
    // thread for each change of nThing (of every thing for STORED_ANY).
    CStoreWatcher(int nThing, Follow follow);
    ~CStoreWatcher();
    CStoreWatcher(const CStoreWatcher&) = delete;
    CStoreWatcher& operator=(const CStoreWatcher&) = delete;

    int GetThing() const { return m_nThing; }

private:
    friend void AnnounceStoreChange(const StoreChange& change);
    int m_nThing;
    Follow m_follow;
};

// Tells every watcher of the change's thing, oldest first, on the UI thread;
// called on another thread it returns once they were told. One freed while
// they are told is skipped; one made meanwhile is told from the next change.
void AnnounceStoreChange(const StoreChange& change);
// The same for a change without a detail: of the one keyed, or of all of it.
void AnnounceStoreChange(int nThing, const CString& strKey, const void* pFrom);
void AnnounceStoreChange(int nThing, const void* pFrom = nullptr);
