#include "portfolio/AccountText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <iterator>
#include <optional>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/DateTime.h"
#include "portfolio/FeeRate.h"
#include "portfolio/TradeMoney.h"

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

// A finite number a float holds too: what a field of the text may carry.
bool Plain(double d)
{
    return std::isfinite(d) && std::fabs(d) < 3.0e38;
}

// The leading number of a text as the C library reads it; what is no such
// number is 0.
double Number(const CString& s)
{
    const double d = std::atof(s);
    return Plain(d) ? d : 0;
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

// The remark of a record as a line writes it.
CString RemarkText(const AccountRecord& rec)
{
    return AsField(GetRecordRemark(rec));
}

// A remark as its "( remark )" field shows it. A " )" inside would read as
// the field's end, so a line cut just after it would read as a whole line
// of the plain format: there its parenthesis is written full width, and the
// remark as it is follows in an added field.
CString PlainRemark(const CString& strRemark)
{
    const std::string& s = strRemark.str();
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ')' && i > 0 && s[i - 1] == ' ')
            out += "）";
        else
            out += s[i];
    }
    return CString(out);
}

// The line of a record as far as the plain format goes, without its end.
CString PlainLine(const AccountRecord& rec, const CString& strName)
{
    const CString date = FormatRecordDate(rec.date);
    const CString code = AsField(GetRecordCode(rec));
    const CString remark = PlainRemark(RemarkText(rec));
    const CString name = AsField(strName);
    const long seq = rec.sequence;
    CString line;
    switch (rec.type) {
    case OP_DEPOSIT: line.Format("%04ld\t%s  存款\t%.2f元", seq, date.GetString(), rec.amount); break;
    case OP_WITHDRAW: line.Format("%04ld\t%s  取款\t%.2f元", seq, date.GetString(), rec.amount); break;
    case OP_BUY:
    case OP_SELL:
        line.Format("%04ld\t%s  %s\t%s %s\t%ld股\t%.2f元\t%s%.2f元\t( %s )", seq, date.GetString(),
                    rec.type == OP_BUY ? "买入" : "卖出", code.GetString(), name.GetString(),
                    static_cast<long>(rec.quantity), rec.price, rec.type == OP_BUY ? "投入" : "收回", rec.amount,
                    remark.GetString());
        break;
    case OP_DIVIDEND:
    case OP_BONUS:
        line.Format("%04ld\t%s  %s\t%s %s\t%s%.2f\t( %s )", seq, date.GetString(),
                    rec.type == OP_DIVIDEND ? "分红" : "送股", code.GetString(), name.GetString(),
                    rec.type == OP_DIVIDEND ? "十派" : "十送", rec.rate, remark.GetString());
        break;
    case OP_RIGHTS:
        line.Format("%04ld\t%s  配股\t%s %s\t十配%.2f\t价格￥%.2f\t( %s )", seq, date.GetString(), code.GetString(),
                    name.GetString(), rec.rate, rec.price, remark.GetString());
        break;
    default: break;
    }
    return line;
}

BOOL IsTrade(int16_t type)
{
    return type == OP_BUY || type == OP_SELL;
}

BOOL IsCash(int16_t type)
{
    return type == OP_DEPOSIT || type == OP_WITHDRAW;
}

// The record fields an added field can carry: a label, the number (the
// remark's text), a unit.
enum Extra { EXTRA_REMARK, EXTRA_TIME, EXTRA_PRICE, EXTRA_RATE, EXTRA_AMOUNT, EXTRA_QUANTITY, EXTRA_FEE, EXTRA_COUNT };

constexpr char kRemarkLabel[] = "备注";

struct ExtraLabel
{
    const char* pszLabel;
    const char* pszUnit;
};

// A trade's rate is its tax rate as a fraction, any other type's the amount
// per ten shares.
ExtraLabel LabelOf(int nExtra, int16_t type)
{
    switch (nExtra) {
    case EXTRA_REMARK: return {kRemarkLabel, ""};
    case EXTRA_TIME: return {"时刻", ""};
    case EXTRA_PRICE: return {"价格", "元"};
    case EXTRA_RATE: return IsTrade(type) ? ExtraLabel{"税率", ""} : ExtraLabel{"每十股", ""};
    case EXTRA_AMOUNT: return {"金额", "元"};
    case EXTRA_QUANTITY: return {"数量", "股"};
    default: return {"手续费", "元"};
    }
}

// Written on every line of the type, whatever their value: a trade's tax rate
// and handling fee (an import would otherwise take today's settings) and the
// shares a rights issue took (otherwise the whole entitlement).
BOOL IsRequiredExtra(int nExtra, int16_t type)
{
    if (IsTrade(type)) return nExtra == EXTRA_RATE || nExtra == EXTRA_FEE;
    return type == OP_RIGHTS && nExtra == EXTRA_QUANTITY;
}

