/*
 * Converts between the bytes of a stock list and CGoods records. Both readers hand ParseRecords a
 * fill callback, one over memory and one over an open file, so the rules for count, batches and
 * short input live in one place. BuildStockList writes the same layout, count first. The readers
 * return records owned by the vector, while the writer works through plain pointers and takes no
 * ownership.
 */
#include "data/StockListFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "data/Goods.h"
#include "platform/File.h"

const char* const STOCK_LIST_FILE = "Group\\TVGoods.dat";

namespace {

// Records read through a buffer of a few of them at a time: Fill(dst, n)
// copies the next bytes, at most n, and returns how many it copied (fewer
// only at the end).
constexpr int kRecordsPerRead = 100;

template <typename Fill>
std::vector<std::unique_ptr<CGoods>> ParseRecords(Fill fill, BOOL* pbWhole = nullptr)
{
    std::vector<std::unique_ptr<CGoods>> records;
    if (pbWhole)
        *pbWhole = FALSE;
    int16_t nCount;
    if (fill(reinterpret_cast<char*>(&nCount), sizeof nCount) < sizeof nCount)
        return records;
    // A negative count never enters the loop below, so this flag alone keeps such a file from
    // being reported as whole.
    BOOL bAllRead = nCount >= 0;
    if (nCount > 0)
        records.reserve(static_cast<size_t>(nCount));
    std::vector<char> buffer(static_cast<size_t>(kRecordsPerRead) * GOODS_FILE_RECORD_SIZE);
    for (int i = 0; i < nCount;) {
        // A count of 250 is read in batches of 100, 100 and 50.
        const int nWant = std::min(kRecordsPerRead, nCount - i);
        const size_t nGot = fill(buffer.data(), static_cast<size_t>(nWant) * GOODS_FILE_RECORD_SIZE);
        // The division drops a partial record at the end of the input.
        const int nWhole = static_cast<int>(nGot / GOODS_FILE_RECORD_SIZE);
        for (int k = 0; k < nWhole; ++k) {
            auto goods = std::make_unique<CGoods>();
            // A record that is refused is left out of the result but still counted in i, so the
            // records after it stay aligned.
            if (goods->ReadFileRecord(buffer.data() + static_cast<size_t>(k) * GOODS_FILE_RECORD_SIZE,
                                      GOODS_FILE_RECORD_SIZE))
                records.push_back(std::move(goods));
            else
                bAllRead = FALSE;
        }
        if (nWhole < nWant) {
            bAllRead = FALSE;
            break;
        }
        i += nWhole;
    }
    char extra;
    // One more byte is requested after the last record; getting it means there is data beyond the
    // count.
    if (pbWhole)
        *pbWhole = bAllRead && fill(&extra, 1) == 0;
    return records;
}

}  // namespace

std::vector<std::unique_ptr<CGoods>> ParseStockList(std::string_view bytes)
{
    return ParseRecords([&bytes](char* pDest, size_t n) {
        // Clamping comes first because remove_prefix must not pass the end of the view.
        n = std::min(n, bytes.size());
        std::memcpy(pDest, bytes.data(), n);
        bytes.remove_prefix(n);
        return n;
    });
}

BOOL ReadStockListFile(const CString& strPath, std::vector<std::unique_ptr<CGoods>>& records, BOOL* pbWhole)
{
    records.clear();
    CFile file;
    if (!file.Open(strPath, CFile::modeRead))
        return FALSE;
    // Read fills the whole request up to the end of the file.
    records = ParseRecords(
        [&file](char* pDest, size_t n) { return static_cast<size_t>(file.Read(pDest, static_cast<UINT>(n))); },
        pbWhole);
    return TRUE;
}

std::string BuildStockList(const std::vector<CGoods*>& records)
{
    const size_t n = records.size() < static_cast<size_t>(STOCK_LIST_MAX_RECORDS) ? records.size()
                                                                                   : STOCK_LIST_MAX_RECORDS;
    std::string bytes;
    bytes.reserve(sizeof(int16_t) + n * GOODS_FILE_RECORD_SIZE);
    // The cap above guarantees that n fits the signed 16-bit count.
    const int16_t nCount = static_cast<int16_t>(n);
    bytes.append(reinterpret_cast<const char*>(&nCount), sizeof nCount);
    for (size_t i = 0; i < n; ++i)
        records[i]->WriteFileRecord(bytes);
    return bytes;
}
