// The news-column tags of the column-choice dialog: read from the local copy
// of the news-column list, marked from the view's chosen columns by whole
// names, and the chosen ones saved to ".\Group\DefaultTagF9.txt".
#pragma once

#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/Rect.h"

constexpr char F9_TAGS_FILE[] = "Group\\DefaultTagF9.txt";

struct F9TagItem
{
    CString m_strName;
    CString m_strScript;
    CRect m_rcText;
    CRect m_rcIcon;
    int m_nChosen = 0;
    int m_nParentId = 0;
    int m_nId = 0;
    int m_nLevel = 0;
    int m_nFree = 0;
};

// The tags of a news-column list document; FALSE when it is no XML document.
BOOL ParseF9Tags(const std::string& xml, std::vector<F9TagItem>& out);
// Marks, for each chosen column name, the first tag of exactly that name.
// Nothing is cleared.
void MarkChosenTags(std::vector<F9TagItem>& tags, const std::vector<CString>& chosen);
// A top-level tag gives its chosen value to its sub-tags.
void PropagateChoice(std::vector<F9TagItem>& tags, size_t nTag);
// Writes the chosen tags' names, a line each ending with CR LF, in one step.
BOOL SaveChosenTags(const std::vector<F9TagItem>& tags, const CString& strPath);
// The names of a chosen-columns file (CR LF or LF lines, empty ones dropped).
std::vector<CString> LoadChosenColumns(const CString& strPath);
