/*
 * Makes the three import files from the simulated universe and hands them out over HTTP in two
 * steps. PrepareDbImportFile parses the date range, has the builder of that kind lay out its
 * fixed-size records in a string, and stores the result in g_files. ServeDbImportFile, called
 * later for another connection, maps the path back to a kind and copies the stored bytes into the
 * reply. Both steps take g_preparedLock around the shared map.
 */
#include "DbImportContent.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace {

struct ImportFileName
{
    const char* kind;
    const char* path;
};
// Ties each fetch path to the kind that keys g_files. The kinds must match those
// PrepareDbImportFile accepts, or a prepared file could not be found.
const ImportFileName kFiles[] = {
    {"GD10", "/vaskeldata/gd10.dat"},
    {"STB", "/vaskeldata/stb.dat"},
    {"ZLTC", "/vaskeldata/zltc.dat"},
};

// The file each kind's last getfile request prepared; built then, since
// the request for the file comes on another connection.
std::mutex g_preparedLock;
// One entry per kind, shared by every client: a new request replaces the file an earlier one
// prepared.
std::map<std::string, std::string> g_files;

// The holder records index this with % 10, so the count and that modulus must change together; the
// same goes for kOfficeNames and % 6.
const char* const kHolderNames[] = {
    "中央汇金投资有限责任公司", "全国社保基金一零八组合", "香港中央结算有限公司", "O'Neil Capital Partners",
    "中国证券金融股份有限公司", "上海国际集团有限公司",   "中国人寿保险股份有限公司", "华夏成长证券投资基金",
    "博时主题行业股票基金",     "招商局轮船股份有限公司",
};
const char* const kOfficeNames[] = {
    "国泰君安证券上海江苏路营业部", "中信证券上海溧阳路营业部", "华泰证券南京中山北路营业部",
    "机构专用",                     "银河证券北京中关村大街营业部", "申银万国证券上海" "\xA1\xA1" "新昌路营业部",
};

// Writes in place, lowest byte first whatever the host's byte order; s must already reach at + 4.
void PutLe32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutFloat(std::string& s, size_t at, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutLe32(s, at, bits);
}

// Longer text is cut at size with no closing zero. Shorter text leaves the rest of the field as
// the zeros the record was filled with.
void PutText(std::string& s, size_t at, size_t size, const std::string& text)
{
    std::memcpy(&s[at], text.data(), text.size() < size ? text.size() : size);
}

std::string DateText(int nDate, bool bTime)
{
    char sz[32];
    std::snprintf(sz, sizeof sz, bTime ? "%04d-%02d-%02d 00:00:00" : "%04d-%02d-%02d", nDate / 10000,
                  nDate / 100 % 100, nDate % 100);
    return sz;
}

// Eight digits without a terminator; a date of 0 gives "00000000".
std::string Header(int nDate)
{
    char sz[16];
    std::snprintf(sz, sizeof sz, "%08d", nDate);
    return std::string(sz, 8);
}

// The stocks (no indexes) the files describe, every nStep-th up to nMax.
std::vector<const SimStock*> Pick(const CUniverse& universe, size_t nStep, size_t nMax)
{
    std::vector<const SimStock*> out;
    size_t i = 0;
    for (const SimStock& s : universe.Stocks()) {
        if (s.bIndex) continue;
        // i counts only the stocks that are no index, so a step of 7 takes stocks 0, 7, 14 and so
        // on of those.
        if (i++ % nStep == 0) out.push_back(&s);
        if (out.size() >= nMax) break;
    }
    return out;
}

}  // namespace

std::string BuildHolderFile(const CUniverse& universe, int nFromDate, int nToDate)
{
    std::string out = Header(nToDate);
    for (const SimStock* s : Pick(universe, 7, 20)) {
        for (int nSeq = 1; nSeq <= 10; ++nSeq) {
            // The fields fill the record exactly: 4 + 4 + 100 + 4 + 4 + 10 + 22 = 148 bytes.
            std::string rec(148, '\0');
            PutLe32(rec, 0, static_cast<uint32_t>(s->nFullCode));
            PutLe32(rec, 4, static_cast<uint32_t>(nSeq));
            // Ten consecutive sequence numbers modulo 10 give a stock each holder name once.
            PutText(rec, 8, 100, kHolderNames[(s->nFullCode + nSeq) % 10]);
            // Hashed from stock, rank and from-date, so repeating a request gives the same
            // figures.
            const double dUnit = SimUnit(SimHash(static_cast<unsigned long long>(s->nFullCode), nSeq, nFromDate));
            PutFloat(rec, 108, static_cast<float>((11 - nSeq) * 1000000.0 * (1.0 + dUnit)));
            PutFloat(rec, 112, static_cast<float>((11 - nSeq) * 1.25));
            // Holding type: a number, or nothing.
            if (nSeq % 3 != 0) PutText(rec, 116, 10, nSeq % 3 == 1 ? "1" : "2");
            PutText(rec, 126, 22, DateText(nToDate, true));
            out += rec;
        }
    }
    return out;
}

