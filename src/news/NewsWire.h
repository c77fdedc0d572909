// The news requests of the quote server and their replies: headlines
// (11117 and 11300, replies 11118 and 11301), a news item's text lines
// (11119, reply 11120) and a stock's F10 basic figures (11121, reply 11122,
// read by the stock figures' decoder, data/StockBasics.h).
// Every decoder reads only within the received body: counts the body does
// not hold end the decoding, titles are cut at 255 bytes and text lines at
// 80 bytes on a character boundary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/NewsTitle.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

enum : WORD {
    MSG_NEWS_TITLES = 11117,
    MSG_NEWS_TITLES_REPLY = 11118,
    MSG_NEWS_LIST = 11300,
    MSG_NEWS_LIST_REPLY = 11301,
    MSG_NEWS_TEXT = 11119,
    MSG_NEWS_TEXT_REPLY = 11120,
    MSG_F10_BASE = 11121,
    MSG_F10_BASE_REPLY = 11122,
};

// The 22-byte body of a headline request.
std::vector<BYTE> BuildHeadlineRequest(int nDateFrom, int nDateTo, int nCategory, const CString& strCode, int nCount);

struct HeadlineReply
{
    int nCategory = 0;
    CString strCode;  // cleaned
    int nTotal = -1;
    int nFirst = -1;
    int nCount = 0;
    int nLast = 0;  // min(first + n, total)
    // Decoded rows with their index, in the order of the body (last - 1 down).
    std::vector<std::pair<int, NewsTitleRecord>> rows;
};

// Reads the reply head (category, code, total, first, n) and, when total
// and first are not negative, the rows; kind of every row = nCategory. For
// category 500 a title holding "-Z" keeps its tail from that "Z". FALSE when
// the body is shorter than its head.
BOOL DecodeHeadlineReply(const BYTE* pBody, int nLength, HeadlineReply& out);
// The "-Z" rule on its own.
CString ApplyZRule(const CString& strTitle);

// The 10-byte body of a news text request.
std::vector<BYTE> BuildNewsTextRequest(int nNewsId, int nDate, int nWanted);

struct NewsTextReply
{
    int nNewsId = 0;
    int nDate = 0;
    int nTotal = -1;  // signed 16 bits
    int nFirst = 0;
    int nCount = 0;
    std::vector<CString> lines;  // the lines held, from nFirst on (each at most 80 bytes)
};
// FALSE when the body is shorter than its first ten bytes. The lines are
// read only while the body holds them.
BOOL DecodeNewsTextReply(const BYTE* pBody, int nLength, NewsTextReply& out);

// Cuts a text at nMax bytes, never inside a double-byte character.
CString CutGbk(const std::string& text, int nMax);
