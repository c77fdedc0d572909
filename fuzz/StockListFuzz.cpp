// The stock list file "Group\TVGoods.dat": any bytes parsed, the records
// written back and parsed again, which must give the same records; and the
// same bytes read from the file as the program reads it at start, a hundred
// records at a time, which must give what parsing them gives.
#include "FuzzTarget.h"
#include "data/Goods.h"
#include "data/StockListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto records = ParseStockList(bytes);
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

    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Reset();
    scratch.Write("Group/TVGoods.dat", bytes);
    std::vector<std::unique_ptr<CGoods>> read;
    fuzz::FuzzCheck(ReadStockListFile(STOCK_LIST_FILE, read) != FALSE, "the file reads");
    fuzz::FuzzCheck(read.size() == records.size(), "the file gives the records its bytes give");
    for (size_t i = 0; i < read.size() && i < records.size(); ++i) {
        std::string a, b;
        read[i]->WriteFileRecord(a);
        records[i]->WriteFileRecord(b);
        fuzz::FuzzCheck(a == b, "each record read from the file is the record parsed");
    }
    return 0;
}
