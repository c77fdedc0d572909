/*
 * Holds the headlines as individually owned records in one locked vector and moves them between
 * memory and the list file. LoadNewsList fills the vector and leaves in m_bKeepListFile whether
 * the old file still has to be copied; SaveNewsList acts on that flag, so a save without a load
 * before it would replace the file with an empty list. Insertions move the owning pointers, not
 * the records, so a pointer handed out stays valid after the lock is released, until Clear or the
 * next load.
 */
#include "app/NewsList.h"

#include <cstdlib>
#include <cstring>

#include "platform/DateTime.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

CNewsList& GetNewsList()
{
    static CNewsList list;
    return list;
}

int NewsCutOffDate(int nDate, int nDays)
{
    const int y = nDate / 10000, m = nDate / 100 % 100, d = nDate % 100;
    // A date that cannot be split into a plausible day comes back unchanged. For 0 the cut-off is
    // 0, and the load then drops no dated record for its age.
    if (y < 1971 || m < 1 || m > 12 || d < 1 || d > 31) return nDate;
    CTime t(y, m, d, 0, 0, 0);
    // CTime carries the step across months and years: 20240110 less 14 days gives 20231227.
    t -= CTimeSpan(nDays, 0, 0, 0);
    return t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay();
}

// Takes no lock itself: the caller must hold m_lock.
NewsTitleRecord* CNewsList::FindLocked(int nDate, int nNewsId) const
{
    for (const auto& p : m_news)
        if (p->nNewsId == nNewsId && (nDate == 0 || p->nDate == nDate)) return p.get();
    return nullptr;
}

NewsTitleRecord* CNewsList::FindNews(int nDate, int nNewsId)
{
    CSingleLock lock(&m_lock, TRUE);
    return FindLocked(nDate, nNewsId);
}

int CNewsList::InsertNews(NewsTitleRecord* pRecord)
{
    if (!pRecord) return -1;
    // Owned from here on, so the record is freed if the insertion throws. pRecord remains usable
    // for the comparisons because the move happens at the insertion.
    std::unique_ptr<NewsTitleRecord> owned(pRecord);
    CSingleLock lock(&m_lock, TRUE);
    for (size_t i = 0; i < m_news.size(); ++i) {
        const NewsTitleRecord& r = *m_news[i];
        // With (20240102, 5) and (20240103, 1) in the list, (20240102, 7) goes in at index 1, and
        // the result is still 0. An equal key is not refused; it lands behind its equal.
        if (r.nDate > pRecord->nDate || (r.nDate == pRecord->nDate && r.nNewsId > pRecord->nNewsId)) {
            m_news.insert(m_news.begin() + static_cast<std::ptrdiff_t>(i), std::move(owned));
            return 0;
        }
    }
    m_news.push_back(std::move(owned));
    return static_cast<int>(m_news.size()) - 1;
}

BOOL CNewsList::MarkNewsRemoved(int nDate, int nNewsId)
{
    CSingleLock lock(&m_lock, TRUE);
    NewsTitleRecord* p = FindLocked(nDate, nNewsId);
    if (!p) return FALSE;
    // The record stays in the vector, so indexes do not shift, HasNews still finds the id and the
    // next load does not take its article file for an orphan.
    p->nCategory = 0;
    return TRUE;
}

int CNewsList::GetCount() const
{
    CSingleLock lock(&m_lock, TRUE);
    return static_cast<int>(m_news.size());
}

const NewsTitleRecord* CNewsList::GetAt(int nIndex) const
{
    CSingleLock lock(&m_lock, TRUE);
    return nIndex >= 0 && nIndex < static_cast<int>(m_news.size()) ? m_news[static_cast<size_t>(nIndex)].get()
                                                                    : nullptr;
}

BOOL CNewsList::HasNews(int nNewsId)
{
    return FindNews(0, nNewsId) != nullptr;
}

void CNewsList::InsertNews(std::unique_ptr<NewsTitleRecord> pRecord)
{
    InsertNews(pRecord.release());
}

void CNewsList::Clear()
{
    CSingleLock lock(&m_lock, TRUE);
    m_news.clear();
}

