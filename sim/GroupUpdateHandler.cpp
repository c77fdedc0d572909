// Request 11259: the sector-file update. The simulator's sector package is
// the Group folder of its universe (the stock list and the package's stamp
// "UpdateTime.txt") as a bundle file, sent in numbered chunks unless the
// client's installed stamp is already as recent.
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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
