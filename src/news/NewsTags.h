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

// The rows of a tag popup: each top-level tag heads a row from y = 55 on,
// its sub-tags placed right of the left column of 100 pixels.
constexpr int TAG_LEFT_COLUMN = 100;
constexpr int TAG_ROWS_TOP = 55;
// A popup's room right of its widest sub-tag, and below its rows for the
// line of 确定 and 取消.
constexpr int TAG_RIGHT_ROOM = 10;
constexpr int TAG_BUTTON_ROOM = 44;
// Whether a top-level tag's row is double height: more than five sub-tags,
// or their names longer than 40 bytes together.
BOOL IsDoubleTagRow(const std::vector<F9TagItem>& tags, const F9TagItem& top);
// Places the j-th sub-tag (from 1) of the row from yRow, height h: its text
// and picture rectangles by its own name's length; returns the x of its text.
int PlaceSubTag(F9TagItem& sub, int nLeft, int yRow, int h, BOOL bDouble, int j);
// The room the rows take from the popup's origin: the right edge of the
// widest sub-tag's text and the bottom of the last row.
CSize TagRowsExtent(const std::vector<F9TagItem>& tags);