namespace {

// A YYYYMMDD date of the calendar: what every whole record carries.
bool IsNewsDate(int nDate)
{
    const int y = nDate / 10000, m = nDate / 100 % 100, d = nDate % 100;
    return y >= 1971 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

}  // namespace

void CNewsList::LoadNewsList(const CString& strAppDir, int nStartTradeDate)
{
    Clear();
    const int nCutOff = NewsCutOffDate(nStartTradeDate, NEWS_KEEP_DAYS);
    m_strLoadNote.Empty();
    m_bKeepListFile = FALSE;
    std::string bytes;
    const CString strList = strAppDir + NEWS_LIST_FILE;
    if (!ReadWholeFile(strList, bytes)) {
        if (PathExists(strList)) {
            // There but unreadable: kept as it is rather than written over.
            m_bKeepListFile = TRUE;
            m_strLoadNote.Format("新闻列表%s无法读取,新闻标题从空开始,原文件保留不变。", NEWS_LIST_FILE);
        }
        bytes.clear();
    }
    // A file that is not whole records (cut by a crash or a full disk) still
    // gives the records before the damage: those while they carry a date.
    const BOOL bDamaged = bytes.size() % sizeof(NewsTitleRecord) != 0;
    // Counts the records read for the note, including those dropped below as duplicates or too
    // old.
    int nWhole = 0;
    {
        CSingleLock lock(&m_lock, TRUE);
        // A tail shorter than a record is left out: with 796-byte records, 2000 bytes give those
        // at 0 and 796 and leave 408 bytes.
        for (size_t at = 0; at + sizeof(NewsTitleRecord) <= bytes.size(); at += sizeof(NewsTitleRecord)) {
            auto p = std::make_unique<NewsTitleRecord>();
            std::memcpy(p.get(), bytes.data() + at, sizeof(NewsTitleRecord));
            if (bDamaged && !IsNewsDate(p->nDate)) break;
            ++nWhole;
            // Texts of the file end within their fields.
            p->szTitle[sizeof(p->szTitle) - 1] = 0;
            p->szAuthor[sizeof(p->szAuthor) - 1] = 0;
            p->szSource[sizeof(p->szSource) - 1] = 0;
            // The first of two equal records wins. The rest are appended without sorting, relying
            // on the order in which the save wrote them.
            if (FindLocked(p->nDate, p->nNewsId) || p->nDate < nCutOff) continue;
            m_news.push_back(std::move(p));
        }
    }
    if (bDamaged) {
        // The damaged file stays beside the list before anything replaces it.
        const CString strKept = KeepDamagedCopy(strAppDir, NEWS_LIST_BACKUP, NEWS_LIST_BACKUP_EXT, bytes);
        // An empty name means no copy was made; the flag then makes the save try again before it
        // replaces the file.
        m_bKeepListFile = strKept.IsEmpty();
        if (m_bKeepListFile)
            m_strLoadNote.Format("新闻列表%s已损坏,已读出其中%d条新闻标题,原文件无法另存,保留不变。", NEWS_LIST_FILE,
                                 nWhole);
        else
            m_strLoadNote.Format("新闻列表%s已损坏,已读出其中%d条新闻标题,原文件已另存为%s。", NEWS_LIST_FILE, nWhole,
                                 strKept.GetString());
    }
    // Without the whole list no article file is known to be an orphan.
    if (!m_strLoadNote.IsEmpty()) return;
    const CString strFolder = strAppDir + NEWS_TEXT_FOLDER;
    for (const CString& strName : ListFolder(strFolder, "*.txt", LIST_FILES)) {
        const int nDot = strName.Find('.');
        const CString strNumber = nDot >= 0 ? strName.Left(nDot) : strName;
        const long nId = std::atol(strNumber.GetString());
        // A name that does not begin with a number gives 0 and its file is left alone. Articles of
        // headlines just dropped by the cut-off go here.
        if (nId > 0 && !FindNews(0, static_cast<int>(nId))) DeleteFile(strFolder + strName);
    }
}

BOOL CNewsList::SaveNewsList(const CString& strAppDir)
{
    const CString strList = strAppDir + NEWS_LIST_FILE;
    if (m_bKeepListFile) {
        // A file that did not load is written over only once it is kept.
        std::string old;
        if (!ReadWholeFile(strList, old) ||
            KeepDamagedCopy(strAppDir, NEWS_LIST_BACKUP, NEWS_LIST_BACKUP_EXT, old).IsEmpty())
            return FALSE;
    }
    std::string bytes;
    {
        // The records are copied to memory under the lock and written after its release, so the
        // other threads do not wait for the disk.
        CSingleLock lock(&m_lock, TRUE);
        bytes.reserve(m_news.size() * sizeof(NewsTitleRecord));
        for (const auto& p : m_news) bytes.append(reinterpret_cast<const char*>(p.get()), sizeof(NewsTitleRecord));
    }
    if (!SaveFileAtomically(strList, bytes)) return FALSE;
    m_bKeepListFile = FALSE;
    return TRUE;
}
