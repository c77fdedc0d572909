// The big-order file: loaded, its daily totals copied, and a download merged.
#include "DataTreeFuzz.h"
#include "data/BarFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    CGoods goods;
    fuzz::ResetDataTree(goods);
    fuzz::SetTradeDate(static_cast<int>(in.Long()));
    const std::string add = in.Run(4 * sizeof(BigBillRecord) + 3);
    const std::string bytes = in.Rest();
    fuzz::WriteSystemFile(goods.GetBigBillFilePath(), bytes);
    goods.LoadBigBillFile(TRUE);
    // The division drops a torn tail, and the map may hold fewer entries than there are records,
    // so this is a ceiling.
    fuzz::FuzzCheck(goods.m_mapBigBill.size() <= bytes.size() / sizeof(BigBillRecord), "no more orders than records");
    {
        // The totals are copied with the record's mutex held; the block's end releases it before
        // the merge.
        CSingleLock lock(&goods.m_mutex, TRUE);
        (void)goods.CopyBigBillTotals();
    }
    const std::vector<BigBillRecord> addRecs = ParseBigBillRecords(add);
    goods.MergeBigBillFile(addRecs.data(), static_cast<int>(addRecs.size()));
    // Reading back puts the merged file through the loader.
    goods.LoadBigBillFile(TRUE);
    return 0;
}
