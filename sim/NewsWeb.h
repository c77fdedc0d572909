// The web-service host's news files, generated from the news catalogue that
// the web service answers texts for: the URL list, the marquee, stock news,
// commentary, research and news-column indexes, each column's headlines, the
// per-stock GGXX indexes, and the F10 indexes and documents of every stock.
// The news fault options apply to them: an error status with an HTML page,
// an HTML page under status 200, XML that does not parse, items that miss a
// child element, a slow answer.
#pragma once

#include <string>

#include "HttpContent.h"
#include "NewsCatalog.h"

class CUniverse;
struct SimOptions;

// The file of that path; false for other paths. strSelf is the server's own
// base address ("http://127.0.0.1:port"), which the URL list names as the
// web-service host.
bool NewsWebFile(const std::string& path, const CSimNewsCatalog& news, const CUniverse& universe, const SimOptions& options,
                 const std::string& strSelf, SimHttpReply& reply);

// The F10 documents a stock has (1 to this number).
constexpr int kSimF10Documents = 5;
// The F10 document of a stock (1 to kSimF10Documents), dated by the trading
// date YYYYMMDD; empty for an unknown stock or document.
std::string SimF10Document(const CUniverse& universe, int nFullCode, int nDocument, int nDate);
// The title of an F10 document.
const char* SimF10Title(int nDocument);
