// Request 11259: the sector-file update. The simulator's sector package is
// the Group folder of its universe as a bundle file: the stock list, the
// industry, region and concept sector files, the sector-index lists and
// their name table "板块指数.BIM", and the package's stamp "UpdateTime.txt";
// sent in numbered chunks unless the client's installed stamp is already as
// recent.
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Handlers.h"
#include "net/MessageBodies.h"

namespace {

// Time of day of the package's stamp on the trading date.
constexpr int kPackageTime = 83000;
constexpr size_t kChunkBytes = 4096;

void PutLe32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

DWORD GetLe32(const BYTE* p)
{
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

void AddEntry(std::vector<BYTE>& bundle, const std::string& name, const std::string& bytes)
{
    const size_t at = bundle.size();
    bundle.resize(at + 512, 0);
    std::memcpy(bundle.data() + at, name.data(), std::min<size_t>(name.size(), 511));
    PutLe32(bundle, static_cast<DWORD>(bytes.size()));
    bundle.insert(bundle.end(), bytes.begin(), bytes.end());
}

std::string StockListBytes(const CUniverse& universe)
{
    char pattern[] = "/tmp/marketsim-groupXXXXXX";
    if (!::mkdtemp(pattern)) return std::string();
    std::string bytes;
    if (universe.WriteStockList(pattern)) {
        std::ifstream in(std::string(pattern) + "/Group/TVGoods.dat", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return bytes;
}

std::string Le32(DWORD v)
{
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    return out;
}

// The sector files of every class, the index lists and the name table;
// a sector of renamed (index code -> name) under its new name.
void AddSectorFiles(std::vector<BYTE>& bundle, const CUniverse& universe, int nDate,
                    const std::map<int, std::string>& renamed)
{
    static const char* const kClassFolders[] = {"", "001行业板块", "002地域板块", "003概念板块"};
    static const char* const kIndexLists[] = {"", "001行业指数.BIL", "002地域指数.BIL", "003概念指数.BIL"};
    static const char* const kIndexSuffix[] = {"", "行业", "地域", "概念"};
    std::string indexLists[4];
    std::string nameTable;
    int nOrder[4] = {};
    char stamp[16];
    std::snprintf(stamp, sizeof(stamp), "%06d", nDate % 1000000);
    for (const SimSector& sector : universe.Sectors()) {
        const int c = sector.nClass;
        if (c < 1 || c > 3) continue;
        const auto it = renamed.find(sector.nIndexCode);
        const std::string& strSector = it != renamed.end() ? it->second : sector.strName;
        // A sector file: the count, then the members' full codes.
        std::string blk = Le32(static_cast<DWORD>(sector.members.size()));
        for (int nCode : sector.members) blk += Le32(static_cast<DWORD>(nCode));
        char name[128];
        std::snprintf(name, sizeof(name), "%s\\%03d%s%s.BLK", kClassFolders[c], ++nOrder[c], strSector.c_str(), stamp);
        AddEntry(bundle, name, blk);
        indexLists[c] += Le32(static_cast<DWORD>(sector.nIndexCode));
        std::string record(16472, '\0');
        const std::string strName = strSector + kIndexSuffix[c];
        std::memcpy(&record[0], Le32(static_cast<DWORD>(sector.nIndexCode)).data(), 4);
        std::memcpy(&record[12], strName.data(), std::min<size_t>(strName.size(), 100));
        nameTable += record;
    }
    for (int c = 1; c <= 3; ++c) AddEntry(bundle, std::string("板块指数\\") + kIndexLists[c], indexLists[c]);
    AddEntry(bundle, "板块指数.BIM", nameTable);
}

// The compressed bundle, made once.
const std::vector<BYTE>& Package(CSimServer& server)
{
    static std::vector<BYTE> package;
    if (!package.empty()) return package;
    const int nDate = server.Options().date;
    char stamp[64];
    std::snprintf(stamp, sizeof(stamp), "%04d-%02d-%02d %02d:%02d:%02d\r\n", nDate / 10000, nDate / 100 % 100,
                  nDate % 100, kPackageTime / 10000, kPackageTime / 100 % 100, kPackageTime % 100);
    std::vector<BYTE> bundle;
    AddEntry(bundle, "TVGoods.dat", StockListBytes(server.Universe()));
    AddSectorFiles(bundle, server.Universe(), nDate, server.Options().sectorNames);
    AddEntry(bundle, "UpdateTime.txt", stamp);
    uLongf n = compressBound(static_cast<uLong>(bundle.size()));
    package.resize(n);
    if (compress2(package.data(), &n, bundle.data(), static_cast<uLong>(bundle.size()), 6) != Z_OK) n = 0;
    package.resize(n);
    server.Log("sector package: %zu bytes, %zu unpacked", package.size(), bundle.size());
    return package;
}

}  // namespace

void HandleGroupUpdate(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    if (body.size() < 8) return;
    const int nDate = static_cast<int>(GetLe32(body.data()));
    const int nTime = static_cast<int>(GetLe32(body.data() + 4));
    const int nPackageDate = server.Options().date;
    // A client whose sector data is as recent as the package hears nothing.
    if (nDate > nPackageDate || (nDate == nPackageDate && nTime >= kPackageTime)) {
        server.Verbose("sector update: %d %06d is current", nDate, nTime);
        return;
    }
    const std::vector<BYTE>& package = Package(server);
    if (package.empty()) return;
    const DWORD nChunks = static_cast<DWORD>((package.size() + kChunkBytes - 1) / kChunkBytes);
    for (DWORD k = 1; k <= nChunks; ++k) {
        const size_t at = (k - 1) * kChunkBytes;
        const size_t n = std::min(kChunkBytes, package.size() - at);
        std::vector<BYTE> out;
        PutLe32(out, 1);
        PutLe32(out, 0);
        PutLe32(out, static_cast<DWORD>(package.size()));
        PutLe32(out, nChunks);
        PutLe32(out, k);
        PutLe32(out, static_cast<DWORD>(n));
        out.insert(out.end(), package.begin() + static_cast<std::ptrdiff_t>(at),
                   package.begin() + static_cast<std::ptrdiff_t>(at + n));
        server.Send(conn, request.dwSerial, MSG_GROUP_UPDATE_REPLY, 0, out);
    }
    server.Log("sector update: %u chunks sent for %d %06d", nChunks, nDate, nTime);
}
