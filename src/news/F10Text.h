// The F10 company files of a stock: the index of its documents and the
// documents themselves, fetched from the web-service host into
// ".\Group\xml\RaDuzoF10.xml" and ".\Group\Data\<SH|SZ><code>\", and the
// text's split into display lines.
#pragma once

#include <string>
#include <vector>

#include "news/WebDownload.h"
#include "news/WebIndex.h"
#include "platform/CString.h"

class CHttpSession;

constexpr char F10_INDEX_LOCAL[] = "Group\\xml\\RaDuzoF10.xml";
constexpr char F10_DATA_LOCAL[] = "Group\\Data\\";
// What the screen shows for a stock without a document.
constexpr char F10_NO_DOCUMENT[] = "暂时没有该股票的个股资料！";
// A line the screen shows alone, centred, in place of a document: there is
// none, or the web server did not answer (WEB_NO_ANSWER_TEXT).
BOOL IsF10Notice(const CString& strLine);

// Full codes up to 1000000 are Shanghai.
inline BOOL IsF10Shanghai(int nFullCode) { return nFullCode <= 1000000; }

// The document name: "SH%06ld"/"SZ%06ld" and "_1.txt" for the default
// document (empty chosen name), else the market letters and the chosen name.
CString F10DocumentName(int nFullCode, const CString& strChosen);
// "/MorvaneServices/txt/F10/" + market folder + code + "/" + code + ".xml".
CString F10IndexUrl(const CString& strBase, int nFullCode);

// A stock's F10 document list as fetched: told (STORED_F10_INDEX, keyed by
// F10IndexKey, the list as detail) to every screen that shows the stock's
// F10 tabs, which take it in place of their copy; pFrom made the fetch.
using F10IndexSnapshot = CWebList<F10IndexItem>::Snapshot;
CString F10IndexKey(int nFullCode);
void AnnounceF10Index(int nFullCode, const F10IndexSnapshot& index, const void* pFrom);
// The document's address: the market folder by the first two characters of
// its folder part, the last six of that part, and the name without its
// market letters (the last 12 characters of a 14-character name, else 13).
CString F10DocumentUrl(const CString& strBase, const CString& strName);
// TRUE for a document name of the form the index gives: SH or SZ, six
// digits, "_", one to three digits, ".txt". Others are never fetched or
// stored.
BOOL IsSafeF10Name(const CString& strName);
// The local path of a document (".\Group\Data\SH600000\SH600000_1.txt").
CString F10LocalPath(const CString& strName);

// Fetches a stock's F10 index and, when it parses, replaces the list; Ok only
// then (an answer that does not parse gives HttpStatus).
WebDownloadResult FetchF10IndexInto(const CHttpSession& session, const CString& strBase, int nFullCode,
                                    CWebList<F10IndexItem>& list);

// Makes sure the document is on disk: the local file when there is one, else
// fetched. strPath becomes the local path on success and is emptied on any
// failure; an answer that is an error page (non-2xx, or an HTML document) is
// never stored. Unsafe names fail without a fetch (HttpStatus: there is no
// such document).
WebDownloadResult EnsureF10File(const CHttpSession& session, const CString& strBase, const CString& strName,
                                CString& strPath);

// The raw lines of a document: split at line feeds (dropped), carriage
// returns kept. A missing path, an unreadable file or an HTML page give the
// one line F10_NO_DOCUMENT; with bNoAnswer (the fetch of the missing
// document got no answer) a missing path gives WEB_NO_ANSWER_TEXT instead.
std::vector<CString> LoadF10Text(const CString& strPath, BOOL bNoAnswer = FALSE);
// Appends the pieces of the line, each at most nWidth bytes, never ending
// between the bytes of a double-byte character (a flag flips at every lead
// byte); an empty piece ends the split.
void SplitLine(std::vector<CString>& out, const CString& strLine, int nWidth);
