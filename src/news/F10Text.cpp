/*
 * Turns a stock's full code into document names, addresses and local paths, fetches through them,
 * and cuts the stored text into display lines. A name from F10DocumentName goes to EnsureF10File,
 * which checks it, reuses the local copy or downloads one, and returns a path. LoadF10Text reads
 * that path into raw lines or a single notice, and SplitLine breaks a line to a byte width. The
 * index takes its own route, through FetchF10IndexInto into the caller's list.
 */
#include "news/F10Text.h"

#include "platform/File.h"
#include "platform/HttpClient.h"
#include "platform/StoreWatcher.h"
#include "platform/SystemPath.h"

namespace {

BOOL IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Takes either market letters or the first two characters of a code; whatever is not listed falls
// to SZ/.
CString MarketFolder(const CString& strTwo)
{
    return (strTwo == "60" || strTwo == "58" || strTwo == "1A" || strTwo == "SH") ? CString("SH/") : CString("SZ/");
}

BOOL IsHtmlPage(const std::string& body)
{
    // Only the first line is searched, so the marker further down does not reject a document.
    // Without a line feed nEnd is npos and the whole body is searched.
    const size_t nEnd = body.find('\n');
    return body.substr(0, nEnd).find("!DOCTYPE") != std::string::npos;
}

}  // namespace

CString F10DocumentName(int nFullCode, const CString& strChosen)
{
    const BOOL bShanghai = IsF10Shanghai(nFullCode);
    CString strName;
    // The modulo drops the leading market digit: 600000 gives SH600000_1.txt, 1000001 gives
    // SZ000001_1.txt.
    if (strChosen.IsEmpty())
        strName.Format("%s%06d_1.txt", bShanghai ? "SH" : "SZ", bShanghai ? nFullCode : nFullCode % 1000000);
    else
        strName = CString(bShanghai ? "SH" : "SZ") + strChosen;
    return strName;
}

CString F10IndexKey(int nFullCode)
{
    CString strKey;
    strKey.Format("%d", nFullCode);
    return strKey;
}

void AnnounceF10Index(int nFullCode, const F10IndexSnapshot& index, const void* pFrom)
{
    StoreChange change;
    change.nThing = STORED_F10_INDEX;
    change.strKey = F10IndexKey(nFullCode);
    // Points at the caller's snapshot rather than a copy, so the snapshot must outlive the
    // announcement.
    change.pDetail = &index;
    change.pFrom = pFrom;
    AnnounceStoreChange(change);
}

CString F10IndexUrl(const CString& strBase, int nFullCode)
{
    const BOOL bShanghai = IsF10Shanghai(nFullCode);
    CString strCode;
    strCode.Format("%06d", bShanghai ? nFullCode : nFullCode % 1000000);
    // A Shenzhen stock is looked up by its own digits: 1000001 becomes 000001, whose "00" selects
    // SZ/.
    const CString strMarket = bShanghai ? CString("SH") : strCode.Left(2);
    return strBase + "/MorvaneServices/txt/F10/" + MarketFolder(strMarket) + strCode + "/" + strCode + ".xml";
}

CString F10DocumentUrl(const CString& strBase, const CString& strName)
{
    const int nUnderscore = strName.Find('_');
    const CString strDir = nUnderscore < 0 ? strName : strName.Left(nUnderscore);
    // SH600000_1.txt has 14 characters and keeps 12, 600000_1.txt; SH600000_12.txt has 15 and
    // keeps 13, 600000_12.txt.
    const CString strFile = strName.GetLength() == 14 ? strName.Right(12) : strName.Right(13);
    return strBase + "/MorvaneServices/txt/F10/" + MarketFolder(strDir.Left(2)) + strDir.Right(6) + "/" + strFile;
}

BOOL IsSafeF10Name(const CString& strName)
{
    const std::string& s = strName.str();
    // Thirteen fixed characters and one to three digits make 14 to 16. This test also keeps the
    // indexing below within the string.
    if (s.size() < 14 || s.size() > 16) return FALSE;
    if (s.compare(0, 2, "SH") != 0 && s.compare(0, 2, "SZ") != 0) return FALSE;
    for (int i = 2; i < 8; ++i)
        if (s[i] < '0' || s[i] > '9') return FALSE;
    if (s[8] != '_' || s.compare(s.size() - 4, 4, ".txt") != 0) return FALSE;
    for (size_t i = 9; i < s.size() - 4; ++i)
        if (s[i] < '0' || s[i] > '9') return FALSE;
    return TRUE;
}

