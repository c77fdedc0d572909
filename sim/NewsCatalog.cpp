/*
 * Builds one trading date's news from fixed story tables and answers look-ups on it. The
 * constructor walks the kind plans once, picks a story and perhaps a stock for each sequence
 * number, and stores finished items in m_items, which no other method here changes. Items() then
 * copies out what the clock has reached, while Find and Serve search the full list, so an article
 * can be fetched before its headline is listed. The last two functions turn an item into the hex
 * text and the viewer link.
 */
#include "NewsCatalog.h"

#include <cstdio>
#include <iterator>

#include "QuoteModel.h"
#include "Universe.h"

namespace {

// A total over both markets: StocksWithNews allows half of it, 30 stocks, to each. With three
// items per stock, a per-stock kind reaches at most 180 sequence numbers, within the three digits
// MakeId leaves for them.
constexpr int kStocksWithNews = 60;
constexpr int kNewsStockStep = 6;
constexpr int kItemsPerStock = 3;

struct KindPlan
{
    int nKind;
    // Counts per column for the F9 kind, per stock for the history and stock kinds, and for the
    // whole day otherwise.
    int nCount;
    const char* pszSource;  // GBK
};

// The order here is the order of m_items, and so of every list filtered from it.
const KindPlan kPlans[] = {
    {SIM_NEWS_MAIN, 12, "Tavrin财经"},
    {SIM_NEWS_MARKET, 6, "Tavrin投顾"},
    {SIM_NEWS_RESEARCH, 6, "Tavrin研究"},
    {SIM_NEWS_MARQUEE, 5, "Tavrin资讯"},
    {SIM_NEWS_F9, 3, "Tavrin资讯"},
    {SIM_NEWS_HISTORY, kItemsPerStock, "Tavrin资讯"},
    {SIM_NEWS_STOCK, kItemsPerStock, "Tavrin资讯"},
};

// Indexed by sequence number modulo the table size, so sequence 1 takes the second entry and
// sequence 6 the first.
const char* const kAuthors[] = {"王磊", "李娜", "张伟", "陈静", "刘洋", "赵敏"};

// The stories of each news kind: a headline and the article's first
// paragraph. Per-stock stories name their stock through "%s".
struct Story
{
    // In kStockStories both texts are printf formats that take exactly one string argument, and a
    // percent sign is written doubled. In the other tables the texts are copied as they stand, so
    // a percent sign is single there.
    const char* pszTitle;  // GBK
    const char* pszBody;   // GBK
};

const Story kMainStories[] = {
    {"央行开展1500亿元逆回购操作 资金面保持合理充裕",
     "中国人民银行今日以利率招标方式开展1500亿元7天期逆回购操作，中标利率持平，当日实现净投放。市场人士表示，央行呵护流动性的态度明确，年末资金面有望保持合理充裕。"},
    {"统计局：规模以上工业增加值同比增长5.4%",
     "国家统计局今日发布数据，规模以上工业增加值同比增长5.4%，增速较上月加快0.3个百分点；其中高技术制造业增加值增长较快，装备制造业对工业增长的贡献率持续提高。"},
    {"证监会：推动中长期资金入市 提高上市公司质量",
     "证监会有关负责人表示，将持续推动中长期资金入市，完善社保基金、保险资金等长期投资的考核机制，同时压实上市公司信息披露责任，进一步提高上市公司质量。"},
    {"两市成交额连续五日超万亿元 北向资金净买入",
     "昨日沪深两市合计成交额连续第五个交易日超过万亿元，北向资金全天净买入逾60亿元，电子、电力设备和银行板块获增持居前。"},
    {"多部门部署稳外贸 出口企业景气度改善",
     "商务部等多部门近日联合部署稳外贸工作，从融资、通关、物流等方面加大支持力度。调查显示，出口企业新订单指数回升，行业景气度有所改善。"},
    {"新能源汽车产销两旺 产业链订单饱满",
     "行业协会数据显示，新能源汽车产销量同比继续保持较快增长，市场渗透率稳步提升，动力电池、汽车零部件等产业链企业订单饱满。"},
};

const Story kMarketStories[] = {
    {"盘前提示：外围市场企稳 A股有望延续反弹",
     "隔夜欧美股市普遍收涨，亚太市场早盘小幅走高。分析人士认为，外围市场企稳叠加国内政策预期，A股今日有望延续反弹，但需关注量能能否持续放大。"},
    {"昨日午评：沪指窄幅震荡 成交温和放大",
     "昨日早盘沪指窄幅震荡，深成指与创业板指小幅走高，两市半日成交额较前一日温和放大。盘面上，半导体、软件开发板块涨幅居前，煤炭、石油板块走弱。"},
    {"昨日收评：权重股护盘 指数小幅收涨",
     "昨日两市低开高走，银行、保险等权重股午后发力护盘，沪指小幅收涨。个股方面涨多跌少，市场赚钱效应有所改善。"},
    {"技术分析：沪指站上20日均线 关注上方压力",
     "从技术形态看，沪指昨日放量站上20日均线，MACD指标在零轴附近形成金叉，短线有望继续反弹，上方关注前期密集成交区的压力。"},
    {"资金流向：昨日主力资金净流入电子、计算机板块",
     "数据显示，昨日主力资金净流入电子、计算机和通信板块，净流出食品饮料、医药生物板块；融资余额连续三日回升。"},
    {"周评：量能回暖 结构性行情延续",
     "本周两市震荡上行，日均成交额较上周明显放大。展望下周，市场有望延续结构性行情，建议关注业绩增长确定、估值合理的行业龙头。"},
};

const Story kResearchStories[] = {
    {"宏观月报：内需温和复苏 政策靠前发力",
     "最新数据显示，消费与制造业投资温和回升，房地产投资降幅收窄。我们预计稳增长政策将继续靠前发力，经济有望延续修复态势。"},
    {"策略周报：风险偏好回升 关注业绩确定性",
     "近期市场风险偏好有所回升，增量资金入市节奏加快。配置上建议均衡布局，关注业绩确定性较高的消费龙头与景气度改善的高端制造。"},
    {"行业研究：新能源车渗透率持续提升 维持推荐评级",
     "新能源汽车渗透率持续提升，产业链价格趋于稳定，龙头企业盈利能力有望修复。维持行业“推荐”评级，建议关注电池与零部件龙头。"},
    {"银行业点评：息差企稳 资产质量保持稳定",
     "上市银行三季报显示，净息差降幅收窄并逐步企稳，不良贷款率保持稳定，拨备覆盖率维持高位。板块估值处于历史低位，股息率具备吸引力。"},
    {"医药行业：集采影响边际减弱 创新药迎来兑现期",
     "随着集采常态化，其对行业的影响边际减弱；创新药陆续进入商业化兑现期，建议关注研发管线丰富、出海进展顺利的企业。"},
    {"债券市场展望：收益率低位震荡 信用利差收窄",
     "预计短期内债券收益率以低位震荡为主，信用利差进一步收窄，建议以中短久期高等级信用债为底仓，适度参与利率债波段交易。"},
};

const Story kMarqueeStories[] = {
    {"集合竞价：沪指高开0.3% 券商板块走强", "集合竞价阶段沪指高开0.3%，券商、保险板块走强，两市超过两千只个股高开。"},
    {"隔夜美股三大指数集体收涨 中概股普涨", "隔夜美股三大指数集体收涨，纳斯达克中国金龙指数上涨1.6%，中概股普涨。"},
    {"人民币中间价报7.1025 上调58个基点", "中国外汇交易中心公布，人民币对美元汇率中间价报7.1025，较上一交易日上调58个基点。"},
    {"昨日北向资金净买入23.6亿元", "昨日北向资金合计净买入23.6亿元，其中沪股通净买入14.2亿元，深股通净买入9.4亿元。"},
    {"今日两只新股申购 三家公司停牌", "今日有两只新股开放申购；三家公司因筹划重大事项停牌，五家公司实施分红派息。"},
};

// Per-stock stories: "%s" is the stock's name.
const Story kStockStories[] = {
    {"%s：前三季度净利润同比增长18.6%%",
     "%s公告，公司前三季度实现营业收入同比增长12.3%%，归属于上市公司股东的净利润同比增长18.6%%，主要系主营产品销量增加、成本费用控制良好所致。"},
    {"%s：接待多家机构调研 关注新产能投产进度",
     "%s近日接待了包括公募基金、保险资管在内的多家机构调研。公司表示，新建产线预计明年上半年投产，达产后将进一步提升市场份额。"},
    {"%s：控股股东拟增持不低于5000万元",
     "%s公告，基于对公司未来发展前景的信心，控股股东计划自公告之日起六个月内通过集中竞价方式增持公司股份，增持金额不低于5000万元。"},
    {"%s：拟每10股派发现金红利2.5元",
     "%s披露利润分配预案，拟以总股本为基数，向全体股东每10股派发现金红利2.5元（含税），不送红股，不以公积金转增股本。"},
    {"%s：签订重大销售合同 金额约3.2亿元",
     "%s公告，公司近日与客户签订销售合同，合同金额约3.2亿元，约占公司上一年度经审计营业收入的8.5%%，合同履行将对公司经营业绩产生积极影响。"},
    {"%s：董事会审议通过股份回购方案",
     "%s董事会审议通过以集中竞价方式回购公司股份的议案，回购资金总额不低于1亿元且不超过2亿元，回购股份将用于员工持股计划。"},
};

// The news columns: four top-level columns, each with its own headlines,
// and their sub-columns.
const SimNewsColumn kColumns[] = {
    {"101", "焦点资讯", "0"},   {"201", "证券要闻", "101"}, {"202", "发行上市", "101"}, {"203", "热点板块", "101"},
    {"204", "实时解盘", "101"}, {"205", "主力揭密", "101"}, {"206", "牛人博客", "101"}, {"102", "Tavrin研究", "0"},
    {"207", "Tavrin解盘", "102"}, {"208", "个股点评", "102"}, {"209", "宏观研究", "102"}, {"103", "交易提示", "0"},
    {"210", "停牌复牌", "103"}, {"211", "新股申购提示", "103"}, {"104", "综合资讯", "0"},  {"212", "基金新闻", "104"},
    {"213", "政策法规", "104"},
};

// Three stories per column, in the order of kColumns.
const Story kColumnStories[][3] = {
    {{"两市成交额连续三日超万亿元 市场情绪逐步回暖",
      "昨日沪深两市合计成交额连续第三个交易日超过万亿元，两融余额同步回升，市场情绪逐步回暖，券商、计算机板块表现活跃。"},
     {"机构调研热度回升 电子、医药行业最受关注",
      "统计显示，近一周共有百余家上市公司接待机构调研，电子、医药生物、机械设备行业获调研家数居前，机构调研重点集中在订单情况与新产品进展。"},
     {"资金面保持合理充裕 短期利率小幅回落",
      "央行今日开展逆回购操作，当日实现净投放。市场人士表示，年末资金面有望保持合理充裕，短端利率小幅回落。"}},
    {{"证监会：持续推动中长期资金入市",
      "证监会有关负责人表示，将持续推动中长期资金入市，完善长期业绩考核机制，引导更多增量资金参与资本市场。"},
     {"沪深交易所优化融资融券标的范围",
      "沪深交易所发布通知，优化融资融券标的股票范围，新增标的股票将于下周一起生效，有助于提升市场流动性。"},
     {"三季报披露完毕 逾六成公司净利润同比增长",
      "沪深两市上市公司三季报已全部披露完毕，逾六成公司前三季度净利润同比增长，消费、高端制造等行业景气度较高。"}},
    {{"两只新股今日申购 发行市盈率低于行业平均",
      "今日有两只新股开放申购，分别为沪市主板和深市主板新股，发行市盈率均低于所属行业最近一个月平均静态市盈率。"},
     {"本周三家公司首发上会",
      "本周共有三家公司首发上会接受审核，涉及电子元件、医疗器械和专用设备行业，拟募集资金合计约25亿元。"},
     {"新股上市首日涨幅回落 打新收益趋于理性",
      "近一个月上市新股首日平均涨幅较前期有所回落，打新收益趋于理性，投资者参与新股申购应更多关注公司基本面。"}},
    {{"板块轮动节奏加快 消费电子板块领涨",
      "昨日市场板块轮动节奏加快，消费电子板块领涨，多只个股涨停，半导体、通信设备板块紧随其后。"},
     {"光伏板块昨日午后走强 行业景气度有望回升",
      "光伏板块昨日午后震荡走强，组件排产环比提升，业内人士认为行业景气度有望逐步回升。"},
     {"券商板块异动拉升 成交明显放大",
      "券商板块昨日盘中异动拉升，板块成交额较前一交易日明显放大，市场对年末行情的预期升温。"}},
    {{"盘前：外围市场企稳 A股有望平稳开局",
      "隔夜外围市场企稳，亚太股市早盘小幅走高，A股今日有望平稳开局，可关注数字经济、新能源车板块的表现。"},
     {"昨日午评：指数窄幅震荡 市场情绪偏谨慎",
      "昨日午间收盘时，沪指微跌，深成指和创业板指小幅上涨，个股涨跌互现，市场情绪偏谨慎。"},
     {"昨日收评：权重股护盘 沪指小幅收涨",
      "昨日收盘时沪指小幅上涨，银行、保险等权重股护盘，两市成交额与前一交易日基本持平。"}},
    {{"昨日主力资金净流入电子、计算机板块",
      "数据显示，昨日主力资金净流入电子、计算机、通信板块，净流出食品饮料、医药生物板块。"},
     {"大宗交易：机构专用席位买入居前",
      "昨日两市共发生大宗交易数十笔，机构专用席位买入金额居前的个股集中在电子、银行行业。"},
     {"龙虎榜：三只个股获机构净买入",
      "昨日龙虎榜数据显示，三只个股获机构席位净买入，游资活跃于短线题材股。"}},
    {{"年末行情怎么看：关注业绩确定性",
      "年末市场往往围绕业绩确定性展开，投资者可关注估值合理、现金流稳定的行业龙头，控制仓位，避免追高。"},
     {"震荡市中的仓位管理",
      "震荡市中，仓位管理比选股更重要。建议分批建仓、设好止损，不宜满仓操作。"},
     {"从成交量看市场情绪",
      "成交量是市场情绪的温度计：量能持续放大往往意味着增量资金入场，缩量下跌则说明抛压减轻。"}},
    {{"策略月报：风险偏好回升 关注结构性机会",
      "近期市场风险偏好回升，增量资金入市节奏加快，建议关注景气度改善的高端制造与估值合理的消费龙头。"},
     {"行业比较：制造业景气度持续改善",
      "从中观数据看，制造业景气度持续改善，电子、汽车、机械等行业订单与开工率同步回升。"},
     {"资金面观察：增量资金入市节奏加快",
      "新发基金规模回升，保险资金权益配置比例提高，增量资金入市节奏加快，资金面对市场形成支撑。"}},
    {{"Tavrin解盘：量能回暖 指数有望震荡上行",
      "近期两市量能回暖，指数在重要均线附近获得支撑，短线有望震荡上行，操作上可逢低关注业绩优良的品种。"},
     {"Tavrin解盘：关注年末估值切换行情",
      "临近年末，机构开始布局明年业绩，估值切换行情有望展开，可关注业绩增长确定、估值合理的行业龙头。"},
     {"Tavrin解盘：板块轮动加快 把握低吸机会",
      "近期板块轮动加快，热点持续性不强，建议不追高，把握回调后的低吸机会。"}},
    {{"银行股估值处于低位 关注高股息品种",
      "银行板块整体估值处于历史低位，部分银行股股息率超过5%，在低利率环境下具备较好的配置价值。"},
     {"白电龙头经营稳健 维持增持评级",
      "白电龙头三季度收入与利润保持稳健增长，海外业务拓展顺利，现金流充沛，维持“增持”评级。"},
     {"半导体设备：订单饱满 国产替代加速",
      "国内晶圆厂扩产持续，半导体设备企业订单饱满，机构调研显示国产替代进程正在加速。"}},
    {{"宏观月报：内需温和复苏 政策靠前发力",
      "消费与制造业投资温和回升，稳增长政策继续靠前发力，经济有望延续修复态势。"},
     {"通胀数据点评：CPI温和 PPI降幅收窄",
      "最新通胀数据显示，CPI同比温和上涨，PPI同比降幅继续收窄，工业品价格逐步企稳。"},
     {"社融数据点评：信贷结构持续优化",
      "新增社会融资规模同比多增，企业中长期贷款占比提高，信贷结构持续优化。"}},
    {{"今日交易提示：两只新股申购 三家公司停牌",
      "今日两只新股开放申购；三家公司因筹划重大事项停牌；五家公司实施分红派息，股权登记日为今日。"},
     {"本周限售股解禁市值环比下降",
      "统计显示，本周两市共有二十余家公司限售股解禁，解禁市值较上周环比下降约三成。"},
     {"今日起五家公司实施分红派息",
      "今日起五家上市公司实施分红派息，投资者可关注除权除息日的股价变化。"}},
    {{"三家公司因筹划重大事项停牌",
      "三家上市公司公告因筹划重大资产重组事项，股票自今日开市起停牌，预计停牌时间不超过十个交易日。"},
     {"两家公司重组方案获通过 今日复牌",
      "两家上市公司重大资产重组方案获审核通过，公司股票自今日开市起复牌。"},
     {"停复牌一览：本周共有八家公司复牌",
      "本周共有八家公司复牌，其中五家公司完成重大事项披露，三家公司终止筹划相关事项。"}},
    {{"新股申购提示：今日可申购两只新股",
      "今日可申购两只新股，申购上限分别为1.2万股和0.8万股，投资者需在申购日前持有相应市值。"},
     {"新股中签率公布 沪市主板中签率0.03%",
      "昨日申购的沪市主板新股中签率为0.03%，中签投资者应确保资金账户在缴款日有足额资金。"},
     {"下周新股发行安排：共四只新股申购",
      "下周共有四只新股安排申购，其中沪市主板两只、深市主板两只，预计募集资金合计约40亿元。"}},
    {{"财经早餐：隔夜外围市场普遍上涨",
      "隔夜美股三大指数集体收涨，欧洲主要股指小幅上涨；国际油价回落，黄金价格高位震荡。"},
     {"人民币中间价上调 汇率保持基本稳定",
      "人民币对美元汇率中间价上调，市场人士认为人民币汇率将在合理均衡水平上保持基本稳定。"},
     {"国际油价小幅回落 黄金价格高位震荡",
      "国际原油期货价格小幅回落，黄金价格在高位震荡，市场关注海外央行的议息会议。"}},
    {{"新发基金规模回升 权益类基金占比提高",
      "本月新成立基金规模环比回升，其中权益类基金占比明显提高，显示居民资金入市意愿增强。"},
     {"多只基金宣布分红 年末分红潮来临",
      "临近年末，多只基金密集宣布分红，单次分红金额最高超过10亿元。"},
     {"ETF份额持续增长 宽基指数基金受青睐",
      "近一个月股票型ETF份额持续增长，宽基指数ETF获资金净申购居前。"}},
    {{"上市公司监管指引修订发布",
      "监管部门修订发布上市公司监管指引，进一步规范现金分红与信息披露，强化对投资者的回报。"},
     {"交易所发布程序化交易管理细则",
      "沪深交易所发布程序化交易管理实施细则，明确报告要求与异常交易监控标准，自明年起施行。"},
     {"财政部：延续实施部分税费优惠政策",
      "财政部、税务总局发布公告，延续实施小微企业和个体工商户部分税费优惠政策。"}},
};
// The constructor pairs the two tables by index alone. A column added without its row of stories
// stops the build here instead of shifting stories or reading past the end.
static_assert(std::size(kColumnStories) == std::size(kColumns));

// Ids are kind x 10^8 + month-day x 1000 + sequence: digits that fit the
// headline record's 32-bit id.
std::string MakeId(int nKind, int nDate, int nSeq)
{
    char id[16];
    // Kind 7, month-day 1231 and sequence 1 give 700000000 + 1231000 + 1 = 701231001. The sequence
    // must stay below 1000, or it would carry into the day and could repeat another date's id.
    std::snprintf(id, sizeof(id), "%d", nKind * 100000000 + (nDate % 10000) * 1000 + nSeq);
    return id;
}

// The story a stock-less item of that kind tells.
const Story& StoryOf(int nKind, int nSeq)
{
    // Sequence numbers start at 1, hence the subtraction; a 0 would become a huge unsigned index
    // before the modulo. The modulo lets a plan ask for more items than there are stories, which
    // then repeat.
    switch (nKind) {
    case SIM_NEWS_MARKET: return kMarketStories[(nSeq - 1) % std::size(kMarketStories)];
    case SIM_NEWS_RESEARCH: return kResearchStories[(nSeq - 1) % std::size(kResearchStories)];
    case SIM_NEWS_MARQUEE: return kMarqueeStories[(nSeq - 1) % std::size(kMarqueeStories)];
    // Main items normally arrive here with even numbers only, the odd ones being about stocks, so
    // halving maps 2, 4 .. 12 to stories 0 to 5 without a gap. When no stock qualifies, the odd
    // numbers come too and each story is told twice.
    default: return kMainStories[(nSeq - 1) / 2 % std::size(kMainStories)];
    }
}

// Assembles a complete item. Without a stock the story is used verbatim and the full code stays 0,
// which the headline list shows as an empty code.
SimNewsItem MakeItem(const KindPlan& plan, int nDate, int nSeq, const SimStock* pStock, const Story& story,
                     const std::string& strClassId)
{
    SimNewsItem item;
    item.nKind = plan.nKind;
    item.strId = MakeId(plan.nKind, nDate, nSeq);
    item.strClassId = strClassId;
    item.nFullCode = pStock ? pStock->nFullCode : 0;
    item.nDate = nDate;
    // Published before the open, the first item last (09:27), as lists show
    // the newest first.
    const int nMinutes = 9 * 60 + 29 - 2 * nSeq;
    // Sequence 1 gives 567 minutes, stored as 92700; sequence 180 gives 209 minutes, 03:29, stored
    // as 32900. Numbers above 284 would make the minutes negative, so a larger plan needs a
    // smaller step.
    item.nTime = (nMinutes / 60 % 24) * 10000 + nMinutes % 60 * 100;
    char text[512];
    // A copy of its own, because the dateline below is printed into the same buffer that the stock
    // story was formatted in; source and target must not overlap.
    std::string lead = story.pszBody;
    item.strTitle = story.pszTitle;
    // Only the per-stock stories are formats (of the stock's name).
    if (pStock) {
        std::snprintf(text, sizeof(text), story.pszTitle, pStock->strName.c_str());
        item.strTitle = text;
        std::snprintf(text, sizeof(text), story.pszBody, pStock->strName.c_str());
        lead = text;
    }
    item.strAuthor = kAuthors[nSeq % std::size(kAuthors)];
    item.strSource = plan.pszSource;
    // The opening paragraph combines source, month, day, author and story. snprintf limits it to
    // 511 bytes, so longer stories need a larger buffer.
    std::snprintf(text, sizeof(text), "%s%d月%d日讯（记者 %s）%s", plan.pszSource, nDate / 100 % 100, nDate % 100,
                  item.strAuthor.c_str(), lead.c_str());
    item.paragraphs.push_back(text);
    item.paragraphs.push_back(pStock ? "公司表示，将继续聚焦主业，提升经营质量，以良好的业绩回报投资者。"
                                     : "业内人士认为，后市仍需关注成交量的变化与政策面的进一步落地情况。");
    item.paragraphs.push_back("（以上内容仅供参考，不构成投资建议。投资者据此操作，风险自担。）");
    return item;
}

// An A share: 600000-609999 in Shanghai, 000001-009999 and the 300000s in
// Shenzhen (not a bond, fund, repo or warrant).
bool IsAShare(const SimStock& s)
{
    // The full code holds the market in its seventh digit: 1300001 is Shenzhen's 300001 and
    // passes, while a plain 300001 is judged by the Shanghai range and fails.
    const int nCode = s.nFullCode % 1000000;
    if (s.nFullCode < 1000000) return nCode >= 600000 && nCode < 610000;
    return nCode < 10000 || (nCode >= 300000 && nCode < 301000);
}

// The stocks that have per-stock news: every sixth A share of each market,
// so that a page of any quote list shows a few of them.
std::vector<const SimStock*> StocksWithNews(const CUniverse& universe)
{
    std::vector<const SimStock*> stocks;
    int nShanghai = 0, nShenzhen = 0;
    for (const SimStock& s : universe.Stocks()) {
        if (s.bIndex || !IsAShare(s)) continue;
        // Each market counts its own A shares, so the many stocks of one cannot use up the share
        // of the other.
        int& n = s.nFullCode >= 1000000 ? nShenzhen : nShanghai;
        // Takes the A shares counted 0, 6, 12 .. 174 of a market, 30 in all. The next candidate,
        // 180, has already raised n to 181 when it is compared with the limit of 180. The pointers
        // refer to the universe's own stocks.
        if (n++ % kNewsStockStep == 0 && n <= kStocksWithNews / 2 * kNewsStockStep) stocks.push_back(&s);
    }
    return stocks;
}

}  // namespace

