// The program's menu resources (the main menu 256 and the tray menu 581) and
// its accelerator table 197.
#include "platform/Accel.h"
#include "platform/Menu.h"
#include "platform/Wnd.h"

namespace {

// One entry of a menu template: a command, a separator (id 0, no text) or a
// popup (id -1) whose entries follow up to its end marker.
struct MenuEntry
{
    // BuildEntries takes 0, POPUP and END as structure, so no command may carry one of these three
    // values; other ids go to AppendMenu unchanged.
    int nID;
    // Null in separators and end markers, where it is not read. The key named after a tab is a
    // label and binds nothing: F6 of 33200 works through its own row in g_mainAccelerators, so
    // change the two together.
    const char* pszText;
};
constexpr int POPUP = -1;
// Closes the innermost open popup, so each POPUP needs its own. With one missing, the rows that
// follow sink into that popup; one too many at the top level ends the build early and drops the
// rest of the bar.
constexpr int END = -2;

// Row order is screen order. The indentation only helps the reader; the markers decide the
// nesting. After the END of 综合排名, for example, 33411 belongs to 排名 again.
const MenuEntry kMainMenu[] = {
    {POPUP, "系统(&S)"},
        {33806, "连接主站"}, {32873, "断开连接"}, {0, nullptr},
        {33803, "数据下载\tAlt+F8"}, {32883, "自动升级(&U)"}, {32818, "除权管理"}, {0, nullptr},
        {32816, "委托设置"}, {33805, "交易委托\tF12"}, {0, nullptr},
        {32791, "全屏显示"}, {0, nullptr},
        {33002, "退出系统\tAlt+Q"},
    {END, nullptr},
    {POPUP, "报价(&B)"},
        {33200, "自选股\tF6"}, {33203, "商品顺序"}, {33202, "板块股"}, {32892, "板块排名"}, {0, nullptr},
        {33007, "上证A股"}, {33009, "上证B股"}, {33008, "深圳A股"}, {33019, "深圳B股"},
        {33020, "上海债券"}, {33021, "深圳债券"}, {32926, "中小板"}, {32927, "创业板"},
    {END, nullptr},
    {POPUP, "排名(&P)"},
        {33400, "涨跌幅排名"}, {33401, "成交价震幅排名"}, {33402, "成交量变化(量比)排名"}, {33403, "成交量排名"},
        {33404, "资金流向排名"}, {33405, "买卖量差(委比)排名"}, {33406, "5分钟涨跌幅排名"}, {33407, "成交价排名"},
        {33408, "换手率排名"}, {33409, "市盈率排名"}, {0, nullptr},
        {POPUP, "综合排名"},
            {33031, "上证A股"}, {33032, "上证B股"}, {33033, "深圳A股"}, {33034, "深圳B股"},
            {33035, "上海债券"}, {33036, "深圳债券"}, {32928, "中小板"}, {32929, "创业板"},
        {END, nullptr},
        {33411, "Pellan追踪"},
    {END, nullptr},
    {POPUP, "分析(&A)"},
        {32859, "实时图\tF5"}, {32857, "K线图"}, {32903, "五彩K线"}, {32874, "Tavrin三绝"},
        {32925, "个股综合分析"}, {32862, "成交明细"}, {32863, "分价明细"}, {32826, "个股资料\tF10"},
        {32922, "综合看盘"}, {32860, "周期"}, {32858, "画面组合"},
        {32861, "除权"}, {0, nullptr},
        {POPUP, "多股同列"},
            {33003, "自选股"}, {33005, "板块股"}, {33004, "商品顺序"},
        {END, nullptr},
        // The Pellan indicators of the K-line chart and the intraday replay.
        {POPUP, "Pellan指标"},
            {32798, "Pellan凌空"}, {32793, "Pellan线"}, {32794, "Pellan趋势线"}, {32796, "Pellan筹码流动"},
            {32799, "Pellan波段"}, {32800, "Pellan领涨"}, {32795, "Pellan能量"}, {32833, "海底火山"},
            {32811, "Pellan强势"}, {32813, "指标在线详解\tF9"}, {0, nullptr},
            {32815, "Pellan重现"},
        {END, nullptr},
    {END, nullptr},
    {POPUP, "大盘(&D)"},
        {33100, "上证１８０指数"}, {33101, "上证走势"}, {33102, "上证领先指标\tF3"}, {33103, "上证Ａ股走势"},
        {33104, "上证Ｂ股走势"}, {33105, "上证ＡＤＬ指标"}, {33106, "上证多空指标"}, {33107, "上证买卖力道"},
        {33108, "上证分类指数走势"}, {33109, "上证基金指数走势"}, {33110, "深证综指走势"}, {33111, "深证成指走势"},
        {33112, "深证领先指标\tF4"}, {33113, "深证Ａ股走势"}, {33114, "深证Ｂ股走势"}, {33115, "深证ＡＤＬ指标"},
        {33116, "深证多空指标"}, {33117, "深证买卖力道"}, {33118, "深证分类指数走势"}, {33119, "深证基金指数走势"},
        {33120, "沪深300走势"}, {33121, "沪深300领先指标"}, {33122, "上证深证走势"}, {0, nullptr},
        {32963, "大盘综合分析"},
    {END, nullptr},
    {POPUP, "选股(&G)"},
        {32906, "Pellan线精选"}, {32802, "Pellan凌空选股"}, {32803, "Pellan指标集选股"}, {32810, "Pellan超级统计"},
        {32822, "Pellan揭密"}, {32812, "大盘人气指标"}, {32905, "快速指标选股"}, {32865, "超级组合选股"},
        {32998, "技术指标选股"}, {32997, "Ｋ线组合选股"}, {202, "海底火山选股"}, {0, nullptr},
        {33901, "黑马雷达\tCtrl+1"}, {33902, "快马加鞭\tCtrl+2"}, {33903, "老马识途\tCtrl+3"},
        {33904, "黑马金牌榜\tCtrl+4"}, {0, nullptr},
        {32946, "异动精灵"}, {32935, "金股扫描"}, {32797, "Tavrin分析"}, {32809, "客户升级"},
    {END, nullptr},
    {POPUP, "资讯(&N)"},
        {32827, "资讯信息\tF9"},
        {POPUP, "焦点资讯"},
            {32972, "证券要闻"}, {32973, "发行上市"}, {32974, "热点板块"},
            {32975, "实时解盘"}, {32976, "主力揭密"}, {32977, "牛人博客"},
        {END, nullptr},
        {POPUP, "我的资讯"},
            {33006, "信息早报"}, {32933, "Tavrin视点"}, {32978, "财经资讯"},
        {END, nullptr},
        {0, nullptr}, {32880, "信息放大\tAlt+F9"}, {32876, "个股新闻\tAlt+F10"},
    {END, nullptr},
    {POPUP, "工具(&T)"},
        {33804, "公式平台\tAlt+F"}, {33801, "自选股设定\tAlt+X"}, {33802, "股票管理"}, {32814, "外观设置"},
        {0, nullptr}, {32837, "股东探测器"}, {32840, "主力探测器"}, {0, nullptr},
        {33980, "买入成本计算"}, {33981, "卖出盈亏计算"}, {32981, "特色统计(&D)"},
    {END, nullptr},
    {POPUP, "我的桌面(&M)"},
        {32914, "我的桌面"},
        {POPUP, "我的服务"},
            {32967, "投资顾问"}, {32968, "客服中心"}, {32966, "投资日历"},
        {END, nullptr},
        {POPUP, "我的产品"},
            {32971, "致胜周刊"}, {32969, "主力情报"}, {32970, "半月报告"},
        {END, nullptr},
        {32891, "教学案例"}, {32850, "网上教程"}, {0, nullptr},
        // The web windows of the frame, offered here.
        {32901, "专家在线"}, {32915, "我的资讯"}, {32918, "在线支持"}, {32920, "资讯搜索"},
    {END, nullptr},
    {POPUP, "帮助(&H)"},
        {POPUP, "帮助手册"},
            {32979, "Orlesk专区"}, {32962, "Tavrin证券网"},
        {END, nullptr},
        {32787, "帮助..."}, {32788, "关于..."},
    {END, nullptr},
};

// The commands sit one level down in a single popup because BuildBar makes a menu bar, which
// cannot be tracked as a context menu; a caller reaches them as the submenu at position 0.
const MenuEntry kTrayMenu[] = {
    {POPUP, "托盘"},
        {32930, "最大化"}, {32931, "居中"}, {32938, "帮助"}, {32939, "网站"}, {0, nullptr}, {32940, "退出"},
    {END, nullptr},
};

// Builds the entries from pEntry up to the end marker of the menu (or the
// array's end) into the menu; pEntry then points past them.
void BuildEntries(CMenu& menu, const MenuEntry*& pEntry, const MenuEntry* pEnd)
{
    // pEntry is one cursor shared by reference with the nested calls. Were it passed by value, the
    // caller would read a popup's rows a second time after the recursion.
    while (pEntry < pEnd) {
        // The cursor moves on before the row is handled, so an end marker is consumed too and a
        // popup's recursion starts at its first child. The reference e stays on its row, which
        // keeps the caption readable after the recursion has moved pEntry.
        const MenuEntry& e = *pEntry++;
        if (e.nID == END) return;
        if (e.nID == 0) {
            menu.AppendMenu(MF_SEPARATOR);
        } else if (e.nID == POPUP) {
            CMenu popup;
            popup.CreatePopupMenu();
            // For kTrayMenu the outer call consumes row 0, this call appends rows 1 to 6 and eats
            // the END in row 7, and the outer loop then stops because pEntry has reached pEnd.
            BuildEntries(popup, pEntry, pEnd);
            // A submenu belongs to the menu it is appended to and is destroyed with it. Detach
            // takes the handle from the local CMenu, whose destructor would otherwise destroy it,
            // as in MFC.
            menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), e.pszText);
        } else {
            menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(e.nID), e.pszText);
        }
    }
}

