#include "portfolio/AccountText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/DateTime.h"
#include "portfolio/FeeRate.h"

namespace {

constexpr int kMaxFields = 20;

// The first 19 fields end at a tab; the rest of the line is the last one.
std::vector<CString> SplitFields(const CString& strLine)
{
    std::vector<CString> fields;
    int start = 0;
    while (static_cast<int>(fields.size()) < kMaxFields - 1) {
        const int tab = strLine.Find('\t', start);
        if (tab < 0) break;
        fields.push_back(strLine.Mid(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(strLine.Mid(start));
    return fields;
}

CString UpToBlank(const CString& s)
{
    const int blank = s.Find(' ');
    return blank >= 0 ? s.Left(blank) : s;
}

// "( remark )" without its first two and last two bytes.
CString RemarkOf(const CString& s)
{
    return s.GetLength() > 4 ? s.Mid(2, s.GetLength() - 4) : CString();
}

// The leading number of a text as the C library reads it; what is no finite
// number (or none a float holds) is 0.
double Number(const CString& s)
{
    const double d = std::atof(s);
    return std::isfinite(d) && std::fabs(d) < 3.0e38 ? d : 0;
}

// The bytes of a literal word, as this build encodes it.
template <size_t N>
constexpr int Bytes(const char (&)[N])
{
    return static_cast<int>(N - 1);
}

// The text after the first n bytes.
CString After(const CString& s, int n)
{
    return s.GetLength() > n ? s.Mid(n) : CString();
}

// A text as one field of a line: a control byte (a tab or line break kept in
// an older account file) becomes a blank, and so does a byte that is no whole
// GBK character (half a character cut from a name), which would take the tab
// after it as its second byte when the line is read.
CString AsField(const CString& s)
{
    std::string out = s.str();
    for (size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) out[i] = ' ';
            continue;
        }
        const auto t = i + 1 < out.size() ? static_cast<unsigned char>(out[i + 1]) : 0;
        if (IsGbkLeadByte(c) && t >= 0x40 && t != 0x7F && t != 0xFF)
            ++i;
        else
            out[i] = ' ';
    }
    return CString(out);
}

}  // namespace

CString FormatAccountLine(const AccountRecord& rec, const CString& strName)
{
    const CString date = FormatRecordDate(rec.date);
    const CString code = AsField(GetRecordCode(rec));
    const CString remark = AsField(GetRecordRemark(rec));
    const CString name = AsField(strName);
    const long seq = rec.sequence;
    CString line;
    switch (rec.type) {
    case OP_DEPOSIT: line.Format("%04ld\t%s  存款\t%.2f元\r\n", seq, date.GetString(), rec.amount); break;
    case OP_WITHDRAW: line.Format("%04ld\t%s  取款\t%.2f元\r\n", seq, date.GetString(), rec.amount); break;
    case OP_BUY:
    case OP_SELL:
        line.Format("%04ld\t%s  %s\t%s %s\t%ld股\t%.2f元\t%s%.2f元\t( %s )\r\n", seq, date.GetString(),
                    rec.type == OP_BUY ? "买入" : "卖出", code.GetString(), name.GetString(),
                    static_cast<long>(rec.quantity), rec.price, rec.type == OP_BUY ? "投入" : "收回", rec.amount,
                    remark.GetString());
        break;
    case OP_DIVIDEND:
    case OP_BONUS:
        line.Format("%04ld\t%s  %s\t%s %s\t%s%.2f\t( %s )\r\n", seq, date.GetString(),
                    rec.type == OP_DIVIDEND ? "分红" : "送股", code.GetString(), name.GetString(),
                    rec.type == OP_DIVIDEND ? "十派" : "十送", rec.rate, remark.GetString());
        break;
    case OP_RIGHTS:
        line.Format("%04ld\t%s  配股\t%s %s\t十配%.2f\t价格￥%.2f\t( %s )\r\n", seq, date.GetString(), code.GetString(),
                    name.GetString(), rec.rate, rec.price, remark.GetString());
        break;
    default: break;
    }
    return line;
}

BOOL ParseAccountLine(const CString& strLine, AccountRecord& rec)
{
    const std::vector<CString> f = SplitFields(strLine);
    auto field = [&f](size_t n) { return n >= 1 && n <= f.size() ? f[n - 1] : CString(); };
    const CString second = field(2);
    constexpr int nWord = Bytes("存款");
    const CString word = second.GetLength() >= nWord ? second.Right(nWord) : CString();
    int y = 0, m = 0, d = 0;
    if (std::sscanf(UpToBlank(second), "%d-%d-%d", &y, &m, &d) != 3) return FALSE;
    if (y < 100) y += y < 70 ? 2000 : 1900;

    static const char* const kWords[] = {"存款", "取款", "买入", "卖出", "分红", "送股", "配股"};
    int16_t type = 0;
    for (int i = 0; i < 7; ++i)
        if (word == kWords[i]) type = static_cast<int16_t>(i + 1);
    if (type == 0) return FALSE;

    AccountRecord out = MakeEmptyRecord();
    out.sequence = TruncToInt(Number(field(1)));
    out.date = static_cast<int32_t>(CTime(y, m, d, 0, 0, 0).GetTime());
    out.type = type;
    switch (type) {
    case OP_DEPOSIT:
    case OP_WITHDRAW: out.amount = Number(field(3)); break;
    case OP_BUY:
    case OP_SELL: {
        const CString code = UpToBlank(field(3));
        SetRecordCode(out, code);
        out.quantity = TruncToInt(Number(field(4)));
        out.price = static_cast<float>(Number(field(5)));
        out.amount = Number(After(field(6), Bytes("投入")));
        SetRecordRemark(out, RemarkOf(field(7)));
        GetFeeRate(GetRecordCode(out), &out.rate, &out.fee);
        break;
    }
    case OP_DIVIDEND:
    case OP_BONUS:
        SetRecordCode(out, UpToBlank(field(3)));
        out.rate = static_cast<float>(Number(After(field(4), Bytes("十派"))));
        SetRecordRemark(out, RemarkOf(field(5)));
        break;
    case OP_RIGHTS:
        SetRecordCode(out, UpToBlank(field(3)));
        out.rate = static_cast<float>(Number(After(field(4), Bytes("十配"))));
        out.price = static_cast<float>(Number(After(field(5), Bytes("价格￥"))));
        SetRecordRemark(out, RemarkOf(field(6)));
        break;
    default: break;
    }
    rec = out;
    return TRUE;
}

std::vector<AccountRecord> ParseAccountText(const std::string& text)
{
    std::vector<AccountRecord> records;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        AccountRecord rec;
        if (ParseAccountLine(CString(line), rec)) records.push_back(rec);
        start = end + 1;
    }
    return records;
}
