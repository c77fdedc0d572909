/*
 * Runs data through the gzip coders CZip and CUnzip, walks minizip-built archives with CUnzipFile,
 * and checks IsSafeRelativePath against a table of names. The coder and archive tests prepare and
 * inspect files through Real(), while the classes under test are given the bare relative name.
 * Coder failures come as exceptions, which Run turns into text, so an empty string means success;
 * CUnzipFile reports failures by return value. MakeZip builds the archives, and ReadArchive turns
 * a walk over one into strings that show how the data was split into blocks.
 */
#include <gtest/gtest.h>

#include <minizip/zip.h>
#include <zlib.h>

#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "AppFolderFixture.h"
#include "platform/UnzipFile.h"
#include "platform/Zip.h"

namespace {

// ---------------------------------------------------------------- gzip files

class ZipTest : public AppFolderTest
{
protected:
    void Write(const std::string& rel, const std::string& bytes) { testsupport::WriteFileBytes(Real(rel), bytes); }
    std::string Read(const std::string& rel) { return testsupport::ReadFileBytes(Real(rel)); }
    bool Exists(const std::string& rel) { return std::filesystem::exists(Real(rel)); }

    // The failure text of converting source into target, "" when it worked.
    template <class Coder>
    std::string Run(const char* source, const char* target)
    {
        // Construction and conversion share the try block, so a source that can't be opened and a
        // conversion that fails both end up as text.
        try {
            Coder coder(source);
            coder.SwapSize(target);
        } catch (const CZipException& e) {
            const std::string text = e.GetString().str();
            // An exception without a message must not look like success, which is the empty
            // string.
            return text.empty() ? "(empty failure text)" : text;
        }
        return "";
    }
};

std::string RandomBytes(size_t n, unsigned seed)
{
    // The seed alone determines the bytes, so a failure repeats on the next run. Such data hardly
    // compresses.
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

TEST_F(ZipTest, GzipRoundTrips)
{
    std::string text;
    while (text.size() < 300000)
        text += "600000 浦发银行 10.25\r\n";
    // Covers no data, a single byte, data that barely shrinks, repetitive text, and 3 MiB of
    // zeros, whose output is vastly larger than its compressed input.
    const std::string inputs[] = {"", "x", RandomBytes(200000, 7), text, std::string(3 << 20, '\0')};
    for (const std::string& in : inputs) {
        Write("in.bin", in);
        ASSERT_EQ("", Run<CZip>("in.bin", "in.gz")) << in.size();
        const std::string gz = Read("in.gz");
        // A gzip file has at least a 10-byte header and an 8-byte trailer, even for empty input.
        // The assertion also makes the two index reads below valid.
        ASSERT_GE(gz.size(), 18u);
        EXPECT_EQ('\x1f', gz[0]);
        EXPECT_EQ('\x8b', gz[1]);
        // From the second input on, out.bin already exists, so this also checks that an existing
        // target is replaced.
        ASSERT_EQ("", Run<CUnzip>("in.gz", "out.bin")) << in.size();
        EXPECT_EQ(in, Read("out.bin")) << in.size();
    }
    EXPECT_FALSE(Exists("out.bin.ziptmp"));
}

TEST_F(ZipTest, ReadsStreamsOfOtherWriters)
{
    // Made by a gzip writer elsewhere: "hello world\n".
    const unsigned char hello[] = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xCB,
                                   0x48, 0xCD, 0xC9, 0xC9, 0x57, 0x28, 0xCF, 0x2F, 0xCA, 0x49, 0xE1,
                                   0x02, 0x00, 0x2D, 0x3B, 0x08, 0xAF, 0x0C, 0x00, 0x00, 0x00};
    const std::string helloGz(reinterpret_cast<const char*>(hello), sizeof(hello));
    Write("hello.gz", helloGz);
    ASSERT_EQ("", Run<CUnzip>("hello.gz", "hello.txt"));
    EXPECT_EQ("hello world\n", Read("hello.txt"));

    // Members one after the other, as concatenated gzip files are.
    Write("two.gz", helloGz + helloGz);
    // The decoder has to start again after the first member's trailer; stopping there would give
    // the line only once.
    ASSERT_EQ("", Run<CUnzip>("two.gz", "two.txt"));
    EXPECT_EQ("hello world\nhello world\n", Read("two.txt"));

    // A zlib stream.
    const std::string data = RandomBytes(5000, 3) + std::string(5000, 'a');
    std::string z(compressBound(data.size()), '\0');
    // Holds the buffer's capacity going in and the compressed length coming out; the resize then
    // drops the unused tail, which would otherwise follow the stream as stray bytes.
    uLongf zLen = z.size();
    ASSERT_EQ(Z_OK, compress2(reinterpret_cast<Bytef*>(z.data()), &zLen,
                              reinterpret_cast<const Bytef*>(data.data()), data.size(), 6));
    z.resize(zLen);
    Write("data.z", z);
    ASSERT_EQ("", Run<CUnzip>("data.z", "data.bin"));
    EXPECT_EQ(data, Read("data.bin"));
}

TEST_F(ZipTest, FailuresKeepTheTarget)
{
    Write("in.bin", RandomBytes(100000, 1));
    ASSERT_EQ("", Run<CZip>("in.bin", "good.gz"));
    const std::string gz = Read("good.gz");
    std::string damaged = gz;
    damaged[damaged.size() / 2] ^= 0x55;
    damaged[damaged.size() / 2 + 1] ^= 0x55;
    std::string badCrc = gz;
    // The last 8 bytes are the CRC-32 and then the length, 4 bytes each. Changing the first of
    // them leaves data and length right, so only the checksum comparison can notice.
    badCrc[badCrc.size() - 8] ^= 1;

    const struct
    {
        const char* what;
        std::string bytes;
    } rows[] = {
        {"empty file", ""},
        {"not compressed", "plain text, not a compressed stream"},
        {"cut short", gz.substr(0, gz.size() / 2)},
        {"trailer missing", gz.substr(0, gz.size() - 4)},
        {"damaged", damaged},
        {"checksum wrong", badCrc},
        {"garbage after the stream", gz + "garbage!"},
    };
    for (const auto& row : rows) {
        // Written afresh for each row, so that one row's outcome can't affect the next.
        Write("target.bin", "keep me");
        Write("bad.gz", row.bytes);
        EXPECT_NE("", Run<CUnzip>("bad.gz", "target.bin")) << row.what;
        EXPECT_EQ("keep me", Read("target.bin")) << row.what;
        EXPECT_FALSE(Exists("target.bin.ziptmp")) << row.what;
    }

    EXPECT_NE("", Run<CUnzip>("missing.gz", "target.bin"));
    EXPECT_NE("", Run<CZip>("missing.bin", "target.gz"));
    EXPECT_NE("", Run<CZip>("in.bin", "no\\such\\folder\\x.gz"));
    EXPECT_NE("", Run<CZip>("", "x.gz"));
    EXPECT_NE("", Run<CUnzip>("good.gz", ""));
    // Still the content written for the last row; neither the missing source nor the calls after
    // it may have touched it.
    EXPECT_EQ("keep me", Read("target.bin"));
}

// ---------------------------------------------------------------- zip archives

struct ZipEntry
{
    std::string name;  // GBK bytes
    std::string data;
    // Stored entries keep their bytes unchanged in the archive, so a test can search for them
    // there.
    bool bStored;
};

bool MakeZip(const std::string& realPath, const std::vector<ZipEntry>& entries)
{
    zipFile zf = zipOpen64(realPath.c_str(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    for (const ZipEntry& e : entries) {
        zip_fileinfo info = {};
        if (zipOpenNewFileInZip(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                e.bStored ? 0 : Z_DEFLATED, e.bStored ? 0 : Z_DEFAULT_COMPRESSION) != ZIP_OK)
            return false;
        // An empty entry skips the write but is still opened and closed, so it appears in the
        // archive with size 0.
        if (!e.data.empty() && zipWriteInFileInZip(zf, e.data.data(), static_cast<unsigned>(e.data.size())) != ZIP_OK)
            return false;
        zipCloseFileInZip(zf);
    }
    // Closing writes the central directory, without which the archive can't be read, so its result
    // counts as well.
    return zipClose(zf, nullptr) == ZIP_OK;
}

// Reads every entry the way the downloads do: name, then 4096-byte blocks
// until a short one. Returns "name:size/blocks" per entry.
std::vector<std::string> ReadArchive(CUnzipFile& zip, std::vector<std::string>* contents = nullptr)
{
    std::vector<std::string> seen;
    if (!zip.GoToFirstFile())
        return seen;
    do {
        unz_file_info info;
        EXPECT_TRUE(zip.GetCurrentFileInfo(&info));
        // One byte more than the name, filled with 'X', so the check for a final '\0' proves that
        // the call wrote the terminator.
        std::string name(info.size_filename + 1, 'X');
        EXPECT_TRUE(zip.GetCurrentFileInfo(nullptr, name.data(), static_cast<UINT>(name.size())));
        EXPECT_EQ('\0', name.back());
        name.pop_back();
        EXPECT_TRUE(zip.OpenCurrentFile());
        std::string data, blocks;
        char buf[4096];
        // A full block doesn't tell whether more follows: 4096 bytes give "4096,0", while 10000
        // give "4096,4096,1808".
        for (;;) {
            const int n = zip.ReadCurrentFile(buf, sizeof(buf));
            blocks += (blocks.empty() ? "" : ",") + std::to_string(n);
            // A negative count adds no data but still shows up in blocks, so the caller's
            // comparison fails.
            data.append(buf, n > 0 ? n : 0);
            if (n < 4096)
                break;
        }
        EXPECT_TRUE(zip.CloseCurrentFile()) << name;
        EXPECT_EQ(info.uncompressed_size, data.size());
        seen.push_back(name + ":" + blocks);
        if (contents)
            contents->push_back(data);
    } while (zip.GoToNextFile());
    return seen;
}

TEST_F(ZipTest, UnzipFileWalksEntriesInOrder)
{
    // The sizes sit around the 4096-byte block: one below, exactly one, exactly two, a partial
    // last block, and nothing.
    const std::vector<ZipEntry> entries = {
        {"08120001.txt", RandomBytes(4095, 1), false}, {"08120002.txt", RandomBytes(4096, 2), true},
        {"Data\\info\\资料.txt", std::string(10000, 'q'), false}, {"empty.txt", "", false},
        {"08120003.txt", RandomBytes(8192, 3), false},
    };
    ASSERT_TRUE(MakeZip(Real("news.zip"), entries));
    CUnzipFile zip("news.zip");
    ASSERT_TRUE(zip.IsOpen());
    std::vector<std::string> contents;
    const std::vector<std::string> expected = {"08120001.txt:4095", "08120002.txt:4096,0",
                                               "Data\\info\\资料.txt:4096,4096,1808", "empty.txt:0",
                                               "08120003.txt:4096,4096,0"};
    EXPECT_EQ(expected, ReadArchive(zip, &contents));
    ASSERT_EQ(entries.size(), contents.size());
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].data, contents[i]) << i;
    // A second walk sees the same.
    EXPECT_EQ(expected, ReadArchive(zip));

    // A name buffer too small gets the name cut and terminated.
    ASSERT_TRUE(zip.GoToFirstFile());
    // Room for four characters and the terminator, hence "0812".
    char small[5];
    ASSERT_TRUE(zip.GetCurrentFileInfo(nullptr, small, sizeof(small)));
    EXPECT_STREQ("0812", small);
    zip.Close();
    EXPECT_FALSE(zip.IsOpen());
    EXPECT_FALSE(zip.GoToFirstFile());
}

TEST_F(ZipTest, UnzipFileFailures)
{
    ASSERT_TRUE(MakeZip(Real("empty.zip"), {}));
    CUnzipFile empty("empty.zip");
    EXPECT_FALSE(empty.GoToFirstFile());  // no entry to visit

    // Begins with a local header signature but has no central directory; the signature alone must
    // not be enough to open it.
    Write("junk.zip", "PK\x03\x04 this is not really an archive");
    for (const char* name : {"junk.zip", "missing.zip", ""}) {
        CUnzipFile zip(name);
        EXPECT_FALSE(zip.IsOpen()) << name;
        EXPECT_FALSE(zip.GoToFirstFile()) << name;
        EXPECT_FALSE(zip.OpenCurrentFile()) << name;
        char buf[16];
        // With no entry open the count is 0 rather than negative, so a loop reading until a short
        // block ends at once.
        EXPECT_EQ(0, zip.ReadCurrentFile(buf, sizeof(buf))) << name;
        EXPECT_FALSE(zip.CloseCurrentFile()) << name;
    }

    // Damaged entry bytes: a stored entry fails its checksum, a compressed one
    // its data; the reader reports it at CloseCurrentFile.
    const std::string stored = "STORED-" + std::string(5000, 's');
    const std::string packed = RandomBytes(3000, 9) + std::string(20000, 'p');
    ASSERT_TRUE(MakeZip(Real("bad.zip"), {{"s.txt", stored, true}, {"p.txt", packed, false}}));
    std::string bytes = Read("bad.zip");
    const size_t at = bytes.find("STORED-");
    ASSERT_NE(std::string::npos, at);
    // Lies past the 7-character marker, within the run of 's'; the size stays right and only the
    // checksum is off.
    bytes[at + 100] ^= 1;
    const size_t packedAt = bytes.find("p.txt") + 5;  // the local header's name, then the data
    // The 3000 random bytes at the start hardly compress, so these 50 bytes fall well inside the
    // compressed data.
    for (size_t i = packedAt + 10; i < packedAt + 60; ++i)
        bytes[i] ^= 0xA5;
    Write("bad.zip", bytes);

    CUnzipFile zip("bad.zip");
    ASSERT_TRUE(zip.GoToFirstFile());
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(zip.OpenCurrentFile());
        char buf[4096];
        int n;
        long long total = 0;
        while ((n = zip.ReadCurrentFile(buf, sizeof(buf))) == 4096)
            total += n;
        // Damage must not show as a negative count, not even for the compressed entry; the failing
        // close is what reveals it.
        EXPECT_GE(n, 0);
        EXPECT_FALSE(zip.CloseCurrentFile()) << i;
        if (i == 0) {
            ASSERT_TRUE(zip.GoToNextFile());
        }
    }
}

