// The stock list file "Group\TVGoods.dat": any bytes parsed, the records
// written back and parsed again, which must give the same records.
#include "FuzzTarget.h"
#include "data/Goods.h"
#include "data/StockListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto records = ParseStockList(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<CGoods*> pointers;
    for (const auto& p : records) {
        (void)p->GetFullCode();
        pointers.push_back(p.get());
    }
    const std::string again = BuildStockList(pointers);
    const auto back = ParseStockList(again);
    fuzz::FuzzCheck(back.size() == records.size(), "saved records load back");
    for (size_t i = 0; i < back.size(); ++i)
        fuzz::FuzzCheck(back[i]->GetFullCode() == records[i]->GetFullCode(), "full codes survive a save");
    return 0;
}
