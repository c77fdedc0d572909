#include "data/StockListFile.h"

#include <cstdint>
#include <cstring>

#include "data/Goods.h"

const char* const STOCK_LIST_FILE = "Group\\TVGoods.dat";

std::vector<std::unique_ptr<CGoods>> ParseStockList(std::string_view bytes)
{
    std::vector<std::unique_ptr<CGoods>> records;
    if (bytes.size() < sizeof(int16_t))
        return records;
    int16_t nCount;
    std::memcpy(&nCount, bytes.data(), sizeof nCount);
    size_t pos = sizeof nCount;
    for (int i = 0; i < nCount; ++i) {
        if (bytes.size() - pos < static_cast<size_t>(GOODS_FILE_RECORD_SIZE))
            break;
        auto goods = std::make_unique<CGoods>();
        const BOOL bRead = goods->ReadFileRecord(bytes.data() + pos, GOODS_FILE_RECORD_SIZE);
        pos += GOODS_FILE_RECORD_SIZE;
        if (bRead)
            records.push_back(std::move(goods));
    }
    return records;
}

std::string BuildStockList(const std::vector<CGoods*>& records)
{
    const size_t n = records.size() < static_cast<size_t>(STOCK_LIST_MAX_RECORDS) ? records.size()
                                                                                   : STOCK_LIST_MAX_RECORDS;
    std::string bytes;
    bytes.reserve(sizeof(int16_t) + n * GOODS_FILE_RECORD_SIZE);
    const int16_t nCount = static_cast<int16_t>(n);
    bytes.append(reinterpret_cast<const char*>(&nCount), sizeof nCount);
    for (size_t i = 0; i < n; ++i)
        records[i]->WriteFileRecord(bytes);
    return bytes;
}