TEST(SafeRelativePath, Names)
{
    // Dots are refused only as a whole component, so "..a\\b.." passes, whereas "a/../b" fails
    // although it would resolve inside the folder. Empty components fail too, whether leading,
    // doubled or trailing.
    const struct
    {
        const char* name;
        BOOL bSafe;
    } rows[] = {
        {"a.txt", TRUE},       {"Sub\\a.txt", TRUE},   {"x/y/z.dat", TRUE},     {"自选股.BLK", TRUE},
        {"..a\\b..", TRUE},    {"", FALSE},            {"..", FALSE},           {".", FALSE},
        {"..\\a", FALSE},      {"a\\..\\..\\b", FALSE}, {"a/../b", FALSE},      {"\\a", FALSE},
        {"/a", FALSE},         {"C:\\a", FALSE},       {"c:a", FALSE},          {"a\\", FALSE},
        {"a\\\\b", FALSE},     {"a\\.\\b", FALSE},
        // A trail byte 0x5C: whatever a path mapping makes of it, ".." stays refused.
        {"\x81\\..\\x", FALSE},
    };
    // Compares with TRUE itself, so another nonzero result would fail.
    for (const auto& row : rows)
        EXPECT_EQ(row.bSafe, IsSafeRelativePath(row.name)) << row.name;
}

}  // namespace