// Taking the array by reference lets N follow the table, so adding rows needs no change here. The
// returned handle belongs to the caller.
template <size_t N>
HMENU BuildBar(const MenuEntry (&entries)[N])
{
    CMenu bar;
    bar.CreateMenu();
    // A separate cursor, since BuildEntries moves it; each build starts again at row 0.
    const MenuEntry* p = entries;
    BuildEntries(bar, p, entries + N);
    return bar.Detach();
}

// Registers the builders from its constructor, during static initialisation, so
// RegisterMenuResource must be usable before main starts. The tables are constant data and are
// ready by then.
struct Registrar
{
    Registrar()
    {
        // A builder is handed over rather than a finished menu, so each call of it yields a new
        // menu with its own handle.
        RegisterMenuResource(256, [] { return BuildBar(kMainMenu); });
        RegisterMenuResource(581, [] { return BuildBar(kTrayMenu); });
    }
};
// Nothing refers to this object; it exists for its constructor, and removing it would leave both
// menus unregistered.
const Registrar g_registrar;

}  // namespace

// Accelerator table 197: the digit keys with Ctrl are those of the main
// keyboard.
extern const ACCEL g_mainAccelerators[] = {
    {FVIRTKEY | FCONTROL, '0', 33900}, {FVIRTKEY | FCONTROL, '1', 33901}, {FVIRTKEY | FCONTROL, '2', 33902},
    {FVIRTKEY | FCONTROL, '3', 33903}, {FVIRTKEY | FCONTROL, '4', 33904}, {FVIRTKEY | FCONTROL, 'D', 32888},
    {FVIRTKEY, VK_F3, 33102},          {FVIRTKEY, VK_F4, 33112},          {FVIRTKEY, VK_F6, 33200},
    {FVIRTKEY, VK_F9, 32827},          {FVIRTKEY | FALT, VK_F9, 32880},   {FVIRTKEY, VK_F10, 32826},
    {FVIRTKEY | FALT, VK_F10, 32876},  {FVIRTKEY, VK_F12, 33805},
};
// Counted here, where the array's size is known (14 rows now); a file that sees just an unsized
// extern declaration cannot use sizeof on it. The extern on both definitions is needed because a
// const at namespace scope is otherwise private to its file.
extern const int g_nMainAccelerators = static_cast<int>(sizeof(g_mainAccelerators) / sizeof(g_mainAccelerators[0]));
