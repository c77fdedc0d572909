// The account book's quotes from the wire: a quote-list reply (head and rows
// of full code, previous close and last price) written into the stock
// records, then the holdings and profit views valued at those prices.
//
// Input: the reply's bytes.
#include <cstring>

#include "DataTreeFuzz.h"
#include "FuzzGui.h"
#include "PortfolioViewsFuzz.h"
#include "data/Goods.h"
#include "portfolio/AccountFile.h"
#include "portfolio/PortfolioQuotes.h"

namespace {

AccountRecord Buy(int32_t nSequence, const char* pszCode, float price, int quantity)
{
    AccountRecord rec;
    std::memset(&rec, 0, sizeof rec);
    rec.sequence = nSequence;
    rec.type = OP_BUY;
    std::strncpy(rec.code, pszCode, sizeof rec.code - 1);
    rec.price = price;
    rec.quantity = quantity;
    rec.rate = 0.003f;
    rec.fee = 5;
    rec.amount = price * quantity * 1.003 + 5;
    return rec;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::InitGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Reset();
    CGoods* pStocks[] = {fuzz::EnsureStock(600000, "浦发银行"), fuzz::EnsureStock(1000002, "万科Ａ")};
    for (CGoods* p : pStocks) {
        if (!p) continue;
        p->m_fValues[FIELD_LAST] = p->m_fValues[FIELD_PRECLOSE] = 0;
    }
    char names[2][GOODS_NAME_SIZE];
    for (int i = 0; i < 2; ++i)
        if (pStocks[i]) std::memcpy(names[i], pStocks[i]->m_szName, GOODS_NAME_SIZE);

    const int nKind = ApplyQuoteRows(data, static_cast<int>(size));
    fuzz::FuzzCheck(nKind >= -1 && nKind <= 255, "a reply's kind is its byte");
    for (int i = 0; i < 2; ++i)
        if (pStocks[i])
            fuzz::FuzzCheck(std::memcmp(names[i], pStocks[i]->m_szName, GOODS_NAME_SIZE) == 0,
                            "quote rows leave the names alone");

    fuzz::WalkStatisticsViews({Buy(1, "0600000", 10, 1000), Buy(2, "1000002", 8, 2000)});
    return 0;
}