// The shortest text that reads back as the same value.
template <class T>
CString ExactText(T value)
{
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return written.ec == std::errc() ? CString(std::string(text, written.ptr)) : CString("0");
}

// The value of one record field as an added field writes it; empty when the
// field holds what no text reads back (not a number, out of range): such a
// value is left to the plain field.
CString ExtraValueText(const AccountRecord& rec, int nExtra)
{
    switch (nExtra) {
    case EXTRA_REMARK: return RemarkText(rec);
    case EXTRA_TIME: return ExactText(rec.date);
    case EXTRA_QUANTITY: return ExactText(rec.quantity);
    case EXTRA_AMOUNT: return Plain(rec.amount) ? ExactText(rec.amount) : CString();
    default: {
        const float f = nExtra == EXTRA_PRICE ? rec.price : nExtra == EXTRA_RATE ? rec.rate : rec.fee;
        return Plain(f) ? ExactText(f) : CString();
    }
    }
}

// Whether two records hold the same value in the field (a value compares
// equal to itself, NaN included, so an unwritable one is never asked for).
bool SameField(const AccountRecord& a, const AccountRecord& b, int nExtra)
{
    auto same = [](auto x, auto y) { return x == y || (x != x && y != y); };
    switch (nExtra) {
    case EXTRA_REMARK: return RemarkText(a) == RemarkText(b);
    case EXTRA_TIME: return a.date == b.date;
    case EXTRA_PRICE: return same(a.price, b.price);
    case EXTRA_RATE: return same(a.rate, b.rate);
    case EXTRA_AMOUNT: return same(a.amount, b.amount);
    case EXTRA_QUANTITY: return a.quantity == b.quantity;
    default: return same(a.fee, b.fee);
    }
}

CString ExtraField(int nExtra, int16_t type, const CString& strValue)
{
    const ExtraLabel label = LabelOf(nExtra, type);
    return CString("\t") + label.pszLabel + strValue + label.pszUnit;
}

// The whole text after the label and before the unit as one number of T,
// finite and within what the field holds.
template <class T>
std::optional<T> ReadExact(const CString& strNumber)
{
    const char* first = strNumber.GetString();
    const char* last = first + strNumber.GetLength();
    T value{};
    const auto read = std::from_chars(first, last, value);
    if (first == last || read.ec != std::errc() || read.ptr != last) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        if (!Plain(value)) return std::nullopt;
    }
    return value;
}

// Reads one added field into the record; FALSE when it is none of the type's
// or its number is damaged.
BOOL ReadExtraField(const CString& strField, int16_t type, AccountRecord& rec, int& nExtra)
{
    for (nExtra = 0; nExtra < EXTRA_COUNT; ++nExtra) {
        const ExtraLabel label = LabelOf(nExtra, type);
        const int nLabel = static_cast<int>(std::strlen(label.pszLabel));
        const int nUnit = static_cast<int>(std::strlen(label.pszUnit));
        if (strField.GetLength() < nLabel + nUnit || strField.Left(nLabel) != label.pszLabel) continue;
        if (strField.Right(nUnit) != label.pszUnit) return FALSE;
        const CString number = strField.Mid(nLabel, strField.GetLength() - nLabel - nUnit);
        // Each number goes into the packed record by value: a reference to
        // one of its fields may be misaligned.
        switch (nExtra) {
        case EXTRA_REMARK: SetRecordRemark(rec, number); return TRUE;
        case EXTRA_TIME: {
            const auto v = ReadExact<int32_t>(number);
            if (v) rec.date = *v;
            return v.has_value();
        }
        case EXTRA_QUANTITY: {
            const auto v = ReadExact<int32_t>(number);
            if (v) rec.quantity = *v;
            return v.has_value();
        }
        case EXTRA_AMOUNT: {
            const auto v = ReadExact<double>(number);
            if (v) rec.amount = *v;
            return v.has_value();
        }
        default: {
            const auto v = ReadExact<float>(number);
            if (!v) return FALSE;
            if (nExtra == EXTRA_PRICE) rec.price = *v;
            else if (nExtra == EXTRA_RATE) rec.rate = *v;
            else rec.fee = *v;
            return TRUE;
        }
        }
    }
    return FALSE;
}

// The last field of every line 输出 writes. A line cut short lacks it, so a
// line that carries added fields is whole only when it ends in it.
constexpr const char* kLineEnd = "完";

