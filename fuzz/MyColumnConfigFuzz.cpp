// The custom news column's configuration as the web server sends it: the id
// list of either mode for a tag string the input chooses, and the marks it
// gives a small column list. Only ids that stand in the list whole mark.
#include <algorithm>

#include "FuzzTarget.h"
#include "news/MyColumnConfig.h"
#include "news/WebViewKeywords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const int nMode = in.Byte() & 1;
    const CString strTag(in.Bytes(in.Byte() % 8));
    const std::string xml = in.Rest();
    CString strIds = "0";
    ReadMyColumnIds(xml, nMode, strTag, strIds);
    std::vector<F9TagItem> tags(4);
    const int ids[] = {1, 2, 12, 101};
    for (size_t i = 0; i < tags.size(); ++i) tags[i].m_nId = ids[i];
    MarkTagsByIdList(tags, strIds);
    const std::vector<int> split = SplitIdList(strIds);
    for (const F9TagItem& tag : tags) {
        const bool bListed = std::find(split.begin(), split.end(), tag.m_nId) != split.end();
        fuzz::FuzzCheck(tag.m_nChosen == (bListed ? 1 : 0), "a tag is marked exactly when its id is listed");
    }
    for (int n : split) fuzz::FuzzCheck(n >= 0, "ids are whole non-negative numbers");
    return 0;
}