// Returns copies, so the caller's list is independent of the catalogue. Just before 09:27 the
// newest item of each kind is still held back; from that minute on the day is complete.
std::vector<SimNewsItem> CSimNewsCatalog::Items() const
{
    if (!m_pClock) return m_items;
    const int nDate = m_pClock->Date(), nTime = m_pClock->Now();
    std::vector<SimNewsItem> out;
    out.reserve(m_items.size());
    for (const SimNewsItem& item : m_items)
        if (item.nDate < nDate || (item.nDate == nDate && item.nTime <= nTime)) out.push_back(item);
    return out;
}

// All items get the one date given here. The universe is kept by reference for Serve's history
// look-up, so it must outlive the catalogue.
CSimNewsCatalog::CSimNewsCatalog(const CUniverse& universe, int nDate) : m_universe(universe)
{
    const std::vector<const SimStock*> stocks = StocksWithNews(universe);
    for (const KindPlan& plan : kPlans) {
        if (plan.nKind == SIM_NEWS_F9) {
            // The number runs on across the columns, which keeps ids unique within the kind: the
            // first column has 1 to 3, the second 4 to 6. The plan's count must not exceed the
            // three stories of a row.
            int nSeq = 0;
            for (size_t c = 0; c < std::size(kColumns); ++c)
                for (int n = 0; n < plan.nCount; ++n)
                    m_items.push_back(MakeItem(plan, nDate, ++nSeq, nullptr, kColumnStories[c][n], kColumns[c].pszId));
        } else if (plan.nKind == SIM_NEWS_HISTORY || plan.nKind == SIM_NEWS_STOCK) {
            // Each stock's items tell different stories; the two kinds differ too.
            int nSeq = 0;
            // The offset of three splits the six stories between the kinds. The first stock gets
            // stories 0, 1, 2 as stock news and 3, 4, 5 as history; the second gets 1, 2, 3 and 4,
            // 5, 0.
            const size_t nFirst = plan.nKind == SIM_NEWS_STOCK ? 0 : kItemsPerStock;
            for (size_t s = 0; s < stocks.size(); ++s)
                for (int n = 0; n < plan.nCount; ++n)
                    m_items.push_back(MakeItem(plan, nDate, ++nSeq, stocks[s],
                                               kStockStories[(nFirst + s + n) % std::size(kStockStories)], std::string()));
        } else {
            // Every other main item is about a stock.
            for (int n = 1; n <= plan.nCount; ++n) {
                // Items 1, 3, 5 take stocks 0, 1, 2 and so on. The check for an empty list also
                // prevents a modulo by zero.
                const SimStock* pStock =
                    plan.nKind == SIM_NEWS_MAIN && n % 2 == 1 && !stocks.empty() ? stocks[(n / 2) % stocks.size()] : nullptr;
                // With six or more stocks, the main item about a stock tells the same story as
                // that stock's first item of the stock kind.
                const Story& story = pStock ? kStockStories[(n / 2) % std::size(kStockStories)] : StoryOf(plan.nKind, n);
                m_items.push_back(MakeItem(plan, nDate, n, pStock, story, std::string()));
            }
        }
    }
}

