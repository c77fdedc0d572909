// Files of the application folder that the program reads at start and
// carries from run to run, and what it does with them: the news list
// "TVNews.dat" (loaded, searched, extended, saved and loaded again, its
// headlines painted in a stock's news list; a damaged one kept beside it), the character table "Hzk.dat"
// (the pinyin initials of stock names, and the keyboard wizard finding the
// stocks by them) and a colour scheme "user\<name>.clr" (loaded as the
// scheme in use, saved and loaded again, a quote list and a news list
// painted with it).
//
// Input: the file (byte), a date word, eight stock names of 8 bytes, the
// file's bytes.
#include <algorithm>
#include <memory>

#include "DataTreeFuzz.h"
#include "FuzzGui.h"
#include "app/NewsList.h"
#include "blocks/NewsListBlock.h"
#include "blocks/QuoteListBlock.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/NewsTitle.h"
#include "data/Pinyin.h"
#include "dialogs/KeyWizardMatch.h"
#include "platform/Dc.h"
#include "platform/Dialog.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/SystemPath.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

blocktest::TestHost& Host() { return fuzz::GuiHost(kWidth, kHeight); }

void Paint(CBlockBase& block)
{
    block.Init();
    block.SetRect(0, 0, kWidth, kHeight);
    fuzz::PaintBlock(block);
}

void PaintNewsList(const CNewsList& list)
{
    blocktest::TestHost& host = Host();
    host.m_news.clear();
    for (int i = 0; i < list.GetCount(); ++i) host.m_news.push_back(*list.GetAt(i));
    CNewsListBlock block;
    block.SetStockId(600000);
    Paint(block);
    block.LoadTodayNews(600000);
    Paint(block);
    host.m_news.clear();
}

void NewsListFile(int nStartDate, const std::string& bytes)
{
    const CString strDir = GetAppFolder();
    fuzz::Scratch::Get().Write("TVNews.dat", bytes);
    fuzz::Scratch::Get().Write("data/news/17.txt", "text");
    CNewsList list;
    list.LoadNewsList(strDir, nStartDate);
    const int nCount = list.GetCount();
    fuzz::FuzzCheck(static_cast<size_t>(nCount) <= bytes.size() / sizeof(NewsTitleRecord), "records within the file");
    // A file that is not whole records is kept beside the list as it was.
    if (bytes.size() % sizeof(NewsTitleRecord) != 0)
        fuzz::FuzzCheck(fuzz::Scratch::Get().Read("TVNewsBak.dat") == bytes, "a damaged list is kept");
    fuzz::FuzzCheck(list.GetLoadNote().IsEmpty() == (bytes.size() % sizeof(NewsTitleRecord) == 0),
                    "a damaged list is told");
    for (int i = 0; i < nCount; ++i) {
        const NewsTitleRecord* p = list.GetAt(i);
        fuzz::FuzzCheck(p != nullptr, "every index has its record");
        (void)NewsRecordFullCode(*p);
        fuzz::FuzzCheck(list.FindNews(p->nDate, p->nNewsId) != nullptr, "a loaded headline is found");
    }
    // The same headlines again add nothing that is already there; one new
    // headline goes where its date and id put it.
    if (nCount > 0) {
        auto pNew = std::make_unique<NewsTitleRecord>(*list.GetAt(nCount - 1));
        pNew->nNewsId += 1;
        if (!list.FindNews(pNew->nDate, pNew->nNewsId)) {
            list.InsertNews(pNew.release());
            fuzz::FuzzCheck(list.GetCount() == nCount + 1, "an inserted headline is kept");
        }
        list.MarkNewsRemoved(list.GetAt(0)->nDate, list.GetAt(0)->nNewsId);
    }
    if (list.SaveNewsList(strDir)) {
        CNewsList again;
        again.LoadNewsList(strDir, nStartDate);
        fuzz::FuzzCheck(again.GetCount() == list.GetCount(), "a saved news list loads the same headlines");
    }
    PaintNewsList(list);
}

void CharacterTable(const std::vector<std::string>& names, const std::string& bytes)
{
    fuzz::Scratch::Get().Write("Hzk.dat", bytes);
    CDataTables& tables = GetDataTables();
    fuzz::FuzzCheck(LoadPinyinTable("Hzk.dat", tables.m_pinyinTable), "the table reads");
    KeyWizardSource source;
    for (size_t i = 0; i < names.size(); ++i) {
        CGoods* p = fuzz::EnsureStock(static_cast<int>(600100 + i), "X");
        if (!p) continue;
        std::memset(p->m_szName, 0, sizeof p->m_szName);
        std::memcpy(p->m_szName, names[i].data(), std::min(names[i].size(), sizeof p->m_szName));
        MakePinyinInitials(*p);
        fuzz::FuzzCheck(p->m_strPinyin.GetLength() <= 8, "at most one initial a byte of the name");
        source.stocks.push_back(p);
    }
    // What the user types to find them: each stock's initials.
    for (CGoods* p : source.stocks) {
        CString typed = p->m_strPinyin.Left(6);
        if (typed.IsEmpty()) continue;
        const auto entries = BuildKeyWizardEntries(typed, source);
        for (const auto& e : entries) fuzz::FuzzCheck(e != nullptr, "entries are whole");
    }
    tables.m_pinyinTable.clear();
}

void ColourScheme(const std::string& bytes)
{
    fuzz::Scratch::Get().Write("user/fuzz.clr", bytes);
    LoadColorScheme("fuzz", g_colorTable);
    COLORREF table[COLOR_TABLE_SIZE];
    std::copy(std::begin(g_colorTable), std::end(g_colorTable), table);
    if (SaveColorScheme("again", g_colorTable)) {
        COLORREF back[COLOR_TABLE_SIZE] = {};
        LoadColorScheme("again", back);
        fuzz::FuzzCheck(std::equal(std::begin(back), std::end(back), std::begin(table)), "a saved scheme loads the same");
    }
    CQuoteListBlock quotes;
    Paint(quotes);
    Host().AddNews(20240103, "600000", "浦发银行公告");
    CNewsListBlock news;
    news.SetStockId(600000);
    Paint(news);
    news.LoadTodayNews(600000);
    Paint(news);
    Host().m_news.clear();
    DefaultColorScheme(g_colorTable);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::InitGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const BYTE byFile = in.Byte();
    const int nStartDate = 20240000 + in.Word() % 10000;
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i) names.push_back(in.Bytes(8));
    const std::string bytes = in.Rest();

    fuzz::Scratch::Get().Reset();
    Host();
    GetDataTables().m_nTradeDate = 20240103;
    DefaultColorScheme(g_colorTable);
    fuzz::EnsureStock(600000, "浦发银行");
    fuzz::EnsureStock(1000001, "深发展A");
    switch (byFile % 3) {
    case 0: NewsListFile(nStartDate, bytes); break;
    case 1: CharacterTable(names, bytes); break;
    default: ColourScheme(bytes); break;
    }
    return 0;
}
