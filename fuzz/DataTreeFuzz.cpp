/*
 * Prepares the files and tables a fuzz target starts from. ResetDataTree wipes both, so it has to
 * run before WriteSystemFile and SetTradeDate fill them. EnsureStock touches the table alone and
 * returns a stock already there unchanged.
 */
#include "DataTreeFuzz.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "data/DataTables.h"
#include "platform/SystemPath.h"

namespace fuzz {

void ResetDataTree(CGoods& goods)
{
    Scratch& scratch = Scratch::Get();
    scratch.Reset();
    data_testing::ResetTables();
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
    CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
    GetDataTables().m_nTradeDate = nTradeDate;
}

CGoods* EnsureStock(int nFullCode, const char* pszName)
{
    CDataTables& tables = GetDataTables();
    if (CGoods* p = tables.FindStock(nFullCode)) return p;
    auto* p = new CGoods;
    // The full code splits at a million: 1000002 gives market 1 and code 2, 600000 gives market 0.
    p->m_cMarket = static_cast<char>(nFullCode / 1000000);
    p->m_nCode = nFullCode % 1000000;
    // The name field is 8 bytes; a shorter name is padded.
    char name[8] = {};
    std::memcpy(name, pszName, std::min<size_t>(std::strlen(pszName), sizeof name));
    p->SetName(name, sizeof name);
    p->SetTypeMask();
    // The new record stays with the table only on success; otherwise it is freed and the table
    // searched once more, which may give NULL.
    if (tables.AddStock(p) >= 0) return p;
    delete p;
    return tables.FindStock(nFullCode);
}

}  // namespace fuzz