// The class id counts for F9 items only and is ignored for other kinds. The pointer leads into
// m_items, so it is valid as long as the catalogue lives.
const SimNewsItem* CSimNewsCatalog::Find(int nKind, const std::string& strId, const std::string& strClassId) const
{
    for (const SimNewsItem& item : m_items) {
        if (item.nKind == nKind && item.strId == strId && (nKind != SIM_NEWS_F9 || item.strClassId == strClassId))
            return &item;
    }
    return nullptr;
}

std::optional<SimNewsItem> CSimNewsCatalog::Serve(int nKind, const std::string& strId,
                                                  const std::string& strClassId) const
{
    if (const SimNewsItem* pItem = Find(nKind, strId, strClassId)) return *pItem;
    // A main list request for 701231001 misses above because that item is of kind 7, and is found
    // here by id alone. F9 items are left out, so they are served only under their own kind, with
    // their column.
    if (nKind == SIM_NEWS_MAIN || nKind == SIM_NEWS_STOCK) {
        for (const SimNewsItem& item : m_items)
            if (item.nKind != SIM_NEWS_F9 && item.strId == strId) return item;
    }
    SimNewsItem item;
    // History ids are not in m_items, so they are tried last, and the item is used only when the
    // call reports success.
    if ((nKind == SIM_NEWS_HISTORY || nKind == SIM_NEWS_MAIN || nKind == SIM_NEWS_STOCK) &&
        HistoryNewsItem(m_universe, strId, item))
        return item;
    return std::nullopt;
}