std::string BuildStockCodeFile(const CUniverse& universe)
{
    // Unlike the other two files this one has no date header; its records start at byte 0.
    std::string out;
    for (const SimStock& s : universe.Stocks()) {
        if (s.bIndex) continue;
        std::string rec(24, '\0');
        char code[8];
        std::snprintf(code, sizeof code, "%06d", s.nFullCode % 1000000);
        PutText(rec, 0, 8, code);
        PutText(rec, 8, 12, s.strName);
        // The text code drops the market: 1000001 is written as "000001" above, and only this
        // field still holds the full number.
        PutLe32(rec, 20, static_cast<uint32_t>(s.nFullCode));
        out += rec;
    }
    // A record without a code, as the server's files end.
    out += std::string(24, '\0');
    return out;
}

std::string BuildMainForceFile(const CUniverse& universe, int nFromDate, int nToDate)
{
    std::string out = Header(nToDate);
    for (const SimStock* s : Pick(universe, 20, 10)) {
        // 8 bytes of code, 32 of date, 4 of market, then five office entries of 104 (name 100,
        // amount 4): 44 + 520 = 564.
        std::string rec(564, '\0');
        char code[8];
        std::snprintf(code, sizeof code, "%06d", s->nFullCode % 1000000);
        PutText(rec, 0, 8, code);
        PutText(rec, 8, 32, DateText(nToDate, false));
        PutLe32(rec, 40, static_cast<uint32_t>(s->nFullCode / 1000000));
        for (int i = 0; i < 5; ++i) {
            PutText(rec, 44 + 104 * i, 100, kOfficeNames[(s->nFullCode + i) % 6]);
            const double dUnit = SimUnit(SimHash(static_cast<unsigned long long>(s->nFullCode), i, nFromDate));
            // Halves only, so the amount is exact in a float.
            PutFloat(rec, 144 + 104 * i, static_cast<float>(static_cast<int>(dUnit * 20000000) / 2) + 0.5f);
        }
        out += rec;
    }
    return out;
}

bool PrepareDbImportFile(const CUniverse& universe, const std::string& kind,
                         const std::string& argument)
{
    if (kind != "GD10" && kind != "STB" && kind != "ZLTC") return false;
    int nFrom = 0, nTo = 0;
    // "2024010220240131" splits into 20240102 and 20240131. An argument of another length leaves
    // both dates 0, which the stock codes don't use.
    if (argument.size() == 16) {
        nFrom = std::atoi(argument.substr(0, 8).c_str());
        nTo = std::atoi(argument.substr(8).c_str());
    }
    std::string file;
    if (kind == "GD10") file = BuildHolderFile(universe, nFrom, nTo);
    else if (kind == "STB") file = BuildStockCodeFile(universe);
    else file = BuildMainForceFile(universe, nFrom, nTo);
    // Taken only after the file is built, so a fetch waits for no more than the move into the map.
    std::lock_guard<std::mutex> lock(g_preparedLock);
    g_files[kind] = std::move(file);
    return true;
}

bool ServeDbImportFile(const std::string& path, SimHttpReply& reply)
{
    const ImportFileName* pFile = nullptr;
    for (const ImportFileName& f : kFiles)
        if (path == f.path) pFile = &f;
    if (!pFile) return false;
    reply = SimHttpReply();
    std::lock_guard<std::mutex> lock(g_preparedLock);
    const auto it = g_files.find(pFile->kind);
    if (it == g_files.end()) {
        // Still returns true: the path was recognised, and the reply says that nothing is prepared
        // for it.
        reply.status = 404;
        reply.body = "not found";
        reply.type = "text/plain";
        return true;
    }
    // Copied rather than moved, so the same file can be fetched again.
    reply.body = it->second;
    return true;
}
