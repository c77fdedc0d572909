// The review file (the day's intraday records): loaded through the intraday
// data set, a pushed record of any bytes added, and the file saved on release.
#include "DataTreeFuzz.h"
#include "data/HisDataSet.h"
#include "data/MinuteDataSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    CGoods goods;
    fuzz::ResetDataTree(goods);
    fuzz::SetTradeDate(static_cast<int>(in.Long()));
    std::string push = in.Bytes(sizeof(ReviewRecord));
    push.resize(sizeof(ReviewRecord), '\0');
    const std::string bytes = in.Rest();
    fuzz::WriteSystemFile(goods.GetReviewFilePath(), bytes);

    CHisDataSet* pSet = goods.GetDataSet(DATASET_INTRADAY, 0);
    fuzz::FuzzCheck(pSet != nullptr, "the intraday set exists");
    fuzz::FuzzCheck(pSet->m_nCount >= 0 && pSet->m_nCount <= REVIEW_RECORD_MAX, "within the record limit");
    ReviewRecord rec;
    std::memcpy(&rec, push.data(), sizeof(rec));
    pSet->OnData(&rec);
    goods.ReleaseDataSet(pSet);
    return 0;
}
