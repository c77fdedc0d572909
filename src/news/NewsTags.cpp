#include "news/NewsTags.h"

#include "news/WebIndex.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

BOOL ParseF9Tags(const std::string& xml, std::vector<F9TagItem>& out)
{
    out.clear();
    return ForEachXmlItem(xml, "taginfo", {"name", "id", "level", "parentid", "free", "defalut", "Script"},
                          [&](const std::vector<CString>& f) {
                              F9TagItem tag;
                              tag.m_strName = f[0];
                              tag.m_nId = LeadingNumber(f[1]);
                              tag.m_nLevel = LeadingNumber(f[2]);
                              tag.m_nParentId = LeadingNumber(f[3]);
                              tag.m_nFree = LeadingNumber(f[4]);
                              // The default flag (f[5]) is read and not kept.
                              tag.m_strScript = f[6];
                              out.push_back(tag);
                          });
}

void MarkChosenTags(std::vector<F9TagItem>& tags, const std::vector<CString>& chosen)
{
    for (const CString& strLine : chosen) {
        for (F9TagItem& tag : tags) {
            if (tag.m_strName == strLine) {
                tag.m_nChosen = 1;
                break;
            }
        }
    }
}

void PropagateChoice(std::vector<F9TagItem>& tags, size_t nTag)
{
    if (nTag >= tags.size() || tags[nTag].m_nParentId != 0) return;
    for (F9TagItem& tag : tags)
        if (tag.m_nParentId == tags[nTag].m_nId) tag.m_nChosen = tags[nTag].m_nChosen;
}

BOOL SaveChosenTags(const std::vector<F9TagItem>& tags, const CString& strPath)
{
    std::string text;
    for (const F9TagItem& tag : tags)
        if (tag.m_nChosen) text += tag.m_strName.str() + "\r\n";
    MakeSureDirectoryPathExists(strPath);
    return SaveFileAtomically(strPath, text);
}

std::vector<CString> LoadChosenColumns(const CString& strPath)
{
    std::vector<CString> names;
    std::string text;
    if (!ReadWholeFile(strPath, text)) return names;
    size_t nStart = 0;
    while (nStart < text.size()) {
        size_t nEnd = text.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = text.size();
        std::string line = text.substr(nStart, nEnd - nStart);
        // Files written in text mode carry one CR more before the LF.
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) names.emplace_back(line);
        nStart = nEnd + 1;
    }
    return names;
}