CString F10LocalPath(const CString& strName)
{
    return GetAppFolder() + F10_DATA_LOCAL + strName.Left(strName.Find('_')) + "\\" + strName;
}

WebDownloadResult FetchF10IndexInto(const CHttpSession& session, const CString& strBase, int nFullCode,
                                    CWebList<F10IndexItem>& list)
{
    std::string body;
    const WebDownloadResult r =
        DownloadWebFile(session, F10IndexUrl(strBase, nFullCode), GetAppFolder() + F10_INDEX_LOCAL, &body);
    std::vector<F10IndexItem> items;
    // Returning before Set leaves the list's earlier rows in place when a fetch fails.
    if (r != WebDownloadResult::Ok) return r;
    // An answer that is no index is a failed fetch, as an error page is.
    if (!ParseF10Index(body, items)) return WebDownloadResult::HttpStatus;
    list.Set(std::move(items));
    return r;
}

WebDownloadResult EnsureF10File(const CHttpSession& session, const CString& strBase, const CString& strName,
                                CString& strPath)
{
    strPath.Empty();
    if (!IsSafeF10Name(strName)) return WebDownloadResult::HttpStatus;
    const CString strLocal = F10LocalPath(strName);
    if (FileExists(strLocal)) {
        std::string text;
        // A page stored by an older version is no document: fetch it again.
        if (ReadWholeFile(strLocal, text) && !IsHtmlPage(text)) {
            strPath = strLocal;
            return WebDownloadResult::Ok;
        }
        DeleteFile(strLocal);
    }
    std::string body;
    const WebDownloadResult r = FetchWebBody(session, F10DocumentUrl(strBase, strName), body);
    if (r != WebDownloadResult::Ok) return r;
    if (IsHtmlPage(body)) return WebDownloadResult::HttpStatus;
    // Creates the folders up to the last backslash; the file name after it is not made a folder.
    MakeSureDirectoryPathExists(strLocal);
    if (!SaveFileAtomically(strLocal, body)) return WebDownloadResult::WriteFailed;
    // Set only once the file is written, so a caller never gets a path to a document that failed
    // to save.
    strPath = strLocal;
    return WebDownloadResult::Ok;
}

BOOL IsF10Notice(const CString& strLine)
{
    // Whole-line comparison works because LoadF10Text puts either notice in a line of its own.
    return strLine == F10_NO_DOCUMENT || strLine == WEB_NO_ANSWER_TEXT;
}

std::vector<CString> LoadF10Text(const CString& strPath, BOOL bNoAnswer)
{
    std::vector<CString> lines;
    std::string text;
    if (strPath.IsEmpty() && bNoAnswer) {
        lines.emplace_back(WEB_NO_ANSWER_TEXT);
        return lines;
    }
    if (strPath.IsEmpty() || !ReadWholeFile(strPath, text) || IsHtmlPage(text)) {
        lines.emplace_back(F10_NO_DOCUMENT);
        return lines;
    }
    size_t nStart = 0;
    // "a\r\nb\n" gives "a\r" and "b": a final line feed adds no empty line, and an empty file
    // gives no lines at all.
    while (nStart < text.size()) {
        const size_t nEnd = text.find('\n', nStart);
        if (nEnd == std::string::npos) {
            lines.emplace_back(text.substr(nStart));
            break;
        }
        lines.emplace_back(text.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return lines;
}

void SplitLine(std::vector<CString>& out, const CString& strLine, int nWidth)
{
    std::string rest = strLine.str();
    if (nWidth < 1) nWidth = 1;
    for (;;) {
        // An empty line passes here at once and still adds one empty piece, so blank lines keep
        // their place.
        if (static_cast<int>(rest.size()) <= nWidth) {
            out.emplace_back(rest);
            return;
        }
        bool bFlag = false;
        // The flag ends true when the last byte within the width opens a pair. With bytes B0 A1 B0
        // A1 and width 3 it flips three times, so the cut moves back to 2 and the second character
        // stays whole.
        for (int j = 0; j < nWidth; ++j)
            if (IsLeadByte(static_cast<unsigned char>(rest[j]))) bFlag = !bFlag;
        // Cut after byte N-1, or after byte N-2 when a character would split.
        const int nCut = bFlag ? nWidth - 1 : nWidth;
        // Width 1 before a double-byte character gives a cut of 0. Erasing nothing would loop
        // forever, so the split stops and the rest of the line is dropped.
        if (nCut <= 0) return;
        out.emplace_back(rest.substr(0, nCut));
        rest.erase(0, nCut);
    }
}
