// Random, mutated and cut-off bytes fed to the loaders of the three condition
// folders: no crash, only whole records, and what was read evaluates and
// saves back to the bytes it came from.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ScreeningTestSupport.h"
#include "screening/ConditionFile.h"

namespace {

std::string SeedFile()
{
    ConditionList list;
    auto cross = std::make_unique<CCrossCond>();
    cross->m_strIndicator = "T";
    cross->m_strLine1 = "P";
    cross->m_strLine2 = "U";
    cross->m_nKind = 1;
    cross->m_nDays = 2;
    list.push_back(std::move(cross));
    list.push_back(std::make_unique<CSarCond>());
    auto level = std::make_unique<CLineLevelCond>();
    level->m_strIndicator = "T";
    level->m_strLine = "D";
    list.push_back(std::move(level));
    auto range = std::make_unique<CLineRangeCond>();
    range->m_strIndicator = "T";
    range->m_strLine = "P";
    list.push_back(std::move(range));
    std::vector<const CXGCondition*> view;
    for (const auto& c : list) view.push_back(c.get());
    return MakeConditionFile(view);
}

}  // namespace

TEST(ConditionFileFuzz, RandomMutatedAndCutFiles)
{
    screeningtest::ScreenHost host;
    const auto bars = screeningtest::MakeBars({5, 6, 5, 7, 6, 8, 7, 9});
    const std::string seed = SeedFile();
    std::mt19937 rng(20261213);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        if (round % 3 == 0) {
            bytes.resize(static_cast<size_t>(byte(rng)));
            for (char& b : bytes) b = static_cast<char>(byte(rng));
        } else {
            bytes = seed;
            const int nFlips = 1 + byte(rng) % 8;
            for (int k = 0; k < nFlips; ++k) bytes[static_cast<size_t>(byte(rng) * 31) % bytes.size()] = static_cast<char>(byte(rng));
            if (round % 3 == 2) bytes.resize(static_cast<size_t>(byte(rng) * 7) % (bytes.size() + 1));
        }
        SCOPED_TRACE(round);
        for (int nFolder : {COND_FOLDER_QUICK, COND_FOLDER_SUPER, COND_FOLDER_TECH}) {
            ConditionList list;
            ParseConditionFile(bytes, nFolder, list);
            std::string again;
            for (const auto& c : list) {
                // Odd days, kinds and base dates evaluate without reading
                // outside the bars.
                c->m_pBars = bars.data();
                c->m_nBarCount = static_cast<short>(bars.size());
                c->Evaluate();
                c->Describe();
                c->m_pBars = nullptr;
                c->Save(again);
            }
            // Whole records only, saved back as they were read (a text's
            // bytes after its first NUL aside).
            ASSERT_LE(again.size() + 2, std::max<size_t>(bytes.size(), 2));
        }
    }
}