// The field of the plain format that holds a line's last figure: a deposit's
// amount, a trade's amount, a dividend's or bonus's rate, a rights issue's
// price. Its remark field, when the line has one, follows it.
int FigureField(int16_t type)
{
    switch (type) {
    case OP_DEPOSIT:
    case OP_WITHDRAW: return 3;
    case OP_BUY:
    case OP_SELL: return 6;
    case OP_DIVIDEND:
    case OP_BONUS: return 4;
    case OP_RIGHTS: return 5;
    default: return 0;
    }
}

// Whether a figure field ending a line was written whole: an amount ends in
// its unit; a rate or price of the other types has none and ends in its two
// decimals, which a cut leaves fewer of.
BOOL IsWholeFigure(const CString& strField, int16_t type)
{
    if (IsCash(type) || IsTrade(type)) {
        constexpr int nUnit = Bytes("元");
        return strField.GetLength() >= nUnit && strField.Right(nUnit) == "元";
    }
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const int n = strField.GetLength();
    return n >= 4 && digit(strField[n - 4]) && strField[n - 3] == '.' && digit(strField[n - 2]) &&
           digit(strField[n - 1]);
}

// "( remark )", the remark field of the other types; the plain line of a
// deposit or withdrawal has none, so theirs follows its fields.
BOOL IsRemarkField(const CString& strField)
{
    return strField.GetLength() >= 4 && strField.Left(2) == "( " && strField.Right(2) == " )";
}

BOOL IsBlankLine(const std::string& line)
{
    return line.find_first_not_of(" \t") == std::string::npos;
}

// The record of one line; bEnded tells whether the line ended in the field
// that closes every line 输出 writes.
BOOL ReadLine(const CString& strLine, AccountRecord& rec, BOOL& bEnded)
{
    bEnded = FALSE;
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

    // The plain fields up to the last figure, which is whole when the line
    // ends there; a line cut before it or inside it would book what it lost
    // as nothing. After it the remark field, closed, and then the added
    // fields, which a line carries only with an end a cut cannot leave.
    const int nFigure = FigureField(type);
    int nFields = static_cast<int>(f.size());
    bEnded = nFields > nFigure && f.back() == kLineEnd;
    if (bEnded) --nFields;
    if (nFields < nFigure || (nFields == nFigure && !IsWholeFigure(field(nFigure), type))) return FALSE;

    AccountRecord out = MakeEmptyRecord();
    out.sequence = TruncToInt(Number(field(1)));
    // A day the record's time cannot hold is no date; the first one it can
    // holds from its earliest time on.
    const CTime midnight(y, m, d, 0, 0, 0);
    const long long tMidnight = midnight.GetTime();
    if (tMidnight > INT32_MAX || tMidnight + 86399 < INT32_MIN) return FALSE;
    out.date = static_cast<int32_t>(std::max<long long>(tMidnight, INT32_MIN));
    out.type = type;
    switch (type) {
    case OP_DEPOSIT:
    case OP_WITHDRAW: out.amount = Number(field(3)); break;
    case OP_BUY:
    case OP_SELL:
        SetRecordCode(out, UpToBlank(field(3)));
        out.quantity = TruncToInt(Number(field(4)));
        out.price = static_cast<float>(Number(field(5)));
        out.amount = Number(After(field(6), Bytes("投入")));
        break;
    case OP_DIVIDEND:
    case OP_BONUS:
        SetRecordCode(out, UpToBlank(field(3)));
        out.rate = static_cast<float>(Number(After(field(4), Bytes("十派"))));
        break;
    case OP_RIGHTS:
        SetRecordCode(out, UpToBlank(field(3)));
        out.rate = static_cast<float>(Number(After(field(4), Bytes("十配"))));
        out.price = static_cast<float>(Number(After(field(5), Bytes("价格￥"))));
        break;
    default: break;
    }
    // The field after the figure is the remark of every type but a deposit
    // or withdrawal, whose plain line has none: theirs is there when written.
    int nNext = nFigure;
    CString plainRemark;
    if (nFields > nFigure && (!IsCash(type) || IsRemarkField(f[nFigure]))) {
        if (!IsRemarkField(f[nFigure])) return FALSE;
        plainRemark = RemarkOf(f[nFigure]);
        SetRecordRemark(out, plainRemark);
        ++nNext;
    }

    // The added fields, each at most once; one that cannot be read makes the
    // line damaged rather than booked with a figure guessed. The remark as
    // it is must be the one its plain field shows.
    bool seen[EXTRA_COUNT] = {};
    int nLast = -1;
    for (int i = nNext; i < nFields; ++i) {
        if (!ReadExtraField(f[i], type, out, nLast) || seen[nLast]) return FALSE;
        seen[nLast] = true;
        if (nLast == EXTRA_REMARK && PlainRemark(After(f[i], Bytes(kRemarkLabel))) != plainRemark) return FALSE;
    }
    const bool bExtras = nLast >= 0;
    if (bEnded || bExtras) {
        for (int nExtra = 0; nExtra < EXTRA_COUNT; ++nExtra)
            if (IsRequiredExtra(nExtra, type) && !seen[nExtra]) return FALSE;
    }
    // Before 完, a trade's and a rights issue's lines ended in the fields
    // they always carry, the last with its unit: as whole as a closed line.
    if (bExtras && !bEnded && (!IsRequiredExtra(nLast, type) || *LabelOf(nLast, type).pszUnit == '\0'))
        return FALSE;
    // The time is the day's own.
    if (seen[EXTRA_TIME]) {
        const CTime at(static_cast<time_t>(out.date));
        if (at.GetYear() != midnight.GetYear() || at.GetMonth() != midnight.GetMonth() ||
            at.GetDay() != midnight.GetDay())
            return FALSE;
    }
    // A plain trade line takes the settings in force; a rights issue of a
    // given number of shares costs them at its price, as the dialog books it.
    if (IsTrade(type) && !bExtras) GetFeeRate(GetRecordCode(out), &out.rate, &out.fee);
    if (type == OP_RIGHTS && seen[EXTRA_QUANTITY] && !seen[EXTRA_AMOUNT])
        out.amount = TradePrincipal(out.quantity, out.price);
    rec = out;
    return TRUE;
}

}  // namespace