const std::vector<SimNewsColumn>& CSimNewsCatalog::F9Columns()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<SimNewsColumn> columns(std::begin(kColumns), std::end(kColumns));
    return columns;
}

std::string EncodeNewsText(const SimNewsItem& item)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < item.paragraphs.size(); ++i) {
        // Y and S are not hex digits, so the separator cannot be mistaken for text. It stands
        // between paragraphs only: three paragraphs have two.
        if (i) out += "YS";
        // The unsigned type matters: GBK bytes from 0x80 up would be negative as signed chars, and
        // the shift would index before the table.
        for (unsigned char c : item.paragraphs[i]) {
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

std::string NewsViewerKeyword(const SimNewsItem& item)
{
    std::string title = item.strTitle;
    // Works on a copy of the title and resumes after the three characters just inserted. A blank
    // byte is never half of a GBK character, whose second byte starts at 0x40, so no character is
    // split.
    for (size_t at = title.find(' '); at != std::string::npos; at = title.find(' ', at + 3)) title.replace(at, 1, "%20");
    return "#news?NewsID=" + item.strId + "&ClassID=" + item.strClassId + "&Title=" + title + "&Author=" + item.strAuthor +
           "&Date=" + std::to_string(item.nDate) + "&Source=" + item.strSource;
}
