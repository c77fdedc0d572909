// The downloaded XML indexes of the news subsystem: the URL list, the
// marquee, news, commentary and research indexes, the news-column list and
// a column's headlines, the F10 index, the news-column tags and a stock's
// per-stock news index. Every text field stays within its width.
#include <cstring>

#include "FuzzTarget.h"
#include "news/NewsStore.h"
#include "news/NewsTags.h"
#include "news/UrlList.h"
#include "news/WebIndex.h"

namespace {

// Taking the array by reference lets N be deduced as the field's declared width; a plain pointer
// would lose it. FieldText is called only to run over the field, so its result is dropped.
template <size_t N>
void CheckField(const char (&field)[N], const char* pszWhat)
{
    (void)FieldText(field);
    fuzz::FuzzCheck(strnlen(field, N) <= N, pszWhat);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    // The selector byte is taken before Rest, so it never becomes part of the XML the parser sees.
    const uint8_t kind = in.Byte();
    const std::string xml = in.Rest();
    // The remainder runs from 0 to 8 and 8 has no case of its own, so a byte of 17 lands in
    // default.
    switch (kind % 9) {
    case 0: {
        std::vector<CUrlItem> urls;
        ParseUrlList(xml, urls);
        for (const CUrlItem& u : urls) (void)u;
        break;
    }
    case 1: {
        std::vector<NewsTitleRecord> rows;
        ParseMarqueeIndex(xml, rows);
        // strnlen gives the full field size when it finds no NUL, so the strict comparison demands
        // a terminator inside the field.
        for (const NewsTitleRecord& r : rows) fuzz::FuzzCheck(strnlen(r.szTitle, sizeof(r.szTitle)) < sizeof(r.szTitle), "marquee titles end in their field");
        break;
    }
    case 2:
    case 3: {
        std::vector<NewsTitleRecord> rows;
        // Nine is a multiple of three, so each case has one fixed kind: bytes 2 and 11 both pass
        // 3, bytes 3 and 12 both pass 1.
        ParseTableNewsIndex(xml, static_cast<int16_t>(kind % 3 + 1), rows);
        for (const NewsTitleRecord& r : rows) {
            fuzz::FuzzCheck(strnlen(r.szTitle, sizeof(r.szTitle)) < sizeof(r.szTitle), "titles end in their field");
            fuzz::FuzzCheck(strnlen(r.szAuthor, sizeof(r.szAuthor)) < sizeof(r.szAuthor), "authors end in their field");
        }
        break;
    }
    case 4: {
        std::vector<MenuNavItem> items;
        ParseMenuNavList(xml, items);
        break;
    }
    case 5: {
        std::vector<F9NewsItem> items;
        // The 7 is an arbitrary column id; it only has to match the one checked on each item
        // below.
        ParseColumnHeadlines(xml, "证券要闻", 7, items);
        for (const F9NewsItem& it : items) {
            CheckField(it.szNewsId, "news ids stay in their field");
            CheckField(it.szTitle, "titles stay in their field");
            fuzz::FuzzCheck(it.nColumnId == 7, "headlines carry their column");
        }
        break;
    }
    case 6: {
        std::vector<F10IndexItem> items;
        ParseF10Index(xml, items);
        for (const F10IndexItem& it : items) {
            CheckField(it.szTitle, "F10 titles stay in their field");
            CheckField(it.szFile, "F10 names stay in their field");
        }
        break;
    }
    case 7: {
        std::vector<F9TagItem> tags;
        ParseF9Tags(xml, tags);
        std::vector<CString> chosen;
        // The names are copied out first, so marking runs with every parsed tag's name in the
        // chosen list.
        for (const F9TagItem& t : tags) chosen.push_back(t.m_strName);
        MarkChosenTags(tags, chosen);
        // Choices spread from each tag in turn, on top of what earlier turns left.
        for (size_t i = 0; i < tags.size(); ++i) PropagateChoice(tags, i);
        break;
    }
    default: {
        std::vector<StockNewsItem> items;
        ParseStockNewsIndex(xml, items);
        for (const StockNewsItem& it : items) {
            // These are strings without a fixed field, so a length equal to the limit passes.
            fuzz::FuzzCheck(it.strNewsId.GetLength() <= 80 && it.strTitle.GetLength() <= 80, "ids and titles are cut");
            fuzz::FuzzCheck(it.strAuthor.GetLength() <= 20 && it.strSource.GetLength() <= 20, "authors and sources are cut");
        }
        break;
    }
    }
    return 0;
}
