// The application's news list: the headlines of the news items received, in
// order of (date, news id), carried from run to run in "TVNews.dat" (the
// 796-byte records back to back). The article texts are files under
// "data\news\", one per news id. At start the list drops what is older than
// two weeks before the start trading date and the article files that no
// longer have a headline; at exit it is written back. The UI thread and the
// download workers both search and extend it, so every access is locked.
#pragma once

#include <memory>
#include <vector>

#include "data/NewsTitle.h"
#include "net/DownloadArchive.h"
#include "platform/CString.h"
#include "platform/Sync.h"

constexpr char NEWS_LIST_FILE[] = "TVNews.dat";
constexpr char NEWS_TEXT_FOLDER[] = "data\\news\\";
// A damaged list file is kept as "TVNewsBak.dat" (or "TVNewsBak2.dat" ...).
constexpr char NEWS_LIST_BACKUP[] = "TVNewsBak";
constexpr char NEWS_LIST_BACKUP_EXT[] = ".dat";
constexpr int NEWS_KEEP_DAYS = 14;

class CNewsList : public CDownloadNewsList
{
public:
    // Empties the list and reloads it from the file of the folder (a system
    // path ending in a backslash), keeping records dated on or after
    // nStartTradeDate less 14 days; then deletes the orphan article files.
    // A file cut short gives its whole records before the damage and is
    // kept beside the list (KeepDamagedCopy); then, as when the file is there
    // but cannot be read, no article file is deleted.
    void LoadNewsList(const CString& strAppDir, int nStartTradeDate);
    // What the last load could not read, for the user; empty when it read.
    const CString& GetLoadNote() const { return m_strLoadNote; }
    // Rewrites the file whole (temporary file and rename); FALSE when it
    // cannot be written (the old file stays), and while a file that did not
    // load cannot be kept beside it first.
    BOOL SaveNewsList(const CString& strAppDir);
    void Clear();

    // The first record with the id and the date (0: any date); NULL when none.
    NewsTitleRecord* FindNews(int nDate, int nNewsId);
    // Takes the record over and inserts it before the first record with a
    // greater date, or the same date and a greater id; 0 for an insertion,
    // the new index for an append.
    int InsertNews(NewsTitleRecord* pRecord);
    // Marks the record taken out (kind 0); FALSE when there is none.
    BOOL MarkNewsRemoved(int nDate, int nNewsId);

    int GetCount() const;
    // The record at an index (records stay where they are while the program
    // runs), NULL out of range.
    const NewsTitleRecord* GetAt(int nIndex) const;

    // -- what the download workers use
    BOOL HasNews(int nNewsId) override;
    void InsertNews(std::unique_ptr<NewsTitleRecord> pRecord) override;

private:
    NewsTitleRecord* FindLocked(int nDate, int nNewsId) const;

    mutable CCriticalSection m_lock;
    std::vector<std::unique_ptr<NewsTitleRecord>> m_news;
    CString m_strLoadNote;
    // The file did not load whole and is not kept yet: the save keeps it
    // first and does not write over it while it cannot.
    BOOL m_bKeepListFile = FALSE;
};

// The application's list.
CNewsList& GetNewsList();
// YYYYMMDD of the date nDays before the date (YYYYMMDD).
int NewsCutOffDate(int nDate, int nDays);
