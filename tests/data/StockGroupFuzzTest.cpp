// Random and cut-off bytes fed to every reader of sector files: no crash, no
// hang, and never more codes than the file holds whole.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/StockGroup.h"
#include "platform/SystemPath.h"

using testsupport::TempDir;
using testsupport::U8;
using testsupport::WriteFileBytes;

namespace {

// The number of 4-byte codes after a header, or 0 when the rest does not divide evenly. With a
// header of 4, 12 bytes give 2 codes and 13 give none, not 2 and a remainder.
size_t WholeCodes(size_t nLength, size_t nHeader)
{
    if (nLength <= nHeader || (nLength - nHeader) % 4 != 0) return 0;
    return (nLength - nHeader) / 4;
}

}  // namespace

TEST(StockGroupFuzz, RandomAndTruncatedSectorFiles)
{
    data_testing::ResetTables();
    TempDir dir;
    SetAppFolder(FromRealPath(dir.path()));
    // The fixed seed repeats the same files on each run, so the round number in a failure's trace
    // is enough to find its bytes again.
    std::mt19937 rng(20240601);
    // Codes mostly of the two markets, some anything at all.
    std::uniform_int_distribution<int> byte(0, 255);
    // Up to ten whole codes and one byte over, so both even and torn lengths come up.
    std::uniform_int_distribution<int> length(0, 41);

    const CString kClass = "自定义板块";
    for (int round = 0; round < 400; ++round) {
        std::string bytes(static_cast<size_t>(length(rng)), '\0');
        for (char& b : bytes) b = static_cast<char>(byte(rng));
        if (round % 3 == 0) {
            // Plausible codes, then cut at a random point.
            bytes.clear();
            for (int i = 0; i < 6; ++i) {
                // Odd entries get 1000000 added, which puts them in the other market; the rest is
                // at most 255 * 997 = 254235.
                const unsigned code = (i % 2 ? 1000000u : 0u) + static_cast<unsigned>(byte(rng) * 997);
                for (int k = 0; k < 4; ++k) bytes += static_cast<char>((code >> (8 * k)) & 0xFF);
            }
            // Six codes make 24 bytes, and the remainder by 25 cuts them anywhere from 0 to 24.
            bytes.resize(static_cast<size_t>(length(rng)) % (bytes.size() + 1));
        }
        SCOPED_TRACE(round);
        // The same bytes go to three places because the readers differ: the .BLK file read by its
        // path has a 4-byte header, the other two have none.
        WriteFileBytes(dir.file(U8(kClass) + "/s.BLK"), bytes);
        WriteFileBytes(dir.file("Group/f/001_s991001.BLK"), bytes);
        WriteFileBytes(dir.file("Group/f/000_s.BIL"), bytes);

        CStockGroup group;
        group.m_strClass = kClass;
        group.m_strName = "s";
        group.LoadGroup();
        EXPECT_EQ(group.m_arCodes.size(), WholeCodes(bytes.size(), 0));
        // The two lists stay parallel: even a random code gets an entry, and it is not null.
        EXPECT_EQ(group.m_arStocks.size(), group.m_arCodes.size());
        for (CGoods* p : group.m_arStocks) EXPECT_NE(p, nullptr);

        CStockGroup byPath;
        byPath.LoadFromPath("Group\\f\\001_s991001.BLK");
        // The first four bytes are the header here, so a file of 4 bytes or fewer gives no codes.
        EXPECT_EQ(byPath.m_arCodes.size(), WholeCodes(bytes.size(), 4));
        byPath.LoadFromPath("Group\\f\\000_s.BIL");
        EXPECT_EQ(byPath.m_arCodes.size(), WholeCodes(bytes.size(), 0));

        std::vector<CGoods*> stocks;
        ReadGroupStocks(kClass, "s", stocks);
        // Only an upper bound is checked, so this reader may return fewer stocks than there are
        // codes.
        EXPECT_LE(stocks.size(), WholeCodes(bytes.size(), 0));
        // Puts the file's first code together, low byte first. The casts to unsigned char stop
        // bytes from 0x80 up from spreading their sign into the higher bits.
        const int nProbe = bytes.size() >= 4 ? static_cast<int>(static_cast<unsigned char>(bytes[0]) |
                                                                (static_cast<unsigned char>(bytes[1]) << 8) |
                                                                (static_cast<unsigned char>(bytes[2]) << 16) |
                                                                (static_cast<unsigned>(static_cast<unsigned char>(bytes[3])) << 24))
                                             : 0;
        // The probe is the first code, so it must be found exactly when the file counts as whole.
        // Five bytes also give a probe, but the file is torn and the answer must be FALSE.
        EXPECT_EQ(IsStockInGroup(kClass, "s", nProbe) != FALSE, WholeCodes(bytes.size(), 0) > 0);
    }
    // The tables are shared by the process, so the next test must not find this one's stocks.
    data_testing::ResetTables();
}
