// The application's news list and its file: the order of insertion, the
// 14-day cut and the duplicates at load, the orphan article files, the whole
// rewrite at exit, and the lock that the UI thread and the download workers
// share.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "app/NewsList.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

namespace {

NewsTitleRecord* Record(int nDate, int nId, const char* pszTitle = "标题")
{
    auto* p = new NewsTitleRecord{};
    p->nCategory = 1;
    p->nNewsId = nId;
    p->nDate = nDate;
    p->nTime = 93000;
    std::strncpy(p->szTitle, pszTitle, sizeof(p->szTitle) - 1);
    std::strcpy(p->szCode, "null");
    return p;
}

std::string Bytes(const NewsTitleRecord& r)
{
    return std::string(reinterpret_cast<const char*>(&r), sizeof(r));
}

class NewsList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAppFolder(CString(m_dir.path().c_str()));
        m_strDir = GetAppFolder();
    }
    testsupport::TempDir m_dir;
    CString m_strDir;
    CNewsList m_list;
};

TEST_F(NewsList, InsertsByDateThenIdAndFindsByIdAndDate)
{
    EXPECT_EQ(m_list.InsertNews(Record(20240105, 7)), 0) << "the first record is an append at index 0";
    EXPECT_EQ(m_list.InsertNews(Record(20240106, 3)), 1) << "an append gives its index";
    EXPECT_EQ(m_list.InsertNews(Record(20240105, 2)), 0) << "an insertion gives 0";
    EXPECT_EQ(m_list.InsertNews(Record(20240105, 9)), 0);
    ASSERT_EQ(m_list.GetCount(), 4);
    const int order[][2] = {{20240105, 2}, {20240105, 7}, {20240105, 9}, {20240106, 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m_list.GetAt(i)->nDate, order[i][0]);
        EXPECT_EQ(m_list.GetAt(i)->nNewsId, order[i][1]);
    }
    EXPECT_EQ(m_list.GetAt(4), nullptr);
    EXPECT_NE(m_list.FindNews(0, 3), nullptr) << "date 0 is any date";
    EXPECT_EQ(m_list.FindNews(20240105, 3), nullptr);
    EXPECT_TRUE(m_list.HasNews(9));
    EXPECT_TRUE(m_list.MarkNewsRemoved(20240105, 9));
    EXPECT_EQ(m_list.FindNews(20240105, 9)->nCategory, 0);
    EXPECT_FALSE(m_list.MarkNewsRemoved(20240105, 99));
}

TEST_F(NewsList, LoadCutsTwoWeeksDropsDuplicatesAndOrphanArticles)
{
    std::string file;
    std::unique_ptr<NewsTitleRecord> old(Record(20231221, 1));    // 15 days before 20240105
    std::unique_ptr<NewsTitleRecord> edge(Record(20231222, 2));   // 14 days before: kept
    std::unique_ptr<NewsTitleRecord> fresh(Record(20240104, 3));
    std::unique_ptr<NewsTitleRecord> twice(Record(20240104, 3, "又一次"));
    for (const NewsTitleRecord* p : {old.get(), edge.get(), fresh.get(), twice.get()}) file += Bytes(*p);
    testsupport::WriteFileBytes(m_dir.file("TVNews.dat"), file);
    for (const char* pszName : {"1.txt", "2.txt", "3.txt", "44.txt"})
        testsupport::WriteFileBytes(m_dir.file(std::string("data/news/") + pszName), "text");

    m_list.LoadNewsList(m_strDir, 20240105);
    ASSERT_EQ(m_list.GetCount(), 2);
    EXPECT_EQ(m_list.GetAt(0)->nNewsId, 2);
    EXPECT_EQ(m_list.GetAt(1)->nNewsId, 3);
    EXPECT_STREQ(m_list.GetAt(1)->szTitle, "标题") << "the first of two equal records stays";
    EXPECT_FALSE(FileExists(m_strDir + "data\\news\\1.txt")) << "its headline was cut";
    EXPECT_FALSE(FileExists(m_strDir + "data\\news\\44.txt")) << "never had a headline";
    EXPECT_TRUE(FileExists(m_strDir + "data\\news\\2.txt"));
    EXPECT_TRUE(FileExists(m_strDir + "data\\news\\3.txt"));
    EXPECT_EQ(NewsCutOffDate(20240301, 14), 20240216) << "across a month";
    EXPECT_EQ(NewsCutOffDate(20240105, 14), 20231222) << "across a year";
}

