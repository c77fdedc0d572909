// The company files of a stock (F10): overview, financial figures,
// shareholders, dividends and the latest notices, written from the stock's
// own figures (shares, earnings, price, sectors) as plain GBK text lines.
#include <cstdio>
#include <string>

#include "NewsWeb.h"
#include "Universe.h"

namespace {

const char* const kF10Titles[kSimF10Documents] = {"公司概况", "财务分析", "股东研究", "分红扩股", "最新提示"};

// The name of the stock's sector of that class, or an empty text.
std::string SectorOf(const CUniverse& universe, int nFullCode, int nClass)
{
    for (const SimSector& sector : universe.Sectors())
        if (sector.nClass == nClass)
            for (int nMember : sector.members)
                if (nMember == nFullCode) return sector.strName;
    return std::string();
}

std::string Format(const char* pszFormat, auto... args)
{
    char line[256];
    std::snprintf(line, sizeof(line), pszFormat, args...);
    return std::string(line) + "\r\n";
}

std::string Overview(const CUniverse& universe, const SimStock& s, const std::string& code, int nYear)
{
    const bool bShanghai = s.nFullCode < 1000000;
    std::string trade = SectorOf(universe, s.nFullCode, 1);
    std::string place = SectorOf(universe, s.nFullCode, 2);
    if (trade.empty()) trade = "综合";
    const double dTotal = s.dFloatShares * 1.5;  // ten thousands of shares
    std::string t;
    t += Format("公司名称：%s股份有限公司", s.strName.c_str());
    t += Format("股票代码：%s　　　　股票简称：%s", code.c_str(), s.strName.c_str());
    t += Format("上市地点：%s证券交易所", bShanghai ? "上海" : "深圳");
    t += Format("上市日期：%d-%02d-%02d", nYear - 8 - s.nFullCode % 9, 1 + s.nFullCode % 12, 1 + s.nFullCode % 28);
    t += Format("所属行业：%s　　　　所属地域：%s", trade.c_str(), place.empty() ? "其他" : place.c_str());
    t += Format("总股本：%.2f万股　　流通A股：%.2f万股", dTotal, s.dFloatShares);
    t += Format("法定代表人：王建国　　　董事会秘书：李明");
    t += Format("注册资本：%.2f万元", dTotal);
    t += "\r\n【主营业务】\r\n";
    t += Format("　　公司主要从事%s相关产品的研发、生产与销售，并提供配套服务。", trade.c_str());
    t += Format("　　公司是行业内具有较强竞争力的企业之一，主要产品在国内市场具有较高占有率。");
    t += "\r\n【公司沿革】\r\n";
    t += Format("　　公司系经批准以发起方式设立的股份有限公司，于%d年在%s证券交易所上市。", nYear - 8 - s.nFullCode % 9,
                bShanghai ? "上海" : "深圳");
    t += Format("　　上市以来，公司通过再融资与并购不断完善产业布局，经营规模稳步扩大。");
    t += "\r\n【核心优势】\r\n";
    t += Format("　　1．品牌与渠道优势：营销网络覆盖全国主要省市。");
    t += Format("　　2．技术优势：拥有省级技术中心，持有多项发明专利。");
    t += Format("　　3．管理优势：管理团队稳定，内部控制制度健全。");
    return t;
}

std::string Finance(const SimStock& s, int nYear)
{
    const double dEps = s.dEps;
    const double dNet = dEps * s.dFloatShares * 1.5;  // ten thousands of yuan
    std::string t;
    t += Format("【主要财务指标】（单位：元）");
    t += Format("%-12s%14s%14s%14s", "报告期", "三季报", "中报", "年报");
    t += Format("%-12s%14d%14d%14d", "年度", nYear, nYear, nYear - 1);
    t += Format("%-12s%14.3f%14.3f%14.3f", "每股收益", dEps * 0.75, dEps * 0.5, dEps * 0.92);
    t += Format("%-12s%14.3f%14.3f%14.3f", "每股净资产", dEps * 6.2, dEps * 6.0, dEps * 5.8);
    t += Format("%-12s%13.2f%%%13.2f%%%13.2f%%", "净资产收益率", 75 / 6.2, 50 / 6.0, 92 / 5.8);
    t += Format("%-12s%14.3f%14.3f%14.3f", "每股现金流", dEps * 0.9, dEps * 0.4, dEps * 1.1);
    t += "\r\n";
    t += Format("【利润表摘要】（单位：万元）");
    t += Format("%-12s%14.2f%14.2f%14.2f", "营业收入", dNet * 7.5, dNet * 4.8, dNet * 9.6);
    t += Format("%-12s%14.2f%14.2f%14.2f", "营业利润", dNet * 0.98, dNet * 0.65, dNet * 1.2);
    t += Format("%-12s%14.2f%14.2f%14.2f", "净利润", dNet * 0.75, dNet * 0.5, dNet * 0.92);
    t += "\r\n【简要分析】\r\n";
    t += Format("　　报告期内公司营业收入与净利润保持增长，毛利率基本稳定，");
    t += Format("　　期间费用率小幅下降，经营活动现金流量净额为正，财务状况稳健。");
    return t;
}

std::string Holders(const SimStock& s, int nDate)
{
    static const char* const kHolders[] = {"%s集团有限公司",         "%s国有资本投资运营有限公司",
                                           "Tavrin成长混合型证券投资基金", "全国社会保障基金组合",
                                           "Tavrin价值精选股票型证券投资基金", "%s投资控股有限公司",
                                           "Tavrin红利指数证券投资基金",  "某保险股份有限公司－分红产品",
                                           "Tavrin证券股份有限公司",       "自然人股东"};
    std::string t;
    t += Format("【股东户数】截至%d年%d月%d日，股东总户数为%d户，较上期减少%.2f%%。", nDate / 10000, nDate / 100 % 100,
                nDate % 100, 30000 + s.nFullCode % 50000, 2.5 + s.nFullCode % 7);
    t += "\r\n【十大流通股东】（单位：万股）\r\n";
    double dHeld = s.dFloatShares * 0.32;
    for (int i = 0; i < 10; ++i) {
        char holder[96];
        std::snprintf(holder, sizeof(holder), kHolders[i], s.strName.c_str());
        t += Format("%2d．%-36s%12.2f　%5.2f%%", i + 1, holder, dHeld, dHeld / s.dFloatShares * 100);
        dHeld *= 0.55;
    }
    t += "\r\n【控股股东与实际控制人】\r\n";
    t += Format("　　控股股东为%s集团有限公司，实际控制人为地方国有资产监督管理机构。", s.strName.c_str());
    return t;
}

std::string Dividends(const SimStock& s, int nYear)
{
    std::string t;
    t += Format("【历年分配方案】");
    t += Format("%-10s%-24s%-14s%-14s", "年度", "分配方案", "股权登记日", "除权除息日");
    for (int i = 1; i <= 6; ++i) {
        const int nY = nYear - i;
        char plan[48];
        if (i % 3 == 0)
            std::snprintf(plan, sizeof(plan), "10送3股派%.1f元(含税)", 0.5 + (s.nFullCode + i) % 4 * 0.5);
        else
            std::snprintf(plan, sizeof(plan), "10派%.1f元(含税)", 1.0 + (s.nFullCode + i) % 5 * 0.5);
        char d1[32], d2[32];
        std::snprintf(d1, sizeof(d1), "%d-06-%02d", nY + 1, 10 + i);
        std::snprintf(d2, sizeof(d2), "%d-06-%02d", nY + 1, 11 + i);
        t += Format("%-10d%-24s%-14s%-14s", nY, plan, d1, d2);
    }
    t += "\r\n【增发与配股】\r\n";
    t += Format("　　%d年公司向特定对象非公开发行股票，募集资金用于主营项目扩产。", nYear - 3);
    t += Format("　　公司上市以来未实施配股。");
    return t;
}

std::string Notices(const SimStock& s, int nDate)
{
    const int nYear = nDate / 10000, nMonth = nDate / 100 % 100, nDay = nDate % 100;
    std::string t;
    t += Format("【最新公告】");
    t += Format("%d-%02d-%02d　%s关于召开临时股东大会的通知", nYear, nMonth, nDay, s.strName.c_str());
    t += Format("%d-%02d-%02d　%s董事会决议公告", nYear, nMonth, nDay, s.strName.c_str());
    t += Format("%d-%02d-%02d　%s关于签订日常经营重大合同的公告", nYear, nMonth, nDay > 3 ? nDay - 3 : nDay,
                s.strName.c_str());
    t += "\r\n【业绩预告】\r\n";
    t += Format("　　公司预计本年度归属于上市公司股东的净利润同比增长10%%－30%%，");
    t += Format("　　主要原因是主营产品销量增长及成本控制见效。");
    t += "\r\n【机构评级】\r\n";
    t += Format("　　近三个月共有%d家机构给予评级，其中“买入”%d家，“增持”%d家。", 6 + s.nFullCode % 5,
                3 + s.nFullCode % 3, 3);
    t += Format("　　最新每股收益预测：%.2f元。", s.dEps * 1.15);
    t += "\r\n【风险提示】\r\n";
    t += Format("　　以上资料仅供参考，请以公司在指定媒体披露的公告为准。");
    return t;
}

}  // namespace

std::string SimF10Document(const CUniverse& universe, int nFullCode, int nDocument, int nDate)
{
    const SimStock* s = universe.Find(nFullCode);
    if (!s || nDocument < 1 || nDocument > kSimF10Documents) return std::string();
    char code[16];
    std::snprintf(code, sizeof(code), "%06d", nFullCode % 1000000);
    std::string text = "【" + s->strName + "】" + kF10Titles[nDocument - 1] + "\r\n\r\n";
    const int nYear = nDate / 10000;
    switch (nDocument) {
    case 1: text += Overview(universe, *s, code, nYear); break;
    case 2: text += Finance(*s, nYear); break;
    case 3: text += Holders(*s, nDate); break;
    case 4: text += Dividends(*s, nYear); break;
    default: text += Notices(*s, nDate); break;
    }
    return text;
}

const char* SimF10Title(int nDocument)
{
    return nDocument >= 1 && nDocument <= kSimF10Documents ? kF10Titles[nDocument - 1] : "";
}
