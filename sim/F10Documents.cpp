// The company files of a stock (F10): overview, financial figures,
// shareholders, dividends and the latest notices, written from the stock's
// own figures (shares, earnings, price, sectors) as plain GBK text lines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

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

// A row's name, left in its 12 bytes.
std::string Padded(const char* pszName)
{
    char cell[64];
    std::snprintf(cell, sizeof(cell), "%-12s", pszName);
    return cell;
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

// A periodic report: the day its period ends and the day it is out.
struct SimReport
{
    int nYear = 0;
    int nKind = 0;  // 1 一季报, 2 中报, 3 三季报, 4 年报
    int nPeriodEnd = 0, nPublished = 0;
};

const char* const kReportNames[5] = {"", "一季报", "中报", "三季报", "年报"};

// The three newest reports out by nDate, newest first: a company's file never
// holds a report of a period that has not ended or was not yet published.
std::vector<SimReport> ReportsOutBy(int nDate)
{
    std::vector<SimReport> out;
    for (int nYear = nDate / 10000; out.size() < 3 && nYear > nDate / 10000 - 3; --nYear)
        for (int nKind = 4; nKind >= 1 && out.size() < 3; --nKind) {
            SimReport r;
            r.nYear = nYear;
            r.nKind = nKind;
            static const int kEnds[5] = {0, 331, 630, 930, 1231};
            static const int kOut[5] = {0, 428, 828, 1028, 328};
            r.nPeriodEnd = nYear * 10000 + kEnds[nKind];
            r.nPublished = (nKind == 4 ? nYear + 1 : nYear) * 10000 + kOut[nKind];
            if (r.nPublished <= nDate) out.push_back(r);
        }
    return out;
}

// The fiscal year's earnings per share: the stock's figure for the newest
// whole year, a profitable company growing some 8 % a year before it, a
// loss-making one losing a little less each year before.
double YearEps(const SimStock& s, int nLatestYear, int nYear)
{
    double dEps = s.dEps;
    for (int y = nYear; y < nLatestYear; ++y) dEps *= s.dEps >= 0 ? 1 / 1.08 : 0.9;
    return dEps;
}

// Net assets per share, always positive: a loss eats into them, never below
// what the company started with.
double BookPerShare(const SimStock& s) { return std::max(1.2 + s.nFullCode % 7 * 0.55, std::fabs(s.dEps) * 6.2); }

// Sales per share of a whole year: at least a few times the earnings.
double SalesPerShare(const SimStock& s) { return std::max(std::fabs(s.dEps), 0.25) * 7.5; }

std::string Finance(const SimStock& s, int nDate)
{
    const std::vector<SimReport> reports = ReportsOutBy(nDate);
    const double dTotal = s.dFloatShares * 1.5;  // ten thousands of shares
    int nLatestYear = 0;
    for (const SimReport& r : reports)
        if (r.nKind == 4) nLatestYear = std::max(nLatestYear, r.nYear);
    if (nLatestYear == 0) nLatestYear = nDate / 10000 - 1;
    auto share = [](const SimReport& r) { return r.nKind / 4.0; };  // the part of the year a report covers
    auto eps = [&](const SimReport& r) { return YearEps(s, nLatestYear, r.nYear) * share(r); };
    auto row = [&](const char* pszName, auto value, const char* pszFormat) {
        std::string line = Padded(pszName);
        for (const SimReport& r : reports) {
            char cell[32];
            std::snprintf(cell, sizeof(cell), pszFormat, value(r));
            line += cell;
        }
        return line + "\r\n";
    };
    std::string t;
    t += Format("【主要财务指标】（单位：元）");
    std::string head = Padded("报告期"), years = Padded("年度");
    for (const SimReport& r : reports) {
        char cell[32];
        std::snprintf(cell, sizeof(cell), "%14s", kReportNames[r.nKind]);
        head += cell;
        std::snprintf(cell, sizeof(cell), "%14d", r.nYear);
        years += cell;
    }
    t += head + "\r\n" + years + "\r\n";
    t += row("每股收益", eps, "%14.3f");
    t += row("每股净资产", [&](const SimReport& r) { return BookPerShare(s) + (eps(r) > 0 ? eps(r) * 0.3 : eps(r) * 0.1); }, "%14.3f");
    t += row("净资产收益率", [&](const SimReport& r) {
        return eps(r) / (BookPerShare(s) + (eps(r) > 0 ? eps(r) * 0.3 : eps(r) * 0.1)) * 100;
    }, "%13.2f%%");
    t += row("每股现金流", [&](const SimReport& r) { return eps(r) * 0.9 + SalesPerShare(s) * share(r) * 0.05; }, "%14.3f");
    t += "\r\n";
    t += Format("【利润表摘要】（单位：万元）");
    t += row("营业收入", [&](const SimReport& r) { return SalesPerShare(s) * share(r) * dTotal; }, "%14.2f");
    t += row("营业利润", [&](const SimReport& r) { return eps(r) * dTotal * (eps(r) > 0 ? 1.3 : 1.1); }, "%14.2f");
    t += row("净利润", [&](const SimReport& r) { return eps(r) * dTotal; }, "%14.2f");
    t += "\r\n【简要分析】\r\n";
    if (s.dEps > 0) {
        t += Format("　　报告期内公司营业收入与净利润保持增长，毛利率基本稳定，");
        t += Format("　　期间费用率小幅下降，经营活动现金流量净额为正，财务状况稳健。");
    } else {
        t += Format("　　报告期内公司经营亏损，亏损额较上年同期有所收窄，");
        t += Format("　　公司正通过压缩费用与调整产品结构改善经营状况。");
    }
    return t;
}

std::string Holders(const SimStock& s, int nDate)
{
    // Counted at the end of the newest period reported.
    const std::vector<SimReport> reports = ReportsOutBy(nDate);
    if (!reports.empty()) nDate = reports.front().nPeriodEnd;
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

std::string Dividends(const SimStock& s, int nDate)
{
    const std::vector<SimReport> reports = ReportsOutBy(nDate);
    int nLatestYear = nDate / 10000 - 1;
    for (const SimReport& r : reports)
        if (r.nKind == 4) nLatestYear = r.nYear;
    std::string t;
    t += Format("【历年分配方案】");
    t += Format("%-10s%-24s%-14s%-14s", "年度", "分配方案", "股权登记日", "除权除息日");
    // A year's plan is carried out in June after its annual report; a year
    // whose dates lie ahead of the trading date is not listed yet.
    int nRows = 0;
    for (int nY = nLatestYear; nRows < 6 && nY > nLatestYear - 12; --nY) {
        const int i = nLatestYear - nY + 1;
        char d1[32], d2[32];
        std::snprintf(d1, sizeof(d1), "%d-06-%02d", nY + 1, 10 + i);
        std::snprintf(d2, sizeof(d2), "%d-06-%02d", nY + 1, 11 + i);
        if ((nY + 1) * 10000 + 600 + 11 + i > nDate) continue;
        ++nRows;
        char plan[48];
        if (YearEps(s, nLatestYear, nY) <= 0) {
            t += Format("%-10d%-24s%-14s%-14s", nY, "不分配不转增", "--", "--");
            continue;
        }
        if (i % 3 == 0)
            std::snprintf(plan, sizeof(plan), "10送3股派%.1f元(含税)", 0.5 + (s.nFullCode + i) % 4 * 0.5);
        else
            std::snprintf(plan, sizeof(plan), "10派%.1f元(含税)", 1.0 + (s.nFullCode + i) % 5 * 0.5);
        t += Format("%-10d%-24s%-14s%-14s", nY, plan, d1, d2);
    }
    t += "\r\n【增发与配股】\r\n";
    t += Format("　　%d年公司向特定对象非公开发行股票，募集资金用于主营项目扩产。", nDate / 10000 - 3);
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
    if (s.dEps > 0) {
        t += Format("　　公司预计本年度归属于上市公司股东的净利润同比增长10%%－30%%，");
        t += Format("　　主要原因是主营产品销量增长及成本控制见效。");
    } else {
        t += Format("　　公司预计本年度归属于上市公司股东的净利润仍为亏损，亏损额同比收窄，");
        t += Format("　　主要原因是费用压缩及产品结构调整初见成效。");
    }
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
    case 2: text += Finance(*s, nDate); break;
    case 3: text += Holders(*s, nDate); break;
    case 4: text += Dividends(*s, nDate); break;
    default: text += Notices(*s, nDate); break;
    }
    return text;
}

const char* SimF10Title(int nDocument)
{
    return nDocument >= 1 && nDocument <= kSimF10Documents ? kF10Titles[nDocument - 1] : "";
}
