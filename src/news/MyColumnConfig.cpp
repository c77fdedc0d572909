/*
 * Reads the id list out of a user's configuration XML and marks the matching tags; builds, splits
 * and judges the request that stores a choice. One function's result feeds the next: the ids go on
 * to the marking, the address to the splitting. No state is kept between calls.
 */
#include "news/MyColumnConfig.h"

#include <algorithm>

#include "data/XmlDoc.h"
#include "news/WebViewKeywords.h"

CString MyColumnConfigAddress(const CString& strServer, const CString& strUser)
{
    return strServer + "/ork/orkweb/UserConfigs/" + PercentEncodeUrlValue(strUser) + ".xml";
}

BOOL ReadMyColumnIds(const std::string& xml, int nMode, const CString& strTagId, CString& strIds)
{
    // A document is text: one with a NUL byte is no configuration.
    if (xml.find('\0') != std::string::npos) return FALSE;
    // c_str() ends at the first NUL, so without the check above only the text ahead of it would be
    // parsed.
    CXmlDoc doc;
    if (!doc.SetDocument(xml.c_str())) return FALSE;
    if (nMode == 1) {
        if (doc.FindElement("NewsList") && doc.EnterElement() && doc.FindElement("ClassIDList"))
            strIds = doc.GetElementText();
        return TRUE;
    }
    int nColumn = 0;
    const std::string& tag = strTagId.str();
    // The bound keeps the product inside an int. "7-3" gives 7 and so Tags07; a string without a
    // leading digit gives Tags00.
    for (size_t i = 0; i < tag.size() && tag[i] >= '0' && tag[i] <= '9' && nColumn < 100000000; ++i)
        nColumn = nColumn * 10 + (tag[i] - '0');
    CString strName;
    strName.Format("Tags%02d", nColumn);
    if (doc.FindElement("NewsConfig") && doc.EnterElement() && doc.FindElement(strName)) strIds = doc.GetElementText();
    return TRUE;
}

void MarkTagsByIdList(std::vector<F9TagItem>& tags, const CString& strIds)
{
    const std::vector<int> ids = SplitIdList(strIds);
    for (F9TagItem& tag : tags)
        if (std::find(ids.begin(), ids.end(), tag.m_nId) != ids.end()) tag.m_nChosen = 1;
}

CString MyColumnChoiceAddress(const CString& strTemplate, const CString& strServer, const CString& strTag,
                              const CString& strUser, int nClassId)
{
    CString strQuery;
    strQuery.Format("Tags=%s&UserName=%s&ClassID=%d", PercentEncodeUrlValue(strTag).GetString(),
                    PercentEncodeUrlValue(strUser).GetString(), nClassId);
    if (strTemplate.IsEmpty()) return strServer + "/web/page.aspx?" + strQuery;
    CString strAddress = strTemplate;
    strAddress.Replace(MY_COLUMN_QUERY_LITERAL, strQuery);
    return strAddress;
}

void SplitChoiceAddress(const CString& strAddress, CString& strHost, CString& strPath)
{
    const int nWeb = strAddress.Find("/web");
    if (nWeb < 0) {
        strHost.Empty();
        strPath = strAddress;
        return;
    }
    strHost = strAddress.Left(nWeb).Mid(7);
    strPath = strAddress.Mid(nWeb);
}

BOOL IsChoiceAccepted(const std::string& reply)
{
    // The match is exact: "ok" followed by a line break counts as refused.
    return reply == "ok";
}
