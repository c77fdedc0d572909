#include "DataTreeFuzz.h"

#include <filesystem>
#include <fstream>

#include "app/StockApp.h"
#include "platform/SystemPath.h"

namespace fuzz {

void ResetDataTree(CGoods& goods)
{
    Scratch& scratch = Scratch::Get();
    scratch.Reset();
    app_testing::ResetApp();
    for (const char* market : {"shanghai", "shenzhen"})
        for (const char* folder : {"hisday", "hismin", "review", "buysell/bb"})
            std::filesystem::create_directories(scratch.File(std::string("data/") + market + "/" + folder));
    goods.m_cMarket = 1;
    goods.m_nCode = 2;
}

void WriteSystemFile(const CString& strPath, std::string_view bytes)
{
    std::ofstream(ToRealPath(strPath), std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void SetTradeDate(int nTradeDate)
{
    CSingleLock lock(&theApp.m_dataLock, TRUE);
    theApp.m_nTradeDate = nTradeDate;
}

}  // namespace fuzz
