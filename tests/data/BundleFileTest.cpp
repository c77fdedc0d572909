#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "data/BundleFile.h"
#include "platform/File.h"
#include "platform/Gbk.h"
#include "platform/SystemPath.h"
#include "platform/Zip.h"

namespace fs = std::filesystem;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// The uncompressed bundle: per entry a 512-byte NUL-padded name, the length
// (uint32 little-endian) and the bytes.
std::string BuildBundle(const Entries& entries, const std::vector<uint32_t>& lengths = {})
{
    std::string out;
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string name = entries[i].first;
        name.resize(CBundleFile::NAME_SIZE, '\0');
        out += name;
        const uint32_t len = i < lengths.size() ? lengths[i] : static_cast<uint32_t>(entries[i].second.size());
        for (int b = 0; b < 4; ++b)
            out += static_cast<char>(len >> (8 * b));
        out += entries[i].second;
    }
    return out;
}

class BundleFileTest : public ::testing::Test
{
protected:
    void SetUp() override { SetAppFolder(FromRealPath(m_dir.path())); }
    void TearDown() override { platform_testing::ClearWriteFailure(); }

    // Compresses the bundle bytes into the archive "Group.zip".
    void MakeArchive(const std::string& bundle)
    {
        testsupport::WriteFileBytes(m_dir.file("plain.bvf"), bundle);
        CZip zip("plain.bvf");
        zip.SwapSize("Group.zip");
        DeleteFile("plain.bvf");
    }
    std::string Read(const std::string& rel) const { return testsupport::ReadFileBytes(m_dir.file(rel)); }
    bool Exists(const std::string& rel) const { return fs::exists(m_dir.file(rel)); }
    // Every file under the application folder, relative, in UTF-8.
    std::vector<std::string> AllFiles() const
    {
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(m_dir.path()))
            if (e.is_regular_file())
                files.push_back(fs::relative(e.path(), m_dir.path()).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    testsupport::TempDir m_dir;
    CBundleFile m_bundle;
};

TEST_F(BundleFileTest, UnpacksFilesAndSubFolders)
{
    MakeArchive(BuildBundle({{"Sub\\a.blk", "AAAA"},
                             {"b.txt", "bb"},
                             {"自选股.BLK", std::string("\x00\x01\x02", 3)},
                             {"x/y/z.dat", "z"},
                             {"empty.dat", ""}}));
    EXPECT_TRUE(m_bundle.Unpack("Group.zip", "Group"));
    EXPECT_EQ("AAAA", Read("Group/Sub/a.blk"));
    EXPECT_EQ("bb", Read("Group/b.txt"));
    EXPECT_EQ(std::string("\x00\x01\x02", 3), Read(testsupport::U8("Group/自选股.BLK")));
    EXPECT_EQ("z", Read("Group/x/y/z.dat"));
    EXPECT_TRUE(Exists("Group/empty.dat"));
    EXPECT_EQ("", Read("Group/empty.dat"));
    // The working file is gone; the archive stays.
    EXPECT_FALSE(FileExists("BrevikBigFile.bvf"));
    EXPECT_TRUE(FileExists("Group.zip"));
}

TEST_F(BundleFileTest, ReplacesExistingFilesUnderAbsoluteDestination)
{
    testsupport::WriteFileBytes(m_dir.file("dest/a.txt"), "old contents");
    MakeArchive(BuildBundle({{"a.txt", "new"}}));
    EXPECT_TRUE(m_bundle.Unpack(GetAppFolder() + "Group.zip", GetAppFolder() + "dest"));
    EXPECT_EQ("new", Read("dest/a.txt"));
}

TEST_F(BundleFileTest, ABundleOfOneEmptyFileWritesIt)
{
    MakeArchive(BuildBundle({{"only.txt", ""}}));
    EXPECT_TRUE(m_bundle.Unpack("Group.zip", "Group"));
    EXPECT_TRUE(Exists("Group/only.txt"));
    EXPECT_EQ("", Read("Group/only.txt"));

    // An empty bundle has nothing to write and nothing wrong.
    fs::remove_all(m_dir.file("Group"));
    MakeArchive("");
    EXPECT_TRUE(m_bundle.Unpack("Group.zip", "Group"));
    EXPECT_FALSE(Exists("Group"));
}

TEST_F(BundleFileTest, ABundleThatInflatesBeyondTheLimitStopsBeforeWritingAnything)
{
    // A bundle of one entry, then a run of zeros that compresses to almost
    // nothing: it is refused while inflating, not after filling the disk.
    std::string bundle = BuildBundle({{"first.txt", "1"}});
    bundle.resize(CBundleFile::MAX_BUNDLE_SIZE + 1, '\0');
    MakeArchive(bundle);
    EXPECT_LT(fs::file_size(m_dir.file("Group.zip")), 1u << 20);
    EXPECT_FALSE(m_bundle.Unpack("Group.zip", "Group"));
    const std::vector<std::string> expected = {"Group.zip"};
    EXPECT_EQ(expected, AllFiles());

    // Exactly at the limit it is unpacked (here: damaged after its first entry).
    bundle.resize(CBundleFile::MAX_BUNDLE_SIZE);
    MakeArchive(bundle);
    EXPECT_FALSE(m_bundle.Unpack("Group.zip", "Group"));
    EXPECT_EQ("1", Read("Group/first.txt"));
}

TEST_F(BundleFileTest, TheEntryCountIsBounded)
{
    // Refused names cost no write; the entry at the given index is a good one.
    auto bundleWithLastAt = [](UINT nLast) {
        Entries entries(nLast, {"..", ""});
        entries.push_back({"last.txt", "L"});
        return BuildBundle(entries);
    };
    MakeArchive(bundleWithLastAt(CBundleFile::MAX_ENTRIES - 1));
    EXPECT_FALSE(m_bundle.Unpack("Group.zip", "Group"));
    EXPECT_EQ("L", Read("Group/last.txt"));

    fs::remove_all(m_dir.file("Group"));
    MakeArchive(bundleWithLastAt(CBundleFile::MAX_ENTRIES));
    EXPECT_FALSE(m_bundle.Unpack("Group.zip", "Group"));
    EXPECT_FALSE(Exists("Group/last.txt"));
}

TEST_F(BundleFileTest, DeepNamesUnpackUpToTheDepthLimit)
{
    auto deep = [](int nFolders, const std::string& leaf) {
        std::string name;
        for (int i = 0; i < nFolders; ++i)
            name += (i % 2 ? "D\\" : "d/");
        return name + leaf;
    };
    // Many entries in one deep folder: the folders are made once and shared,
    // whatever the case and separator of each name.
    Entries entries;
    for (int i = 0; i < 16; ++i)
        entries.push_back({deep(CBundleFile::MAX_FOLDER_DEPTH, "f" + std::to_string(i)), std::to_string(i)});
    entries.push_back({deep(CBundleFile::MAX_FOLDER_DEPTH + 1, "too.deep"), "x"});
    entries.push_back({deep(240, "far.too.deep"), "x"});
    MakeArchive(BuildBundle(entries));
    EXPECT_FALSE(m_bundle.Unpack("Group.zip", "Group"));
    std::string real = deep(CBundleFile::MAX_FOLDER_DEPTH, "");
    std::replace(real.begin(), real.end(), '\\', '/');
    EXPECT_EQ("15", Read("Group/" + real + "f15"));
    EXPECT_EQ(17u, AllFiles().size());
}

// Names that leave the destination, or that no listing gives back as written.
TEST_F(BundleFileTest, NamesThatLeaveTheDestinationAreRefused)
{
    const char* bad[] = {"..\\evil.txt", "\\abs.txt", "/abs2.txt", "C:\\drive.txt", "c:drive2.txt",
                         "Sub\\..\\..\\up.txt", "Sub/../../up2.txt", "a\\\\b.txt", "Sub\\", ".", "..", "",
                         // bytes that are no GBK text: a name no listing gives back
                         "onl\x99.txt"};
    Entries entries;
    entries.push_back({"first.txt", "1"});
    for (const char* name : bad)
        entries.push_back({name, "evil"});
    entries.push_back({"last.txt", "2"});
    MakeArchive(BuildBundle(entries));

    EXPECT_FALSE(m_bundle.Unpack("Group.zip", "Group\\Dest"));
    EXPECT_EQ("1", Read("Group/Dest/first.txt"));
    EXPECT_EQ("2", Read("Group/Dest/last.txt"));
    const std::vector<std::string> expected = {"Group.zip", "Group/Dest/first.txt", "Group/Dest/last.txt"};
    EXPECT_EQ(expected, AllFiles());
}

TEST_F(BundleFileTest, DamagedBundlesStopCleanly)
{
    const std::string first = BuildBundle({{"first.txt", "1"}});
    const struct
    {
        const char* what;
        std::string bundle;
    } rows[] = {
        {"entry larger than the buffer",
         first + BuildBundle({{"big.txt", std::string(CBundleFile::MAX_ENTRY_SIZE + 1, 'b')}, {"after.txt", "a"}})},
        {"entry past the end of the file", first + BuildBundle({{"cut.txt", "abc"}}, {1000})},
        {"length near 4 GB", first + BuildBundle({{"cut.txt", "abc"}}, {0xFFFFFFF0u})},
        {"partial header at the end", first + std::string(100, 'x')},
    };
    for (const auto& row : rows) {
        fs::remove_all(m_dir.file("Group"));
        MakeArchive(row.bundle);
        EXPECT_FALSE(m_bundle.Unpack("Group.zip", "Group")) << row.what;
        EXPECT_EQ("1", Read("Group/first.txt")) << row.what;
        const std::vector<std::string> expected = {"Group.zip", "Group/first.txt"};
        EXPECT_EQ(expected, AllFiles()) << row.what;
    }

    // Just under a header: nothing to write, but damaged.
    fs::remove_all(m_dir.file("Group"));
    MakeArchive(std::string(515, 'x'));
    EXPECT_FALSE(m_bundle.Unpack("Group.zip", "Group"));
    EXPECT_FALSE(Exists("Group"));

    // The largest entry the buffer takes is written.
    MakeArchive(BuildBundle({{"max.bin", std::string(CBundleFile::MAX_ENTRY_SIZE, 'm')}}));
    EXPECT_TRUE(m_bundle.Unpack("Group.zip", "Group"));
    EXPECT_EQ(CBundleFile::MAX_ENTRY_SIZE, Read("Group/max.bin").size());
}

TEST_F(BundleFileTest, FailedDecompressionIsReported)
{
    // A working file left by an earlier run must not be unpacked.
    testsupport::WriteFileBytes(m_dir.file("BrevikBigFile.bvf"), BuildBundle({{"stale.txt", "stale"}}));
    testsupport::WriteFileBytes(m_dir.file("Group.zip"), "this is not compressed data");
    EXPECT_FALSE(m_bundle.Unpack("Group.zip", "Group"));
    EXPECT_FALSE(Exists("Group/stale.txt"));
    EXPECT_FALSE(FileExists("BrevikBigFile.bvf"));

    EXPECT_FALSE(m_bundle.Unpack("missing.zip", "Group"));
    EXPECT_FALSE(m_bundle.Unpack("", "Group"));
    EXPECT_FALSE(Exists("Group"));

    // A compressed stream cut short.
    MakeArchive(BuildBundle({{"a.txt", std::string(10000, 'a')}}));
    std::string zipped = Read("Group.zip");
    testsupport::WriteFileBytes(m_dir.file("Group.zip"), zipped.substr(0, zipped.size() / 2));
    EXPECT_FALSE(m_bundle.Unpack("Group.zip", "Group"));
    EXPECT_FALSE(Exists("Group/a.txt"));
}

TEST_F(BundleFileTest, Decompress)
{
    MakeArchive("plain bytes");
    EXPECT_TRUE(m_bundle.Decompress("Group.zip", "out.bin"));
    EXPECT_EQ("plain bytes", Read("out.bin"));
    EXPECT_FALSE(m_bundle.Decompress("", "out.bin"));
    EXPECT_FALSE(m_bundle.Decompress("Group.zip", ""));
    EXPECT_FALSE(m_bundle.Decompress("out.bin", "out2.bin"));
    EXPECT_FALSE(Exists("out2.bin"));
}

TEST_F(BundleFileTest, WriteEntry)
{
    CBundleFile::EntryHeader header = {};
    std::strcpy(header.szName, "Sub\\k.txt");
    header.dwLength = 3;
    EXPECT_TRUE(m_bundle.WriteEntry(header, "kkk", "Group"));
    EXPECT_EQ("kkk", Read("Group/Sub/k.txt"));

    // A failed write leaves the file as it was.
    platform_testing::FailWritesAfter(1);
    EXPECT_FALSE(m_bundle.WriteEntry(header, "new", "Group"));
    platform_testing::ClearWriteFailure();
    EXPECT_EQ("kkk", Read("Group/Sub/k.txt"));

    // A name that fills the field has no terminator.
    std::memset(header.szName, 'n', sizeof(header.szName));
    EXPECT_FALSE(m_bundle.WriteEntry(header, "x", "Group"));
    // 511 bytes is the longest name (folders keep each part within the file system's limit).
    std::string longest;
    for (int i = 0; i < 4; ++i) {
        longest.append(100, 'd');
        longest += '\\';
    }
    longest += std::string(511 - longest.size(), 'f');
    std::memcpy(header.szName, longest.c_str(), 512);
    EXPECT_TRUE(m_bundle.WriteEntry(header, "x", "Group"));
    std::string real = longest;
    std::replace(real.begin(), real.end(), '\\', '/');
    EXPECT_EQ("x", Read("Group/" + real));
}

TEST_F(BundleFileTest, MakePath)
{
    EXPECT_TRUE(m_bundle.MakePath("a\\b\\c\\file.txt"));
    EXPECT_TRUE(FolderExists("a\\b\\c"));
    EXPECT_FALSE(Exists("a/b/c/file.txt"));
    // Folders that exist are kept, under whatever case.
    testsupport::WriteFileBytes(m_dir.file("a/keep.txt"), "k");
    EXPECT_TRUE(m_bundle.MakePath("A\\B\\d\\"));
    EXPECT_TRUE(FolderExists("a\\b\\d"));
    EXPECT_EQ("k", Read("a/keep.txt"));
    // The drive itself is never created.
    m_bundle.MakePath("C:\\dest\\file.txt");
    EXPECT_FALSE(FolderExists("C:"));
    // An absolute path.
    EXPECT_TRUE(m_bundle.MakePath(GetAppFolder() + "abs\\x\\f"));
    EXPECT_TRUE(Exists("abs/x"));
}

}  // namespace
