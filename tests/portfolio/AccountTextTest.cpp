// The text form of an account, the fee classes and the old-format
// conversion: what the export writes the import reads back, the two-digit
// years, the class of every kind of code with its defaults, and old files
// turned once into current ones without replacing an account that exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "PortfolioTestSupport.h"
#include "TestSupport.h"
#include "platform/DateTime.h"
#include "platform/Profile.h"
#include "portfolio/AccountText.h"
#include "portfolio/FeeRate.h"
#include "portfolio/OldAccountConvert.h"

using namespace portfolio_test;
using testsupport::ReadFileBytes;

using testsupport::WriteFileBytes;

namespace {

class AccountTextTest : public PortfolioTest
{
};

TEST_F(AccountTextTest, LinesOfEveryType)
{
    AccountRecord buy = Trade(OP_BUY, 20050304, "0600000", 10.5f, 1000, 0.003f, 5);
    buy.sequence = 3;
    SetRecordRemark(buy, "加仓");
    const struct
    {
        AccountRecord rec;
        const char* line;
    } cases[] = {
        {Record(OP_DEPOSIT, 20050304, "", 0, 0, 0, 0, 1234.5), "0000\t2005-03-04  存款\t1234.50元\t完\r\n"},
        {Record(OP_WITHDRAW, 20050304, "", 0, 0, 0, 0, 10), "0000\t2005-03-04  取款\t10.00元\t完\r\n"},
        {buy, "0003\t2005-03-04  买入\t0600000 浦发银行\t1000股\t10.50元\t投入10536.50元\t( 加仓 )\t税率0.003\t手续费5元\t完\r\n"},
        {Record(OP_DIVIDEND, 20050304, "0600000", 0, 0, 2.5f), "0000\t2005-03-04  分红\t0600000 浦发银行\t十派2.50\t(  )\t完\r\n"},
        {Record(OP_RIGHTS, 20050304, "0600000", 8, 0, 3),
         "0000\t2005-03-04  配股\t0600000 浦发银行\t十配3.00\t价格￥8.00\t(  )\t数量0股\t完\r\n"},
        {Record(OP_RIGHTS, 20050304, "0600000", 8, 100, 3, 0, 800),
         "0000\t2005-03-04  配股\t0600000 浦发银行\t十配3.00\t价格￥8.00\t(  )\t数量100股\t完\r\n"},
        // What the plain fields round comes before the fields every line of the type has.
        {Trade(OP_SELL, 20050304, "0500001", 1.234f, 1000, 0, 5),
         "0000\t2005-03-04  卖出\t0500001 基金金泰\t1000股\t1.23元\t收回1229.00元\t(  )\t价格1.234元\t税率0\t手续费5元\t完\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CString(FormatAccountLine(c.rec, LookupStockName(GetRecordCode(c.rec)))), c.line);
    EXPECT_TRUE(FormatAccountLine(Record(9, 20050304), "").IsEmpty());
}

void ExpectSameRecord(const AccountRecord& b, const AccountRecord& a)
{
    EXPECT_EQ(b.sequence, a.sequence);
    EXPECT_EQ(b.date, a.date);
    EXPECT_EQ(b.type, a.type);
    EXPECT_EQ(CString(GetRecordCode(b)), CString(GetRecordCode(a)));
    // By value: a reference to a field of the packed record may be misaligned.
    EXPECT_EQ(float{b.price}, float{a.price});
    EXPECT_EQ(b.quantity, a.quantity);
    EXPECT_EQ(float{b.rate}, float{a.rate});
    EXPECT_EQ(float{b.fee}, float{a.fee});
    EXPECT_EQ(double{b.amount}, double{a.amount});
    EXPECT_EQ(CString(GetRecordRemark(b)), CString(GetRecordRemark(a)));
    EXPECT_EQ(std::memcmp(&b, &a, sizeof a), 0);
}

// Every record a dialog makes comes back from its line as it was written,
// whatever the tax settings are when it is read, while the fields of the
// plain format stay what they were (a reader of that format sees its line).
TEST_F(AccountTextTest, EveryRecordComesBackWhole)
{
    ASSERT_TRUE(WritePrivateProfileString("TAX RATE", "SHANGHAI_A", "0.0020", "TVORK.ini"));
    ASSERT_TRUE(WritePrivateProfileString("HANDLE CHARGE", "SHANGHAI_A", "3", "TVORK.ini"));
    AccountRecord late = Record(OP_WITHDRAW, 20100504, "", 0, 0, 0, 0, 500);
    late.date += 10 * 3600 + 30 * 60;
    const struct
    {
        const char* what;
        AccountRecord rec;
        const char* added;  // the fields after the plain ones; none: the time
    } cases[] = {
        {"deposit with a remark", Record(OP_DEPOSIT, 20100504, "", 0, 0, 0, 0, 100000, "存入"), "\t( 存入 )"},
        {"deposit of a tenth of a fen", Record(OP_DEPOSIT, 20100504, "", 0, 0, 0, 0, 100.005), "\t金额100.005元"},
        {"withdrawal at 10:30", late, nullptr},
        {"buy at no tax, fee 15", Trade(OP_BUY, 20100504, "0600000", 10, 1000, 0, 15), "\t税率0\t手续费15元"},
        {"sell", Trade(OP_SELL, 20100504, "0600000", 12, 400, 0.001f, 5), "\t税率0.001\t手续费5元"},
        {"sell below its fee", Trade(OP_SELL, 20100504, "0600000", 0.01f, 1, 0, 5), "\t税率0\t手续费5元"},
        {"fund at three decimals", Trade(OP_BUY, 20100504, "0500001", 1.234f, 1000, 0.0035f, 1), "\t价格1.234元\t税率0.0035\t手续费1元"},
        {"dividend", Record(OP_DIVIDEND, 20100504, "0600000", 0, 0, 5), ""},
        {"dividend of 0.125", Record(OP_DIVIDEND, 20100504, "0600000", 0, 0, 0.125f), "\t每十股0.125"},
        {"bonus of the dialog's 180 shares", Record(OP_BONUS, 20100504, "0600000", 0, 180, 3), "\t数量180股"},
        {"rights taking 100", Record(OP_RIGHTS, 20100504, "0600000", 8, 100, 2, 0, 800), "\t数量100股"},
        {"rights taking all", Record(OP_RIGHTS, 20100504, "0600000", 8, 0, 2), "\t数量0股"},
        {"rights of an unrounded cost", Record(OP_RIGHTS, 20100504, "0600000", 8.333f, 3, 2, 0, 24.999),
         "\t价格8.333元\t金额24.999元\t数量3股"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AccountRecord rec = c.rec;
        rec.sequence = 7;
        const CString line = FormatAccountLine(rec, LookupStockName(GetRecordCode(rec)));
        const std::vector<AccountRecord> back = ParseAccountText(line.str());
        ASSERT_EQ(back.size(), 1u) << testsupport::U8(line);
        ExpectSameRecord(back[0], rec);
        // The plain fields, then what follows them.
        static const int kPlainFields[] = {0, 3, 3, 7, 7, 5, 5, 6};
        const int nEnd = line.GetLength() - 2 - CString("\t完").GetLength();
        EXPECT_EQ(line.Mid(nEnd), "\t完\r\n");
        int nPlain = nEnd;
        for (int i = 0, nTabs = 0; i < nEnd; ++i)
            if (line[i] == '\t' && ++nTabs == kPlainFields[rec.type]) {
                nPlain = i;
                break;
            }
        CString added = c.added;
        if (!c.added) added.Format("\t时刻%d", static_cast<int>(rec.date));
        EXPECT_EQ(line.Mid(nPlain, nEnd - nPlain), added);
        // The plain part reads as the plain format says, whatever follows.
        AccountRecord plain;
        ASSERT_TRUE(ParseAccountLine(line.Left(nPlain), plain));
        EXPECT_EQ(plain.type, rec.type);
        EXPECT_EQ(plain.sequence, rec.sequence);
        EXPECT_EQ(CString(FormatRecordDate(plain.date)), CString(FormatRecordDate(rec.date)));
    }
}

// Records at the edges of what the book holds, each of every type: the
// extremes of the numbers, figures the two decimals round to nothing, times
// of day, remarks, and derived figures other than the line would work out.
std::vector<std::pair<const char*, AccountRecord>> EdgeRecords()
{
    std::vector<std::pair<const char*, AccountRecord>> records = {
        {"rights of 0 at a price too small for the fen, a billion shares",
         Record(OP_RIGHTS, 20100504, "0600000", 0.00048828515f, 1107296375, 3, 0, 0)},
        {"rights whose cost is not its shares at its price",
         Record(OP_RIGHTS, 20100504, "0600000", 8.125f, 100, 2, 0, 1)},
        {"rights of the whole entitlement", Record(OP_RIGHTS, 20100504, "0600000", 4.555f, 0, 3)},
        {"dividend of 1.2345 a ten", Record(OP_DIVIDEND, 20100504, "0600000", 0, 0, 1.2345f, 0, 123.45, "派息")},
        {"bonus with its shares", Record(OP_BONUS, 20100504, "0600000", 0, 180, 3)},
        {"deposit of a tenth of a fen at 23:59:59", Record(OP_DEPOSIT, 20100504, "", 0, 0, 0, 0, 0.001, "存入")},
        {"withdrawal with a fee", Record(OP_WITHDRAW, 20100504, "", 0, 0, 0, 1.5f, 100)},
        {"sell with a remark at three decimals", Trade(OP_SELL, 20100504, "0500001", 1.234f, 1000, 0.001f, 5)},
        {"buy of the most shares", Trade(OP_BUY, 20100504, "1000001", 0.01f, INT32_MAX, 0.0035f, 0)},
        {"sell of negative shares and amount", Record(OP_SELL, 20100504, "0600000", 10, -100, 0, 0, -1e15)},
        {"buy at a huge price", Record(OP_BUY, 20100504, "0600000", 1e37f, 1, 0.5f, 1e30f, 1e37)},
        {"deposit of the least amount", Record(OP_DEPOSIT, 20100504, "", 0, 0, 0, 0, -2.9e38)},
        {"dividend of a tiny rate", Record(OP_DIVIDEND, 20100504, "0600000", 0, 0, 1e-30f, 0, 0)},
        {"the first day a record can hold", Record(OP_DEPOSIT, 20100504, "", 0, 0, 0, 0, 1)},
        {"the last day a record can hold", Record(OP_WITHDRAW, 20100504, "", 0, 0, 0, 0, 1)},
    };
    records[5].second.date += 86399;
    records[7].second.date += 10 * 3600 + 30 * 60;
    SetRecordRemark(records[7].second, "止盈 ( 部分 )");
    records[13].second.date = INT32_MIN;
    records[14].second.date = INT32_MAX;
    int nSequence = -1;
    for (auto& r : records) r.second.sequence = nSequence++;
    records[1].second.sequence = INT32_MAX;
    records[2].second.sequence = INT32_MIN;
    return records;
}

// What 输出 writes 导入 reads as it was: every field of every record, with tax
// settings other than those its trades were booked with.
TEST_F(AccountTextTest, EveryRecordTheBookHoldsComesBackEqual)
{
    ASSERT_TRUE(WritePrivateProfileString("TAX RATE", "SHANGHAI_A", "0.0020", "TVORK.ini"));
    ASSERT_TRUE(WritePrivateProfileString("HANDLE CHARGE", "SHANGHAI_A", "3", "TVORK.ini"));
    std::string text;
    for (const auto& [what, rec] : EdgeRecords()) {
        SCOPED_TRACE(what);
        const CString line = FormatAccountLine(rec, LookupStockName(GetRecordCode(rec)));
        text += line.str();
        AccountTextDamage damage;
        const std::vector<AccountRecord> back = ParseAccountText(line.str(), &damage);
        EXPECT_EQ(damage.nLines, 0);
        ASSERT_EQ(back.size(), 1u) << testsupport::U8(line);
        ExpectSameRecord(back[0], rec);
        // Exported again, the same line.
        EXPECT_EQ(FormatAccountLine(back[0], LookupStockName(GetRecordCode(back[0]))), line);
    }
    const std::vector<AccountRecord> all = ParseAccountText(text);
    ASSERT_EQ(all.size(), EdgeRecords().size());
}

// Where the fields of a line written by 输出 end: the figure field that closes
// the plain line (its amount, rate or price) and its remark field.
struct LineEnds
{
    size_t nFigure = 0, nRemark = 0, nLine = 0;
};

LineEnds EndsOf(const std::string& line, int16_t type)
{
    static const int kFigureField[] = {0, 3, 3, 6, 6, 4, 4, 5};
    LineEnds ends;
    ends.nLine = line.size() - 2;
    std::vector<size_t> tabs;
    for (size_t i = 0; i < ends.nLine; ++i)
        if (line[i] == '\t') tabs.push_back(i);
    const size_t nFigure = static_cast<size_t>(kFigureField[type]);
    ends.nFigure = tabs.size() >= nFigure ? tabs[nFigure - 1] : ends.nLine;
    const bool bRemark = tabs.size() > nFigure && line.compare(tabs[nFigure - 1] + 1, 2, "( ") == 0;
    ends.nRemark = bRemark ? tabs[nFigure] : ends.nFigure;
    return ends;
}

// A remark as a line's "( remark )" field shows it: a " )" inside it, which
// would read as the field's end, with a full-width parenthesis.
CString ShownRemark(const CString& strRemark)
{
    std::string shown = strRemark.str();
    for (size_t at = shown.find(" )"); at != std::string::npos; at = shown.find(" )", at + 2))
        shown.replace(at + 1, 1, "）");
    return CString(shown);
}

// Two figures the same to the two decimals of the plain format.
void ExpectNearPlain(double dBack, double dWas)
{
    EXPECT_NEAR(dBack, dWas, std::max(0.00501, std::fabs(dWas) * 1e-6));
}

// An exported line cut short at any byte, as a partial copy or a full disk
// leaves the last line of a file, books no figure it did not hold: it is
// refused, unless the cut left a whole line of the plain format, which reads
// as that plain line: cut after its figure field or after its remark field
// (never inside it, whatever the remark holds); or a whole line as the
// previous export wrote it. In a file whose other lines are whole exported
// ones even that is a line cut short, and counted.
TEST_F(AccountTextTest, AnExportedLineCutAnywhereIsRefusedOrItsPlainLine)
{
    ASSERT_TRUE(WritePrivateProfileString("TAX RATE", "SHANGHAI_A", "0.0020", "TVORK.ini"));
    const std::string before =
        FormatAccountLine(Record(OP_DEPOSIT, 20100503, "", 0, 0, 0, 0, 100.125), "").str();
    for (const auto& [what, rec] : EdgeRecords()) {
        SCOPED_TRACE(what);
        const std::string line = FormatAccountLine(rec, LookupStockName(GetRecordCode(rec))).str();
        const LineEnds ends = EndsOf(line, rec.type);
        for (size_t n = 0; n < line.size(); ++n) {
            const std::string cut = line.substr(0, n);
            SCOPED_TRACE(testsupport::U8(CString(cut)));
            AccountRecord back;
            const bool bTaken = ParseAccountLine(CString(cut.substr(0, std::min(n, ends.nLine))), back);
            const bool bPlainRemark = n == ends.nRemark && ends.nRemark != ends.nFigure;
            // Before its 完, a trade's or rights issue's line ends as the
            // previous export's did, in the fields it always carries.
            const bool bPreviousEnd = n == ends.nLine - CString("\t完").GetLength() &&
                                      (rec.type == OP_BUY || rec.type == OP_SELL || rec.type == OP_RIGHTS);
            if (n >= ends.nLine || bPreviousEnd) {
                // The whole line, with part of its line end.
                ASSERT_TRUE(bTaken);
                ExpectSameRecord(back, rec);
            } else if (n == ends.nFigure || bPlainRemark) {
                // A whole plain line: its own figures.
                ASSERT_TRUE(bTaken);
                EXPECT_EQ(back.type, rec.type);
                EXPECT_EQ(back.sequence, rec.sequence);
                EXPECT_EQ(CString(FormatRecordDate(back.date)), CString(FormatRecordDate(rec.date)));
                EXPECT_EQ(CString(GetRecordCode(back)), CString(GetRecordCode(rec)));
                EXPECT_EQ(CString(GetRecordRemark(back)), n == ends.nFigure ? CString() : ShownRemark(GetRecordRemark(rec)));
                ExpectNearPlain(back.price, rec.price);
                ExpectNearPlain(back.rate, rec.type == OP_BUY || rec.type == OP_SELL ? back.rate : rec.rate);
                if (rec.type != OP_RIGHTS && rec.type != OP_DIVIDEND && rec.type != OP_BONUS)
                    ExpectNearPlain(back.amount, rec.amount);
            } else {
                EXPECT_FALSE(bTaken);
            }
            // After a whole exported line, only the whole line is taken; the
            // cut one is counted.
            AccountTextDamage damage;
            const std::vector<AccountRecord> file = ParseAccountText(before + cut, &damage);
            const bool bWhole = n >= ends.nLine;
            ASSERT_EQ(file.size(), bWhole ? 2u : 1u);
            EXPECT_EQ(damage.nLines, bWhole || n == 0 ? 0 : 1);
            if (bWhole) ExpectSameRecord(file[1], rec);
        }
    }
}

// Remarks a user can type, or an older account holds, in a line of every
// type cut at every byte: the cut is refused, or reads as the plain line up
// to its figure or its remark field, whose remark is the one shown there;
// the whole line brings back the remark as typed. Alone in a file, a
// refused cut is counted.
TEST_F(AccountTextTest, ALineCutInsideItsRemarkIsRefusedWhateverTheRemarkHolds)
{
    ASSERT_TRUE(WritePrivateProfileString("TAX RATE", "SHANGHAI_A", "0.0020", "TVORK.ini"));
    std::string closings;
    while (closings.size() + 2 <= 79) closings += " )";
    const struct
    {
        const char* what;
        std::string remark;
        std::string back;  // what the whole line brings back
    } remarks[] = {
        {"a closing parenthesis", " )", " )"},
        {"one after a word", "止盈 )", "止盈 )"},
        {"one inside", "止盈 ) 部分", "止盈 ) 部分"},
        {"a parenthesised word", "止盈 ( 部分 ) 再看", "止盈 ( 部分 ) 再看"},
        {"one at the start", ") 补", ") 补"},
        {"an opening one", "( 补", "( 补"},
        {"the closing word", "完", "完"},
        {"the closing field as typed", " 完 )", " 完 )"},
        {"commas", "a,b，c", "a,b，c"},
        {"full-width parentheses", "（补） )", "（补） )"},
        {"the added field's label", "备注 )", "备注 )"},
        {"a tab before it (an older account)", "补\t)", "补 )"},
        {"half a character before it", "补\x81)", "补 )"},
        {"the longest remark of them", closings, closings},
        {"none", "", ""},
    };
    AccountRecord deposit = Record(OP_DEPOSIT, 20100504, "", 0, 0, 0, 0, 100.005);
    AccountRecord withdrawal = Record(OP_WITHDRAW, 20100504, "", 0, 0, 0, 0, 500);
    withdrawal.date += 10 * 3600;
    const AccountRecord records[] = {
        deposit,
        withdrawal,
        Trade(OP_BUY, 20100504, "0600000", 10.125f, 1000, 0.0035f, 5),
        Trade(OP_SELL, 20100504, "0500001", 1.234f, 400, 0.001f, 1),
        Record(OP_DIVIDEND, 20100504, "0600000", 0, 0, 0.125f),
        Record(OP_BONUS, 20100504, "0600000", 0, 180, 3),
        Record(OP_RIGHTS, 20100504, "0600000", 8.333f, 3, 2, 0, 24.999),
    };
    for (const auto& r : remarks) {
        SCOPED_TRACE(r.what);
        for (AccountRecord rec : records) {
            SCOPED_TRACE(rec.type);
            rec.sequence = 12;
            SetRecordRemark(rec, CString(r.remark));
            AccountRecord want = rec;
            SetRecordRemark(want, CString(r.back));
            const std::string line = FormatAccountLine(rec, LookupStockName(GetRecordCode(rec))).str();
            const LineEnds ends = EndsOf(line, rec.type);
            ASSERT_EQ(ends.nRemark != ends.nFigure, !r.back.empty() || (rec.type != OP_DEPOSIT && rec.type != OP_WITHDRAW));
            const bool bRequired = rec.type == OP_BUY || rec.type == OP_SELL || rec.type == OP_RIGHTS;
            for (size_t n = 0; n < line.size(); ++n) {
                const std::string cut = line.substr(0, n);
                SCOPED_TRACE(testsupport::U8(CString(cut)));
                AccountRecord back;
                const bool bTaken = ParseAccountLine(CString(cut.substr(0, std::min(n, ends.nLine))), back);
                const bool bWhole = n >= ends.nLine || (bRequired && n == ends.nLine - CString("\t完").GetLength());
                if (bWhole) {
                    ASSERT_TRUE(bTaken);
                    ExpectSameRecord(back, want);
                } else if (n == ends.nFigure || (n == ends.nRemark && ends.nRemark != ends.nFigure)) {
                    ASSERT_TRUE(bTaken);
                    EXPECT_EQ(back.type, rec.type);
                    EXPECT_EQ(CString(GetRecordCode(back)), CString(GetRecordCode(rec)));
                    AccountRecord shown = MakeEmptyRecord();
                    SetRecordRemark(shown, n == ends.nFigure ? CString() : ShownRemark(CString(r.back)));
                    EXPECT_EQ(CString(GetRecordRemark(back)), CString(GetRecordRemark(shown)));
                } else {
                    EXPECT_FALSE(bTaken);
                }
                // Alone in a file, as the only line of a one-record export.
                AccountTextDamage damage;
                const std::vector<AccountRecord> file = ParseAccountText(cut, &damage);
                EXPECT_EQ(file.size(), bTaken ? 1u : 0u);
                EXPECT_EQ(damage.nLines, bTaken || n == 0 ? 0 : 1);
            }
        }
    }
}

// A remark holding " )" in a line of an earlier export, or of a plain line a
// user wrote, reads as before: the whole field up to its last " )". An added
// remark must be the one its plain field shows, once, in a closed line.
TEST_F(AccountTextTest, RemarksOfEarlierExportsAndTheAddedRemark)
{
    const std::string head = "0002\t2010-05-04  买入\t0600000 浦发银行\t1000股\t10.00元\t投入10015.00元\t";
    const std::string deposit = "0001\t2010-05-04  存款\t100000.00元";
    const std::string dividend = "0004\t2010-05-04  分红\t0600000 浦发银行\t十派1.23\t";
    const struct
    {
        std::string line;
        const char* remark;  // nullptr: refused
    } cases[] = {
        {head + "( 止盈 ) 部分 )\t税率0\t手续费15元\t完", "止盈 ) 部分"},
        {head + "( 止盈 ) 部分 )\t税率0\t手续费15元", "止盈 ) 部分"},
        {head + "( 止盈 ) 部分 )", "止盈 ) 部分"},
        {head + "(  ) )", " )"},
        {deposit + "\t( 工资 ) 奖金 )\t完", "工资 ) 奖金"},
        {dividend + "( a ) )\t完", "a )"},
        {dividend + "( a ） )\t完", "a ）"},
        // the remark as typed after the one its field shows
        {head + "( 止盈 ） 部分 )\t备注止盈 ) 部分\t税率0\t手续费15元\t完", "止盈 ) 部分"},
        {head + "( 止盈 ） 部分 )\t税率0\t手续费15元\t备注止盈 ) 部分\t完", "止盈 ) 部分"},
        {head + "( 止盈 ） 部分 )\t备注止盈 ) 部分\t税率0\t手续费15元", "止盈 ) 部分"},
        {deposit + "\t( 工资 ） )\t备注工资 )\t完", "工资 )"},
        {dividend + "( 建仓 )\t备注建仓\t完", "建仓"},
        {dividend + "( a ）\t备注a )\t完", nullptr},
        {dividend + "( a ） )\t备注a ）\t完", "a ）"},
        {dividend + "( a ） )\t备注a )b\t完", nullptr},
        {dividend + "( a ） )\t备注a\t完", nullptr},
        {dividend + "( a ） )\t备注a )\t备注a )\t完", nullptr},
        {dividend + "( a ） )\t备注a )", nullptr},
        {dividend + "( a ） )\t备注a", nullptr},
        {deposit + "\t备注工资 )\t完", nullptr},
        {head + "( 止盈 ） 部分 )\t备注止盈 ) 部分", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        AccountRecord rec;
        const BOOL bTaken = ParseAccountLine(CString(c.line), rec);
        EXPECT_EQ(bTaken, c.remark != nullptr);
        if (bTaken && c.remark) {
            EXPECT_EQ(CString(GetRecordRemark(rec)), c.remark);
        }
    }
}

// A file in the plain format: trades take the settings in force, a rights
// issue is the whole entitlement, a bonus keeps no count.
TEST_F(AccountTextTest, APlainFileImportsAsItsFormatSays)
{
    ASSERT_TRUE(WritePrivateProfileString("TAX RATE", "SHANGHAI_A", "0.0020", "TVORK.ini"));
    const std::string text =
        "0001\t2010-05-04  存款\t100000.00元\r\n"
        "0002\t2010-05-04  买入\t0600000 浦发银行\t1000股\t10.00元\t投入10015.00元\t( 建仓 )\r\n"
        "0003\t2010-05-04  卖出\t0600000 浦发银行\t400股\t12.00元\t收回4790.20元\t(  )\r\n"
        "0004\t2010-05-04  分红\t0600000 浦发银行\t十派5.00\t(  )\r\n"
        "0005\t2010-05-04  送股\t0600000 浦发银行\t十送3.00\t(  )\r\n"
        "0006\t2010-05-04  配股\t0600000 浦发银行\t十配2.00\t价格￥8.00\t(  )\r\n";
    AccountTextDamage damage;
    const std::vector<AccountRecord> back = ParseAccountText(text, &damage);
    EXPECT_EQ(damage.nLines, 0);
    const AccountRecord want[] = {
        Record(OP_DEPOSIT, 20100504, "", 0, 0, 0, 0, 100000),
        Record(OP_BUY, 20100504, "0600000", 10, 1000, 0.002f, 1, 10015, "建仓"),
        Record(OP_SELL, 20100504, "0600000", 12, 400, 0.002f, 1, 4790.2),
        Record(OP_DIVIDEND, 20100504, "0600000", 0, 0, 5),
        Record(OP_BONUS, 20100504, "0600000", 0, 0, 3),
        Record(OP_RIGHTS, 20100504, "0600000", 8, 0, 2),
    };
    ASSERT_EQ(back.size(), std::size(want));
    for (size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(i);
        AccountRecord rec = want[i];
        rec.sequence = static_cast<int>(i + 1);
        ExpectSameRecord(back[i], rec);
    }
}

// A line cut short or with an added field that cannot be read books
// nothing (a figure guessed would be booked without a word); the other
// lines are read, and the damaged ones are counted for the user. A line of
// the plain format may end at its last figure, without its remark.
TEST_F(AccountTextTest, DamagedAndCutLinesBookNothing)
{
    const std::string buy = "0002\t2010-05-04  买入\t0600000 浦发银行\t1000股\t10.00元\t投入10015.00元\t( 建仓 )";
    const std::string rights = "0006\t2010-05-04  配股\t0600000 浦发银行\t十配2.00\t价格￥8.00\t(  )";
    const std::string dividend = "0004\t2010-05-04  分红\t0600000 浦发银行\t十派1.23\t(  )";
    const std::string deposit = "0001\t2010-05-04  存款\t100000.00元";
    const std::string end = "\t完";
    const std::string taken[] = {
        buy,
        "0002\t2010-05-04  卖出\t0600000 浦发银行\t1000股\t1.10元\t收回1100.00元",
        "0002\t2010-05-04  卖出\t0600000 浦发银行\t1000股\t1.10元\t收回1100元",
        buy + "\t税率0\t手续费15元" + end,
        buy + "\t手续费15元\t税率0" + end,
        // the previous export's: a trade or rights issue ended by its last
        // field with a unit
        buy + "\t税率0\t手续费15元",
        buy + "\t价格10.001元\t税率0\t手续费15元",
        rights + "\t数量100股",
        rights + "\t价格8.125元\t数量100股",
        buy + "\t价格10.001元\t税率0\t手续费15元" + end,
        rights,
        "0006\t2010-05-04  配股\t0600000 浦发银行\t十配2.00\t价格￥8.00",
        rights + "\t数量100股" + end,
        dividend,
        "0004\t2010-05-04  分红\t0600000 浦发银行\t十派1.23",
        "0004\t2010-05-04  送股\t0600000 浦发银行\t十送10.00",
        dividend + end,
        dividend + "\t每十股1.2345" + end,
        deposit,
        deposit + end,
        deposit + "\t( 工资 )" + end,
        deposit + "\t金额100000.001元" + end,
        deposit + "\t( 工资 )\t时刻" + std::to_string(Day(20100504) + 86399) + end,
    };
    for (const std::string& line : taken) {
        SCOPED_TRACE(line);
        AccountRecord rec;
        EXPECT_TRUE(ParseAccountLine(CString(line), rec));
    }
    const std::string damaged[] = {
        // cut short
        buy.substr(0, buy.size() - 4),
        "0002\t2010-05-04  买入\t0600000 浦发银行\t1000股\t10.00元\t投入10015.00",
        "0002\t2010-05-04  买入\t0600000 浦发银行\t1000股\t10.00元",
        "0002\t2010-05-04  买入\t0600000 浦发银行",
        "0001\t2010-05-04  存款\t100000.00",
        "0001\t2010-05-04  存款",
        "0006\t2010-05-04  配股\t0600000 浦发银行\t十配2.00\t价格￥8.0",
        "0006\t2010-05-04  配股\t0600000 浦发银行\t十配2.00\t价格￥",
        "0006\t2010-05-04  配股\t0600000 浦发银行\t十配2.00",
        "0004\t2010-05-04  分红\t0600000 浦发银行\t十派1.2",
        "0004\t2010-05-04  分红\t0600000 浦发银行\t十派1.",
        "0004\t2010-05-04  分红\t0600000 浦发银行\t十派",
        "0004\t2010-05-04  分红\t0600000 浦发银行\t十派.23",
        // added fields without the line's end: cut inside them or after them
        buy + "\t税率0\t手续费15",
        buy + "\t手续费15元\t税率0",
        buy + "\t税率0\t手",
        buy + "\t税率0\t",
        buy + "\t税率0\t手续费15元\t",
        buy + "\t价格10.001元",
        buy + "\t税率0\t手续费15元\t价格10.001元",
        rights + "\t价格8.125元",
        rights + "\t数量100股\t价格8.125元",
        dividend + "\t每十股1.2345",
        dividend + "\t每十股1.23",
        deposit + "\t( 工资 )\t时刻" + std::to_string(Day(20100504) + 86399),
        deposit + "\t金额100000.001元",
        deposit + "\t( 工资 )\t",
        // a line's end without the fields every line of the type carries
        buy + end,
        buy + "\t税率0" + end,
        rights + end,
        rights + "\t价格8.125元" + end,
        // the line's end anywhere but last
        buy + "\t税率0" + end + "\t手续费15元",
        deposit + end + end,
        // added fields that cannot be read
        buy + "\t税率abc\t手续费15元" + end,
        buy + "\t税率0.0.1\t手续费15元" + end,
        buy + "\t税率\t手续费15元" + end,
        buy + "\t税率 0\t手续费15元" + end,
        buy + "\t税率nan\t手续费15元" + end,
        buy + "\t税率inf\t手续费15元" + end,
        buy + "\t税率1e39\t手续费15元" + end,
        buy + "\t税率0\t手续费15元\t税率0" + end,
        buy + "\t税率0\t手续费15元\t每十股2" + end,
        buy + "\t税率0\t手续费15元\t备注x" + end,
        buy + "\t税率0\t手续费15元\t" + end,
        rights + "\t数量12.5股" + end,
        rights + "\t数量99999999999股" + end,
        rights + "\t数量-股" + end,
        deposit + "\t税率0.001" + end,
        deposit + "\t金额1e400元" + end,
        deposit + "\t时刻" + std::to_string(Day(20100504) - 1) + end,
        deposit + "\t时刻" + std::to_string(Day(20100505)) + end,
        deposit + "\t时刻99999999999" + end,
        // a remark field that is not closed, and one out of its place
        "0002\t2010-05-04  买入\t0600000 浦发银行\t1000股\t10.00元\t投入10015.00元\t( 建",
        "0002\t2010-05-04  买入\t0600000 浦发银行\t1000股\t10.00元\t投入10015.00元\t税率0\t手续费15元" + end,
        deposit + "\t金额100000.001元\t( 工资 )" + end,
        // a day no record's time can hold
        "0001\t1800-05-04  存款\t100.00元",
        "0001\t2040-05-04  存款\t100.00元",
    };
    for (const std::string& line : damaged) {
        SCOPED_TRACE(line);
        AccountRecord rec;
        EXPECT_FALSE(ParseAccountLine(CString(line), rec));
    }
    // Blank lines are no damage; the first damaged line is named by its number.
    AccountTextDamage damage;
    const std::string text = deposit + "\r\n\r\n \t\r\n" + damaged[0] + "\r\n" + buy + "\r\nx\r\n" + damaged[6];
    EXPECT_EQ(ParseAccountText(text, &damage).size(), 2u);
    EXPECT_EQ(damage.nLines, 3);
    EXPECT_EQ(damage.nFirstLine, 4);
}

// The last line of a file that ends inside it was cut short. In a file of
// lines ended as 输出 ends them, a last line without that end is counted
// even when it reads as a whole plain line (an exported trade cut before
// its tax rate would take today's); in a plain file it is read as it stands.
TEST_F(AccountTextTest, AFileCutShortIsTold)
{
    const std::string exported =
        "0001\t2010-05-04  存款\t100000.00元\t完\r\n"
        "0002\t2010-05-04  卖出\t0600000 浦发银行\t400股\t12.00元\t收回4790.20元\t(  )\t税率0.001\t手续费5元\t完\r\n";
    const std::string plain = "0001\t2010-05-04  存款\t100000.00元\r\n";
    const std::string sell = "0003\t2010-05-04  卖出\t0600000 浦发银行\t1000股\t1.10元\t收回1100.00元\t(  )";
    const struct
    {
        std::string text;
        size_t nRecords;
        int nDamaged;
    } cases[] = {
        {exported + sell, 2, 1},
        {exported + sell + "\t税率0.001\t手续费5元", 2, 1},
        {exported + sell + "\t税率0.001\t手续费5元\t完", 3, 0},
        {exported + sell + "\t税率0.001\t手续费5元\t完\r", 3, 0},
        {exported + sell + "\r", 3, 0},
        {exported + sell + "\r\n", 3, 0},
        {exported + sell + "\r\n" + sell.substr(0, 20), 3, 1},
        {plain + sell, 2, 0},
        {plain + sell.substr(0, sell.size() - 5), 2, 0},
        {plain + sell.substr(0, sell.size() - 6), 1, 1},
        {sell, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        AccountTextDamage damage;
        EXPECT_EQ(ParseAccountText(c.text, &damage).size(), c.nRecords);
        EXPECT_EQ(damage.nLines, c.nDamaged);
    }
}

TEST_F(AccountTextTest, ExportThenImportKeepsTheAccount)
{
    ASSERT_TRUE(WritePrivateProfileString("TAX RATE", "SHANGHAI_A", "0.0020", "TVORK.ini"));
    std::vector<AccountRecord> records = {
        Record(OP_DEPOSIT, 20050301, "", 0, 0, 0, 0, 50000),
        Trade(OP_BUY, 20050302, "0600000", 10.456f, 1000, 0.003f, 5),
        Trade(OP_SELL, 20050303, "1000001", 8, 200, 0.003f, 0),
        Record(OP_DIVIDEND, 20050304, "0600000", 0, 0, 2.5f),
        Record(OP_BONUS, 20050305, "0600000", 0, 300, 3),
        Record(OP_RIGHTS, 20050306, "0600000", 4.5f, 0, 2),
        Record(OP_WITHDRAW, 20050307, "", 0, 0, 0, 0, 100.25),
    };
    for (size_t i = 0; i < records.size(); ++i) records[i].sequence = static_cast<int>(i * 2 + 1);
    SetRecordRemark(records[1], "建仓");
    SetRecordRemark(records[5], "全额");
    std::string text;
    for (const AccountRecord& rec : records)
        text += FormatAccountLine(rec, LookupStockName(GetRecordCode(rec))).str();
    const std::vector<AccountRecord> back = ParseAccountText(text);
    ASSERT_EQ(back.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        const AccountRecord& a = records[i];
        const AccountRecord& b = back[i];
        EXPECT_EQ(b.sequence, a.sequence);
        EXPECT_EQ(b.date, a.date);
        EXPECT_EQ(b.type, a.type);
        EXPECT_EQ(CString(GetRecordCode(b)), CString(GetRecordCode(a)));
        EXPECT_EQ(CString(GetRecordRemark(b)), CString(GetRecordRemark(a)));
        // Prices, rates and amounts keep two decimals.
        EXPECT_NEAR(b.price, a.price, 0.005);
        if (a.type == OP_BUY || a.type == OP_SELL) {
            EXPECT_EQ(b.quantity, a.quantity);
            EXPECT_NEAR(b.amount, a.amount, 0.005);
        } else if (a.type == OP_DEPOSIT || a.type == OP_WITHDRAW) {
            EXPECT_NEAR(b.amount, a.amount, 0.005);
        } else {
            EXPECT_NEAR(b.rate, a.rate, 0.005);
            EXPECT_EQ(b.quantity, a.quantity);
        }
    }
    // Buys and sells keep what they were booked with, not the settings in force.
    EXPECT_EQ(float{back[1].rate}, 0.003f);
    EXPECT_EQ(float{back[1].fee}, 5.0f);
    EXPECT_EQ(float{back[2].rate}, 0.003f);
    EXPECT_EQ(float{back[2].fee}, 0.0f);
}

// A remark or name holding a control character (an account of an older
// version) or half a character keeps the line's fields: such a byte is
// written as a blank, and the line imports as the same operation.
TEST_F(AccountTextTest, AControlCharacterInARemarkKeepsTheLineWhole)
{
    AccountRecord dividend = Record(OP_DIVIDEND, 20050304, "0600000", 0, 0, 2.5f);
    SetRecordRemark(dividend, "分\t红\r\n");
    const CString line = FormatAccountLine(dividend, "浦发\t银行");
    EXPECT_EQ(line, "0000\t2005-03-04  分红\t0600000 浦发 银行\t十派2.50\t( 分 红   )\t完\r\n");
    const std::vector<AccountRecord> back = ParseAccountText(line.str());
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(CString(GetRecordRemark(back[0])), "分 红  ");
    EXPECT_EQ(CString(GetRecordCode(back[0])), "0600000");
    EXPECT_FLOAT_EQ(back[0].rate, 2.5f);

    // Half a character at the end of a name would take the tab after it as
    // its second byte: it is written as a blank too.
    const CString cut = FormatAccountLine(dividend, "浦发\xD2");
    EXPECT_EQ(cut, "0000\t2005-03-04  分红\t0600000 浦发 \t十派2.50\t( 分 红   )\t完\r\n");
    const std::vector<AccountRecord> again = ParseAccountText(cut.str());
    ASSERT_EQ(again.size(), 1u);
    EXPECT_FLOAT_EQ(again[0].rate, 2.5f);
    EXPECT_EQ(CString(GetRecordRemark(again[0])), "分 红  ");
}

TEST_F(AccountTextTest, ImportLinesAndTheTwoDigitYear)
{
    const struct
    {
        const char* line;
        bool taken;
        int date;
    } cases[] = {
        {"0001\t5-1-2  存款\t100.00元", true, 20050102},
        {"0001\t98-1-2  存款\t100.00元", true, 19980102},
        {"0001\t37-12-31  取款\t1元", true, 20371231},
        // 2069, a year no record's time can hold
        {"0001\t69-12-31  取款\t1元", false, 0},
        {"0001\t70-1-5  取款\t1元", true, 19700105},
        {"", false, 0},
        {"0001\t2005-01-02  转账\t100.00元", false, 0},
        {"0001\t2005-01  存款\t100.00元", false, 0},
        {"garbage", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        AccountRecord rec;
        EXPECT_EQ(ParseAccountLine(CString(c.line), rec) != FALSE, c.taken);
        if (c.taken) {
            EXPECT_EQ(rec.date, Day(c.date));
        }
    }
    // Long codes and remarks are cut to their fields; a remark of four bytes is none.
    AccountRecord rec;
    ASSERT_TRUE(ParseAccountLine(
        CString(std::string("0002\t2005-01-02  买入\t0600000123456 x\t100股\t10.00元\t投入1000.00元\t( ") +
                std::string(100, 'r') + " )"),
        rec));
    EXPECT_EQ(CString(GetRecordCode(rec)), "060000012");
    EXPECT_EQ(GetRecordRemark(rec).GetLength(), 79);
    ASSERT_TRUE(ParseAccountLine("0003\t2005-01-02  分红\t0600000 x\t十派1.50\t(  )", rec));
    EXPECT_EQ(CString(GetRecordRemark(rec)), "");
    EXPECT_FLOAT_EQ(rec.rate, 1.5f);
    // CR LF line ends and an empty line in between.
    EXPECT_EQ(ParseAccountText("0001\t2005-1-2  存款\t1元\r\n\r\n0002\t2005-1-3  取款\t2元\r\n").size(), 2u);
}

// With an empty settings file every class has its defaults; a further type
// bit (the small-and-medium board, ChiNext) makes a Shenzhen code "other".
TEST_F(AccountTextTest, FeeClassesAndDefaults)
{
    const struct
    {
        const char* code;
        const char* key;
        float rate;
        float charge;
    } cases[] = {
        {"0600000", "SHANGHAI_A", 0.0075f, 1.0f},    {"0900901", "SHANGHAI_B", 0.0075f, 1.0f},
        {"0500001", "SHANGHAI_FOND", 0.0035f, 1.0f}, {"0000001", "SHANGHAI_OTHER", 0, 0},
        {"1000001", "SHENZHEN_A", 0.0075f, 0},       {"1200002", "SHENZHEN_B", 0.0075f, 0},
        {"1150001", "SHENZHEN_FOND", 0.0035f, 0},    {"1002001", "SHENZHEN_OTHER", 0, 0},
        {"1300001", "SHENZHEN_OTHER", 0, 0},         {"1399001", "SHENZHEN_OTHER", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(FeeClassKey(FeeClassOfCode(c.code)), c.key);
        float rate = -1, charge = -1;
        GetFeeRate(c.code, &rate, &charge);
        EXPECT_FLOAT_EQ(rate, c.rate);
        EXPECT_FLOAT_EQ(charge, c.charge);
    }
    ASSERT_TRUE(WritePrivateProfileString("TAX RATE", "SHENZHEN_A", "0.0100", "TVORK.ini"));
    ASSERT_TRUE(WritePrivateProfileString("HANDLE CHARGE", "SHENZHEN_A", "abc", "TVORK.ini"));
    float rate = 0, charge = -1;
    GetFeeRate("1000001", &rate, &charge);
    EXPECT_FLOAT_EQ(rate, 0.01f);
    EXPECT_FLOAT_EQ(charge, 0);
}

// --- the old format

std::string OldRecord(int date, int16_t type, const char* code, int32_t v20, float v24, float v28, float v32,
                      const char* remark)
{
    std::string r(128, '\0');
    std::memcpy(&r[4], &date, 4);
    std::memcpy(&r[8], &type, 2);
    std::memcpy(&r[10], code, std::strlen(code));
    std::memcpy(&r[20], &v20, 4);
    std::memcpy(&r[24], &v24, 4);
    std::memcpy(&r[28], &v28, 4);
    std::memcpy(&r[32], &v32, 4);
    std::memcpy(&r[46], remark, std::strlen(remark));
    return r;
}

TEST_F(AccountTextTest, OldRecordsBecomeCurrentOnes)
{
    std::string bytes("pass\0\0\0\0", 8);
    bytes += OldRecord(20010503, 2, "", 0, 0, 0, 5000, "存");
    bytes += OldRecord(19010503, 0, "600000", 1000, 10.5f, 0.003f, 10536.5f, "买");  // 1901 reads as 2001
    bytes += OldRecord(19991231, 1, "600000", 100, 11, 0.003f, 1096.7f, "");
    bytes += OldRecord(19760101, 4, "600000", 0, 3, 0, 2.5f, "");   // dividend and bonus
    bytes += OldRecord(19991231, 4, "600000", 0, 0, 0, 0, "");      // neither: nothing
    bytes += OldRecord(19991231, 5, "600000", 8, 0, 2, 0, "");       // rights: price from the whole number
    bytes += OldRecord(19991231, 5, "600000", 0, 3, 0, 4.5f, "");    // rights: ratio at 24, price at 32
    bytes += OldRecord(19991231, 3, "600000", 0, 0, 0, 300, "x");    // withdrawal: no code, no remark
    bytes += OldRecord(19991231, 9, "600000", 0, 0, 0, 0, "");       // unknown: dropped
    bytes += "tail";
    AccountFileHeader header;
    std::vector<AccountRecord> records;
    ConvertOldAccountBytes(bytes, header, records);
    EXPECT_EQ(CString(GetHeaderPassword(header)), "pass");
    EXPECT_EQ(CurrencyIndexFromHeader(header), 0);
    ASSERT_EQ(records.size(), 8u);
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].sequence, static_cast<int>(i + 1));
    EXPECT_EQ(records[0].type, OP_DEPOSIT);
    EXPECT_EQ(double{records[0].amount}, 5000);
    EXPECT_EQ(CString(GetRecordRemark(records[0])), "");
    EXPECT_EQ(records[1].type, OP_BUY);
    EXPECT_EQ(records[1].date, Day(20010503));
    EXPECT_EQ(records[1].quantity, 1000);
    EXPECT_FLOAT_EQ(records[1].price, 10.5f);
    EXPECT_FLOAT_EQ(records[1].rate, 0.003f);
    EXPECT_EQ(double{records[1].amount}, static_cast<double>(10536.5f));
    EXPECT_EQ(CString(GetRecordCode(records[1])), "600000");
    EXPECT_EQ(CString(GetRecordRemark(records[1])), "买");
    EXPECT_EQ(records[2].type, OP_SELL);
    EXPECT_EQ(records[2].date, Day(19991231));
    EXPECT_EQ(records[3].type, OP_DIVIDEND);
    EXPECT_EQ(records[3].date, Day(19760101));
    EXPECT_FLOAT_EQ(records[3].rate, 2.5f);
    EXPECT_EQ(records[4].type, OP_BONUS);
    EXPECT_FLOAT_EQ(records[4].rate, 3);
    EXPECT_EQ(records[5].type, OP_RIGHTS);
    EXPECT_FLOAT_EQ(records[5].rate, 2);
    EXPECT_FLOAT_EQ(records[5].price, 8);
    EXPECT_FLOAT_EQ(records[6].rate, 3);
    EXPECT_FLOAT_EQ(records[6].price, 4.5f);
    EXPECT_EQ(records[7].type, OP_WITHDRAW);
    EXPECT_EQ(CString(GetRecordCode(records[7])), "");
}

TEST_F(AccountTextTest, ConversionRunsOnceAndNeverReplacesAnAccount)
{
    // Without an old folder the setting is still set.
    ConvertOldAccounts(PortfolioFolder(), nullptr);
    EXPECT_EQ(CString(GetProfileText("GPGL", "TRANSLATEOLDFILE", "NO", "TVORK.ini")), "YES");

    std::string old("pw\0\0\0\0\0\0", 8);
    old += OldRecord(20010503, 2, "", 0, 0, 0, 5000, "");
    WriteFileBytes(Real("PRV/HHold.DAT"), old);
    WriteFileBytes(Real("PRV/HHkept.DAT"), old);
    AccountRecord newer = Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 1);
    newer.sequence = 1;
    WriteAccount("kept", {newer, newer}, "new");
    const std::string kept = ReadFileBytes(AccountReal("kept"));

    // Set: nothing happens.
    ConvertOldAccounts(PortfolioFolder(), nullptr);
    EXPECT_TRUE(ReadFileBytes(AccountReal("old")).empty());

    ASSERT_TRUE(WritePrivateProfileString("GPGL", "TRANSLATEOLDFILE", nullptr, "TVORK.ini"));
    std::vector<CString> failed;
    ConvertOldAccounts(PortfolioFolder(), &failed);
    EXPECT_TRUE(failed.empty());
    AccountFileHeader header;
    const auto records = ReadAccount("old", &header);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(CString(GetHeaderPassword(header)), "pw");
    EXPECT_EQ(header.version, 2);
    EXPECT_EQ(ReadFileBytes(AccountReal("kept")), kept);
    EXPECT_EQ(ReadFileBytes(Real("PRV/HHold.DAT")), old);
}

TEST_F(AccountTextTest, FailedConversionIsToldAndTriedAgain)
{
    std::string old("pw\0\0\0\0\0\0", 8);
    old += OldRecord(20010503, 2, "", 0, 0, 0, 5000, "");
    WriteFileBytes(Real("PRV/HHold.DAT"), old);
    std::vector<CString> failed;
    {
        WriteFailure failure(10);
        ConvertOldAccounts(PortfolioFolder(), &failed);
    }
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(CString(failed[0]), "old");
    EXPECT_TRUE(ReadFileBytes(AccountReal("old")).empty());
    EXPECT_EQ(CString(GetProfileText("GPGL", "TRANSLATEOLDFILE", "NO", "TVORK.ini")), "NO");
    failed.clear();
    ConvertOldAccounts(PortfolioFolder(), &failed);
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(ReadAccount("old").size(), 1u);
}

}  // namespace
