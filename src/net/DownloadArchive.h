// Unpacking of downloaded archives (news archives, stock-information
// archives) and the headlines of news items: the pieces the news step and
// the file-task installation share.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "net/HttpDownloadWorker.h"
#include "platform/CString.h"

struct NewsTitleRecord;

// The application's news list as the downloads reach it; the shell
// registers it. Callers hold the data lock around both calls.
class CDownloadNewsList
{
public:
    virtual ~CDownloadNewsList() = default;
    // A headline with this news id is held (under any date).
    virtual BOOL HasNews(int nNewsId) = 0;
    // Takes the record over and inserts it in the list's order.
    virtual void InsertNews(std::unique_ptr<NewsTitleRecord> pRecord) = 0;
};
void SetDownloadNewsList(CDownloadNewsList* pList);
CDownloadNewsList* GetDownloadNewsList();

// Block size of the unpacking reads.
constexpr int ARCHIVE_BLOCK_SIZE = 4096;

// What one unpacking does with the entries it meets.
class CArchiveEntryHandler
{
public:
    virtual ~CArchiveEntryHandler() = default;
    // The system path an entry is written to; empty skips the entry.
    virtual CString TargetOf(const CString& strEntryName) = 0;
    // Sees the entry's first block (at most 4096 bytes) and returns where in
    // it the file's content starts (n: nothing of it).
    virtual int OnFirstBlock(const CString& strEntryName, const BYTE* pBlock, int nLength) = 0;
};

// The most bytes one unpacking writes: each entry (the archives hold text
// files, bound as the text downloads are) and all entries together. They
// are counted as the entry inflates: the sizes an entry's header gives may lie.
constexpr LONGLONG ARCHIVE_MAX_ENTRY = DOWNLOAD_MAX_TEXT_FILE;
constexpr LONGLONG ARCHIVE_MAX_UNPACKED = 256LL << 20;

struct CUnpackLimits
{
    LONGLONG nMaxEntry = ARCHIVE_MAX_ENTRY;
    LONGLONG nMaxTotal = ARCHIVE_MAX_UNPACKED;
    // Asked between blocks: TRUE ends the unpacking, the entry being
    // written dropped.
    std::function<BOOL()> isStopped;
};

struct CUnpackResult
{
    // Files written; -1 when the archive cannot be opened.
    int nWritten = 0;
    // Entries the handler gives no target, links and names too long.
    int nRefused = 0;
    // Entries that would pass their bound or the archive's.
    int nTooLarge = 0;
    // Entries whose stored bytes cannot be read whole: the entry cannot be
    // opened, its data is bad or its checksum fails.
    int nDamaged = 0;
    // Archives that cannot be opened (1 with nWritten -1 for one archive).
    int nBadArchives = 0;
};

// Unpacks every entry in stored order; an entry's file replaces the target
// only when the entry was read whole and sound, within its bounds. Refused
// and damaged entries are counted and leave no file; folder entries are
// passed over.
CUnpackResult UnpackArchive(const CString& strArchive, CArchiveEntryHandler& handler,
                            const CUnpackLimits& limits = CUnpackLimits());
// What the user is told of the entries an unpacking skipped: outside the
// kind's folder, past a bound, and damaged; and of archives not unpacked.
CString RefusedEntriesText(int nRefused);
CString OversizedEntriesText(int nTooLarge);
CString DamagedEntriesText(int nDamaged);
CString DamagedArchivesText(int nBadArchives);
// A line for each reason there was; none when every entry was taken.
std::vector<CString> UnpackNotes(const CUnpackResult& result);
// The entry name's last component (the file name).
CString EntryFileName(const CString& strEntryName);
// Position of the n-th blank (n from 1) of a header line, the search
// starting at its second byte; -1 when there are fewer.
int FindNthBlank(const CString& strLine, int n);
// A headline record: category, id, date, title (cut to 255 bytes without
// splitting a character), code "null".
std::unique_ptr<NewsTitleRecord> MakeNewsTitle(int nCategory, int nNewsId, int nDate, const CString& strTitle);
// Inserts the headline unless the list holds the id; under the data lock.
void RegisterNewsTitle(int nCategory, int nNewsId, int nDate, const CString& strTitle);
// The headline of an archive entry: its news id is the number of the first
// nIdChars characters of the entry's file name, its date the current year's
// with the month and day of the first four.
void RegisterEntryTitle(const CString& strEntryName, int nIdChars, int nCategory, const CString& strTitle);
// Where a first block's content starts: nSkip bytes past its first line
// feed, or at nNoLineFeed when it holds none.
int ContentAfterLineFeed(const BYTE* pBlock, int nLength, int nSkip, int nNoLineFeed);
// The first block's text: up to its first NUL byte.
CString BlockText(const BYTE* pBlock, int nLength);
