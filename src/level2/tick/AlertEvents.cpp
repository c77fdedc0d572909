/*
 * Turns a reply body of unusual-movement events into time and value pairs, and turns an event code
 * into display text and a side. Decoding trusts neither the announced count nor the length alone,
 * and stops at the smaller. The two text lookups share one table indexed by code, but answer an
 * unknown code differently.
 */
#include "level2/tick/AlertEvents.h"

#include "level2/tick/Level2Cache.h"

namespace {

struct AlertText
{
    const char* anomaly;
    int nAnomalySide;
    const char* bigOrder;
    int nBigOrderSide;
};

constexpr int U = ALERT_SIDE_UP, D = ALERT_SIDE_DOWN;

// Indexed by code minus ALERT_CODE_FIRST, so the order of entries is the mapping: 101 is entry 0,
// 131 entry 30. The lists differ in places: at 109 and 110 the texts swap while the sides stay, at
// 119 and 120 both swap.
const AlertText kTexts[ALERT_CODE_LAST - ALERT_CODE_FIRST + 1] = {
    {"顶级买单", U, "顶级买单", U},         {"顶级卖单", D, "顶级卖单", D},
    {"有大买盘", U, "有大买单", U},         {"有大卖盘", D, "有大卖单", D},
    {"机构买单", U, "机构买单", U},         {"机构卖单", D, "机构卖单", D},
    {"分单大买", U, "分单大买", U},         {"分单大卖", D, "分单大卖", D},
    {"卖出撤单", U, "买入撤单", U},         {"买入撤单", D, "卖出撤单", D},
    {"买入新单", U, "买入新单", U},         {"卖出新单", D, "卖出新单", D},
    {"买方委托量大", U, "买方委托大", U},   {"卖方委托量大", D, "卖方委托量大", D},
    {"机构吃货", U, "机构吃货", U},         {"机构吐货", D, "机构吐货", D},
    {"封涨停板", U, "封涨停板", U},         {"封跌停板", D, "封跌停板", D},
    {"打开跌停板", U, "打开涨停板", D},     {"打开涨停板", D, "打开跌停板", U},
    {"火箭发射", U, "火箭发射", U},         {"快速反弹", U, "快速反弹", U},
    {"高台跳水", D, "高台跳水", D},         {"加速下跌", D, "加速下跌", D},
    {"大笔买入", U, "大笔买入", U},         {"大笔卖出", D, "大笔卖出", D},
    {"今日金股", U, "今日金股", U},         {"金股加速", U, "金股加速", U},
    {"强势金股", U, "强势金股", U},         {"获利了结", D, "获利了结", D},
    {"弱势出逃", D, "弱势出逃", D},
};

const AlertText* Find(int nCode)
{
    return nCode >= ALERT_CODE_FIRST && nCode <= ALERT_CODE_LAST ? &kTexts[nCode - ALERT_CODE_FIRST] : nullptr;
}

}  // namespace

int GetAlertReplyCount(const BYTE* pBody, int nLength)
{
    // The count is signed: FF FF reads as -1, and the decoding loop then runs zero times.
    return pBody && nLength >= 2 ? static_cast<short>(GetBe16(pBody)) : 0;
}

std::vector<AlertEvent> DecodeAlertReply(const BYTE* pBody, int nLength)
{
    std::vector<AlertEvent> out;
    const int nCount = GetAlertReplyCount(pBody, nLength);
    // A 20-byte body has room for (20 - 2) / 8 = 2 events, so an announced 3 still yields 2.
    const int nWhole = nLength >= 2 ? (nLength - 2) / ALERT_EVENT_SIZE : 0;
    for (int k = 0; k < nCount && k < nWhole; ++k) {
        const BYTE* p = pBody + 2 + k * ALERT_EVENT_SIZE;
        out.push_back({GetBe32(p), GetBe32(p + 4)});
    }
    return out;
}

const char* GetAnomalyEventText(int nCode, int* pSide)
{
    const AlertText* t = Find(nCode);
    if (!t) return nullptr;
    if (pSide) *pSide = t->nAnomalySide;
    return t->anomaly;
}

const char* GetBigOrderEventText(int nCode, int* pSide)
{
    const AlertText* t = Find(nCode);
    if (!t) return "醋味十足";
    if (pSide) *pSide = t->nBigOrderSide;
    return t->bigOrder;
}
