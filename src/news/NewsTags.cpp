/*
 * Turns the news-column list into tag items, carries the user's choice between those items and a
 * file of names, and works out where a popup shows them. ParseF9Tags fills the vector that the
 * other functions take. Choice lives in m_nChosen, set by name in MarkChosenTags, copied downwards
 * by PropagateChoice and written out by SaveChosenTags. For layout, IsDoubleTagRow decides the row
 * height that PlaceSubTag needs, and TagRowsExtent runs both over the tags to size the popup.
 */
#include "news/NewsTags.h"

#include <algorithm>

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
    // An index past the end or a sub-tag changes nothing, since choice flows from parent to child
    // and not back.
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
        // A last line without LF runs to the end of the text, so its name is kept too.
        if (nEnd == std::string::npos) nEnd = text.size();
        std::string line = text.substr(nStart, nEnd - nStart);
        // Files written in text mode carry one CR more before the LF.
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) names.emplace_back(line);
        nStart = nEnd + 1;
    }
    return names;
}

BOOL IsDoubleTagRow(const std::vector<F9TagItem>& tags, const F9TagItem& top)
{
    int nSubs = 0;
    int nBytes = 0;
    for (const F9TagItem& sub : tags) {
        // Compares addresses to leave the tag itself out, so top must be an element of tags and
        // not a copy.
        if (sub.m_nParentId != top.m_nId || &sub == &top) continue;
        ++nSubs;
        nBytes += sub.m_strName.GetLength();
    }
    return nSubs > 5 || nBytes > 40;
}

int PlaceSubTag(F9TagItem& sub, int nLeft, int yRow, int h, BOOL bDouble, int j)
{
    // Long names three to a line, short ones five.
    const BOOL bLong = sub.m_strName.GetLength() > 8;
    const int nPerLine = bLong ? 3 : 5;
    const int x0 = bLong ? 60 : 40;
    const int nStep = bLong ? 120 : 100;
    const BOOL bFirstLine = j <= nPerLine;
    // The second line counts from 1 again: with short names j = 6 gives k = 1, below the first
    // one.
    const int k = bFirstLine ? j : j - nPerLine;
    const BOOL bShift = nPerLine == 3 && (bFirstLine ? j == 1 : j == 4);
    // With nLeft 0 a short name at j = 1 starts at 40 + 100 + 10 = 150, and a long one at 60 + 120
    // - 30 = 150 as well; a long one at j = 2 starts at 60 + 240 + 10 = 310.
    const int x = nLeft + x0 + nStep * k + (bShift ? -30 : 10);
    int yTop = yRow;
    int yBottom = yRow + h;
    if (bDouble) {
        if (bFirstLine) yBottom = yRow + h / 2;
        else yTop = yRow + h / 2;
    }
    sub.m_rcText.SetRect(x, yTop, x + nStep - 30, yBottom);
    sub.m_rcIcon.SetRect(x - 20, yTop + 10, x + nStep - 30, yBottom);
    return x;
}

CSize TagRowsExtent(const std::vector<F9TagItem>& tags)
{
    CSize extent(TAG_LEFT_COLUMN, TAG_ROWS_TOP);
    for (const F9TagItem& top : tags) {
        if (top.m_nLevel != 0) continue;
        const BOOL bDouble = IsDoubleTagRow(tags, top);
        const int h = bDouble ? 60 : 30;
        int j = 0;
        for (const F9TagItem& sub : tags) {
            if (sub.m_nParentId != top.m_nId || &sub == &top) continue;
            // Places a copy, as measuring must leave the caller's rectangles alone. Three short
            // names under one top tag end at 350 + 70 = 420, giving an extent of 420 by 85.
            F9TagItem placed = sub;
            PlaceSubTag(placed, 0, extent.cy, h, bDouble, ++j);
            extent.cx = std::max<LONG>(extent.cx, placed.m_rcText.right);
        }
        extent.cy += h;
    }
    return extent;
}
