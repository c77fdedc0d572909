// The keyboard wizard's list as tables of typed texts: numbered commands,
// stocks by code and by pinyin initials, sector indexes, indicators, the
// letter commands, the order of the list and the stocks-only mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/Goods.h"
#include "dialogs/KeyWizardMatch.h"

namespace {

using testsupport::U8;

// A record outside the stock table.
std::unique_ptr<CGoods> Stock(int nFullCode, const char* pszName, const char* pszPinyin)
{
    auto p = std::make_unique<CGoods>();
    p->m_cMarket = static_cast<signed char>(nFullCode / 1000000);
    p->m_nCode = nFullCode % 1000000;
    p->SetName(pszName, static_cast<int>(std::strlen(pszName)));
    p->InitRecord();
    p->m_strPinyin = pszPinyin;
    return p;
}

std::vector<std::string> Codes(const std::vector<std::unique_ptr<KeyWizardEntry>>& entries, int nKind = 0)
{
    std::vector<std::string> out;
    for (const auto& e : entries)
        if (nKind == 0 || e->m_nKind == nKind) out.push_back(U8(e->m_strCode));
    return out;
}

std::vector<std::string> Texts(const std::vector<std::unique_ptr<KeyWizardEntry>>& entries)
{
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(U8(e->m_strText));
    return out;
}

class KeyWizardMatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_owned.push_back(Stock(600000, "浦发银行", "PFYH"));
        m_owned.push_back(Stock(1000001, "平安银行", "PAYH"));
        m_owned.push_back(Stock(1, "上证指数", "SZZS"));
        // The same six digits on the other side.
        m_owned.push_back(Stock(1600000, "深甲", "SJ"));
        m_owned.push_back(Stock(991001, "银行板块", "YHBK"));  // a sector index
        m_owned.push_back(Stock(600036, "招", "Z"));           // one-letter initials
        for (auto& p : m_owned) m_source.stocks.push_back(p.get());
        m_source.indicatorNames = {"MACD", "KDJ", "MA"};
        m_source.userGroupNames = {"银行", "券商"};
        m_source.sectorIndexName = [](int nCode, CString& strName) -> BOOL {
            if (nCode != 991001) return FALSE;
            strName = "银行指数";
            return TRUE;
        };
    }
    std::vector<std::unique_ptr<KeyWizardEntry>> Build(const char* psz) { return BuildKeyWizardEntries(psz, m_source); }

    std::vector<std::unique_ptr<CGoods>> m_owned;
    KeyWizardSource m_source;
};

TEST_F(KeyWizardMatchTest, SixListsTheCommandsInTextOrderThenTheStocks)
{
    const auto entries = Build("6");
    // A blank sorts before a digit: 6, 60, 61, 612, 62 ... 69.
    const std::vector<std::string> commands{"6", "60", "61", "612", "62", "63", "64", "65", "66", "69"};
    EXPECT_EQ(Codes(entries, 1), commands);
    // Kind 1 before kind 2; stocks whose code text holds a 6, by text.
    const std::vector<std::string> stocks{"0600000", "1600000", "0600036"};
    EXPECT_EQ(Codes(entries, 2), stocks);
    EXPECT_EQ(U8(entries[0]->m_strText), U8("6       深债报价"));
    EXPECT_EQ(U8(entries.back()->m_strText), U8("600036  招"));
}

TEST_F(KeyWizardMatchTest, TypedTextsAsATable)
{
    struct Case
    {
        const char* pszTyped;
        bool bStockOnly;
        bool bQuoteList;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        // The user's sectors as 060, 061; the letter command 60 as well.
        {"06", false, false, {"06", "060", "061"}},
        {"060", false, false, {"060"}},
        // Sort orders only over a quote list.
        {"1", false, false, {"1", "10", "1000001", "0000001", "991001"}},
        {"13", false, true, {"13"}},
        {"13", false, false, {}},
        // Pinyin initials, at least two letters; a prefix only.
        {"PF", false, false, {"0600000"}},
        // A sector index by its initials, with its own name.
        {"YH", false, false, {"991001"}},
        {"Z", false, false, {}},
        // Indicators by name, and the letter command that matches.
        {"MA", false, false, {"MA", "MACD"}},
        {"K", true, false, {"K", "KDJ"}},
        {"DDE", true, false, {"DDE"}},
        // Stocks only: no numbered codes, but the letter commands stay.
        {"6", true, false, {"60", "0600000", "1600000", "0600036"}},
        {"Q", false, false, {}},
    };
    for (const Case& c : cases) {
        m_source.bStockOnly = c.bStockOnly;
        m_source.bQuoteListShown = c.bQuoteList;
        EXPECT_EQ(Codes(Build(c.pszTyped)), c.codes) << c.pszTyped;
    }
}

TEST_F(KeyWizardMatchTest, EntryTextsAndTheirPadding)
{
    const auto pf = Build("PF");
    ASSERT_EQ(pf.size(), 1u);
    EXPECT_EQ(U8(pf[0]->m_strText), U8("PFYH    浦发银行"));
    EXPECT_EQ(pf[0]->m_nKind, 2);
    const auto macd = Build("MACD");
    ASSERT_EQ(macd.size(), 1u);
    EXPECT_EQ(U8(macd[0]->m_strText), U8("MACD    MACD指标"));
    EXPECT_EQ(U8(macd[0]->m_strCode), U8("MACD"));
    const auto k = Build("K");
    ASSERT_FALSE(k.empty());
    EXPECT_EQ(U8(k[0]->m_strText), U8("K       K线"));
    EXPECT_EQ(k[0]->m_nKind, 1);
    // The same six digits on both exchanges: two entries ordered by name.
    const auto both = Build("600000");
    EXPECT_EQ(Texts(both), (std::vector<std::string>{U8("600000  浦发银行"), U8("600000  深甲")}));
    // A sector index without a name gives no entry.
    m_source.sectorIndexName = [](int, CString&) -> BOOL { return FALSE; };
    EXPECT_TRUE(Codes(Build("991")).empty());
    EXPECT_TRUE(Build("").empty());
}

TEST_F(KeyWizardMatchTest, TenUserSectorsAtMostAndNoTwinEntries)
{
    m_source.userGroupNames.clear();
    for (int i = 0; i < 12; ++i) m_source.userGroupNames.push_back(CString("S") + CString(char('A' + i)));
    const auto entries = Build("06");
    int nSectors = 0;
    for (const auto& e : entries)
        if (e->m_strCode.GetLength() == 3 && e->m_nKind == 1) ++nSectors;
    EXPECT_EQ(nSectors, 10);

    std::vector<std::unique_ptr<KeyWizardEntry>> list;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<KeyWizardEntry>();
        p->m_nKind = 2;
        p->m_strCode = "0600000";
        p->m_strText = "x";
        InsertKeyWizardEntry(list, std::move(p));
    }
    EXPECT_EQ(list.size(), 1u);
}

}  // namespace
