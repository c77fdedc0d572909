// The database import files of the data server. A getfile request of kind
// "GD10" (shareholders), "STB" (stock codes) or "ZLTC" (main force) has the
// server prepare the file for its date range; the client then fetches it as
// "/vaskeldata/gd10.dat", "/vaskeldata/stb.dat" or "/vaskeldata/zltc.dat".
// (A file of that path under the HTTP root folder is served in its place,
// prepared or not: tests put broken files there.)
#pragma once

#include <string>

#include "HttpContent.h"

// TRUE when the kind is an import kind: its file is prepared for the
// argument (a 16-digit date range, or "1000001" for the stock codes).
bool PrepareDbImportFile(const CUniverse& universe, const std::string& kind, const std::string& argument);
// TRUE when the path names an import file; the reply is the file, or 404
// when nothing was prepared and the root holds none.
bool ServeDbImportFile(const std::string& path, SimHttpReply& reply);

// The generated files, also for the simulator's own tests: the header is
// the range's to-date.
std::string BuildHolderFile(const CUniverse& universe, int nFromDate, int nToDate);
std::string BuildStockCodeFile(const CUniverse& universe);
std::string BuildMainForceFile(const CUniverse& universe, int nFromDate, int nToDate);