// A list cut short (a crash, a full disk) keeps every whole record before the
// damage; the damaged file is kept beside it before the save replaces it, and
// no article file goes while the list is not whole.
TEST_F(NewsList, ADamagedFileKeepsItsWholeRecordsAndIsKeptBeside)
{
    std::unique_ptr<NewsTitleRecord> a(Record(20240104, 5)), b(Record(20240105, 6)), c(Record(20240105, 7));
    std::unique_ptr<NewsTitleRecord> shifted(Record(20240105, 8));
    shifted->nDate = 0x20202020;  // bytes of a title where a date should be
    struct Case
    {
        const char* name;
        std::string bytes;
        int nLoaded;
    };
    const Case cases[] = {
        {"cut in the third record", Bytes(*a) + Bytes(*b) + Bytes(*c).substr(0, 100), 2},
        {"cut in the first record", Bytes(*a).substr(0, 795), 0},
        {"a stray byte, then records out of step", Bytes(*a) + Bytes(*shifted) + Bytes(*c) + "x", 1},
        {"seven bytes", "xxxxxxx", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::filesystem::remove(m_dir.file("TVNewsBak.dat"));
        testsupport::WriteFileBytes(m_dir.file("TVNews.dat"), k.bytes);
        testsupport::WriteFileBytes(m_dir.file("data/news/44.txt"), "text");
        m_list.LoadNewsList(m_strDir, 20240105);
        ASSERT_EQ(m_list.GetCount(), k.nLoaded);
        if (k.nLoaded > 0) {
            EXPECT_EQ(m_list.GetAt(0)->nNewsId, 5);
        }
        EXPECT_EQ(testsupport::ReadFileBytes(m_dir.file("TVNewsBak.dat")), k.bytes) << "kept as it was";
        EXPECT_TRUE(FileExists(m_strDir + "data\\news\\44.txt")) << "not known to be an orphan";
        CString strCount;
        strCount.Format("%d条", k.nLoaded);
        for (const CString& s : {CString("TVNews.dat"), CString("TVNewsBak.dat"), strCount})
            EXPECT_NE(m_list.GetLoadNote().Find(s), -1) << m_list.GetLoadNote();
    }

    // The save writes what loaded and what came since; the next start reads
    // it whole, says nothing and leaves the kept copy alone.
    m_list.InsertNews(Record(20240105, 9));
    ASSERT_TRUE(m_list.SaveNewsList(m_strDir));
    CNewsList again;
    again.LoadNewsList(m_strDir, 20240105);
    EXPECT_TRUE(again.GetLoadNote().IsEmpty());
    ASSERT_EQ(again.GetCount(), 1);
    EXPECT_EQ(again.GetAt(0)->nNewsId, 9);
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.file("TVNewsBak.dat")), "xxxxxxx");
    EXPECT_FALSE(FileExists(m_strDir + "TVNewsBak2.dat"));
}

// A damaged file that cannot be kept, or one that cannot be read, is not
// written over: the save fails (and says so) until it can keep it.
TEST_F(NewsList, AFileThatCannotBeKeptIsNotWrittenOver)
{
    const std::string cut = Bytes(*std::unique_ptr<NewsTitleRecord>(Record(20240104, 5))) + "xyz";
    testsupport::WriteFileBytes(m_dir.file("TVNews.dat"), cut);
    platform_testing::FailWritesAfter(0);  // the disk is full at start
    m_list.LoadNewsList(m_strDir, 20240105);
    EXPECT_EQ(m_list.GetCount(), 1);
    EXPECT_NE(m_list.GetLoadNote().Find("保留不变"), -1) << m_list.GetLoadNote();
    m_list.InsertNews(Record(20240105, 6));
    EXPECT_FALSE(m_list.SaveNewsList(m_strDir));
    platform_testing::ClearWriteFailure();
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.file("TVNews.dat")), cut);
    // Room again at exit: the file is kept first, then written.
    ASSERT_TRUE(m_list.SaveNewsList(m_strDir));
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.file("TVNewsBak.dat")), cut);
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.file("TVNews.dat")).size(), 2 * sizeof(NewsTitleRecord));

    // There but no file to read: nothing replaces it.
    std::filesystem::remove(m_dir.file("TVNews.dat"));
    std::filesystem::create_directory(m_dir.file("TVNews.dat"));
    m_list.LoadNewsList(m_strDir, 20240105);
    EXPECT_NE(m_list.GetLoadNote().Find("无法读取"), -1);
    m_list.InsertNews(Record(20240105, 6));
    EXPECT_FALSE(m_list.SaveNewsList(m_strDir));
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.file("TVNews.dat")));
}

TEST_F(NewsList, WorkersAndTheUiThreadShareTheListSafely)
{
    // Download workers insert while the UI thread searches and counts.
    std::thread a([&] {
        for (int i = 0; i < 500; ++i) m_list.InsertNews(std::unique_ptr<NewsTitleRecord>(Record(20240105, 1000 + i)));
    });
    std::thread b([&] {
        for (int i = 0; i < 500; ++i) m_list.InsertNews(std::unique_ptr<NewsTitleRecord>(Record(20240104, 3000 + i)));
    });
    int nSeen = 0;
    for (int i = 0; i < 500; ++i) nSeen += m_list.HasNews(1000 + i) ? 1 : 0;
    a.join();
    b.join();
    EXPECT_LE(nSeen, 500);
    ASSERT_EQ(m_list.GetCount(), 1000);
    for (int i = 1; i < m_list.GetCount(); ++i) {
        const NewsTitleRecord* p = m_list.GetAt(i - 1);
        const NewsTitleRecord* q = m_list.GetAt(i);
        EXPECT_TRUE(p->nDate < q->nDate || (p->nDate == q->nDate && p->nNewsId < q->nNewsId)) << i;
    }
}

}  // namespace