CString FormatAccountLine(const AccountRecord& rec, const CString& strName)
{
    CString line = PlainLine(rec, strName);
    if (line.IsEmpty()) return line;
    const CString remark = RemarkText(rec);
    if (IsCash(rec.type) && !remark.IsEmpty()) line += "\t( " + PlainRemark(remark) + " )";
    // Last the fields every line of the type carries, then the line's end;
    // before them those the import would not give back otherwise (a remark
    // its field shows otherwise, a time that is not the day's start, a price,
    // rate or amount the two decimals round, an amount other than the one the
    // line's figures work out, ...).
    // Each added field can change what another reads back as (an exact price
    // changes the cost a rights issue works out), so they are added until
    // the line reads back as the record.
    CString required;
    for (int nExtra = 0; nExtra < EXTRA_COUNT; ++nExtra) {
        if (!IsRequiredExtra(nExtra, rec.type)) continue;
        const CString value = ExtraValueText(rec, nExtra);
        required += ExtraField(nExtra, rec.type, value.IsEmpty() ? CString("0") : value);
    }
    required += CString("\t") + kLineEnd;
    bool written[EXTRA_COUNT] = {};
    CString exact;
    for (;;) {
        exact.Empty();
        for (int nExtra = 0; nExtra < EXTRA_COUNT; ++nExtra)
            if (written[nExtra]) exact += ExtraField(nExtra, rec.type, ExtraValueText(rec, nExtra));
        AccountRecord probe;
        BOOL bEnded = FALSE;
        if (!ReadLine(line + exact + required, probe, bEnded)) break;
        bool bAdded = false;
        for (int nExtra = 0; nExtra < EXTRA_COUNT; ++nExtra) {
            if (written[nExtra] || IsRequiredExtra(nExtra, rec.type) || SameField(probe, rec, nExtra)) continue;
            if (ExtraValueText(rec, nExtra).IsEmpty()) continue;
            written[nExtra] = bAdded = true;
        }
        if (!bAdded) break;
    }
    return line + exact + required + "\r\n";
}

BOOL ParseAccountLine(const CString& strLine, AccountRecord& rec)
{
    BOOL bEnded = FALSE;
    return ReadLine(strLine, rec, bEnded);
}

std::vector<AccountRecord> ParseAccountText(const std::string& text, AccountTextDamage* pDamage)
{
    std::vector<AccountRecord> records;
    AccountTextDamage damage;
    bool bExported = false;  // a line so far ended as 输出 ends its lines
    size_t start = 0;
    for (int nLine = 1; start < text.size(); ++nLine) {
        size_t end = text.find('\n', start);
        // A file cut short (a partial copy, a full disk) ends inside its last
        // line; a line end, or its first byte, was written after a whole line.
        const bool bCut = end == std::string::npos && text.back() != '\r';
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        AccountRecord rec;
        BOOL bEnded = FALSE;
        BOOL bTaken = ReadLine(CString(line), rec, bEnded);
        // Cut at a field's end, an exported line can leave a whole line of
        // the plain format; in a file of exported lines it is a cut one.
        if (bTaken && bCut && bExported && !bEnded) bTaken = FALSE;
        if (bTaken) {
            records.push_back(rec);
            bExported = bExported || bEnded;
        } else if (!IsBlankLine(line)) {
            if (damage.nLines++ == 0) damage.nFirstLine = nLine;
        }
        start = end + 1;
    }
    if (pDamage) *pDamage = damage;
    return records;
}
