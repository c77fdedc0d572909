#include "formula/FormulaCheck.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "formula/FormulaHost.h"
#include "formula/FormulaProgram.h"
#include "formula/FormulaText.h"
#include "formula/IndicatorDef.h"

namespace {

// Bytes of the character at pos (a GBK double-byte character counts whole).
int CharBytes(const std::string& s, size_t pos)
{
    formula::TextView t{s.data(), static_cast<int>(s.size())};
    return formula::NextChar(t, static_cast<int>(pos)) - static_cast<int>(pos);
}

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// A name the line may read: a parameter, a line of the indicator or this
// line itself, or another indicator's line of the formula list.
bool IsKnownName(const CIndicatorDef& def, const CString& strIndicator, const CString& strLineName,
                 const std::string& name)
{
    const CString strName(name.c_str());
    if (def.FindParam(strName) || def.FindLine(strName) || strName == strLineName)
        return true;
    const size_t nHash = name.find('#');
    if (nHash == std::string::npos || nHash == 0)
        return false;
    const CString strOther(name.substr(0, nHash).c_str());
    // The indicator under evaluation is never evaluated again from inside.
    if (strOther == strIndicator)
        return false;
    const CIndicatorDef* pOther = GetFormulaHost().FindFormula(strOther);
    return pOther && pOther->FindLine(CString(name.substr(nHash + 1).c_str()));
}

}  // namespace

CString CutToBytes(const CString& strText, int nMaxBytes)
{
    const std::string& s = strText.str();
    if (static_cast<int>(s.size()) <= nMaxBytes)
        return strText;
    size_t n = 0;
    while (n < s.size()) {
        const size_t next = n + static_cast<size_t>(CharBytes(s, n));
        if (next > static_cast<size_t>(nMaxBytes))
            break;
        n = next;
    }
    return CString(s.substr(0, n).c_str());
}

namespace {

// The text as the evaluator reads it (line breaks left out, and KDJ's ",M"
// the runner takes out), with each byte's offset in the text as written and
// the text's length after the last.
void EvaluatedText(const std::string& written, bool bKdj, std::string& bare, std::vector<int>& where)
{
    // The runner takes KDJ's weight out of the text as written, then reads
    // it without its line breaks.
    std::string text = written;
    std::vector<int> at(written.size());
    for (size_t i = 0; i < at.size(); i++) at[i] = static_cast<int>(i);
    if (bKdj && text.find("SMA") != std::string::npos)
        for (size_t i = 0; i + 1 < text.size();) {
            if (text[i] == ',' && text[i + 1] == 'M' && (i + 2 == text.size() || formula::IsFactorEnd(text[i + 2]))) {
                text.erase(i, 2);
                at.erase(at.begin() + static_cast<std::ptrdiff_t>(i), at.begin() + static_cast<std::ptrdiff_t>(i + 2));
            } else {
                i++;
            }
        }
    bare.clear();
    where.clear();
    for (size_t i = 0; i < text.size(); i++)
        if (!IsLineBreak(text[i])) {
            bare.push_back(text[i]);
            where.push_back(at[i]);
        }
    where.push_back(static_cast<int>(written.size()));
}

}  // namespace

BOOL RenameIndicatorReads(const CString& strOwner, const CString& strExpr, const CString& strOld,
                          const CString& strNew, CString& strOut)
{
    strOut = strExpr;
    const std::string prefix = strOld.str() + "#";
    if (strOld.IsEmpty() || strExpr.str().find(prefix) == std::string::npos) return FALSE;
    std::string bare;
    std::vector<int> where;
    EvaluatedText(strExpr.str(), strOwner == "KDJ", bare, where);
    auto pProgram = CFormulaProgram::Compile(bare.data(), static_cast<int>(bare.size()), true);
    // Only the names the evaluator reads: the same letters inside another
    // name or a number are not a read of the indicator.
    std::vector<int> at;
    for (const auto& [name, nAt] : pProgram->NamesRead())
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
            at.push_back(where[static_cast<size_t>(nAt)]);
    if (at.empty()) return FALSE;
    std::string out = strExpr.str();
    // From the end, so the offsets before stay good.
    std::sort(at.begin(), at.end());
    for (auto it = at.rbegin(); it != at.rend(); ++it)
        out.replace(static_cast<size_t>(*it), static_cast<size_t>(strOld.GetLength()), strNew.str());
    strOut = CString(out.c_str());
    return TRUE;
}

int CheckIndicatorLine(const CIndicatorDef& def, const CString& strIndicator, const CString& strLineName,
                       const CString& strExpr, FormulaTextFault& fault)
{
    fault = FormulaTextFault();
    // The text as the runner evaluates it; each byte remembers where it
    // stands in what was written.
    const std::string& written = strExpr.str();
    std::string bare;
    std::vector<int> where;
    EvaluatedText(written, strIndicator == "KDJ", bare, where);
    if (strExpr.GetLength() > kIndicatorExprBytes) {
        // The field's limit, line breaks included: what does not fit is the
        // place of the fault.
        fault.nCode = FORMULA_ERR_LENGTH;
        fault.nOffset = CutToBytes(strExpr, kIndicatorExprBytes).GetLength();
        fault.nLength = strExpr.GetLength() - fault.nOffset;
        return fault.nCode;
    }

    auto pProgram = CFormulaProgram::Compile(bare.data(), static_cast<int>(bare.size()), true);
    int nPos = -1;
    fault.nCode = pProgram->FirstError(nPos);
    for (const auto& [name, nAt] : pProgram->NamesRead()) {
        if (fault.nCode && nAt >= nPos)
            break;
        if (IsKnownName(def, strIndicator, strLineName, name)) continue;
        fault.nCode = FORMULA_ERR_NAME;
        fault.strName = CString(name.c_str());
        fault.nOffset = where[static_cast<size_t>(nAt)];
        fault.nLength = where[static_cast<size_t>(nAt) + name.size() - 1] + 1 - fault.nOffset;
        return fault.nCode;
    }
    if (fault.nCode == FORMULA_ERR_LENGTH) {
        // Too long as evaluated (line breaks left out): what runs past the
        // limit is the place, as for the field's limit above; an empty text
        // has none.
        if (static_cast<int>(bare.size()) > kMaxFormulaText) {
            const size_t nKept = static_cast<size_t>(CutToBytes(CString(bare.c_str()), kMaxFormulaText).GetLength());
            fault.nOffset = where[nKept];
            fault.nLength = static_cast<int>(written.size()) - fault.nOffset;
        }
        return fault.nCode;
    }
    if (fault.nCode) {
        const size_t at = std::min(static_cast<size_t>(std::max(nPos, 0)), bare.size());
        fault.nOffset = where[at];
        fault.nLength = at < bare.size() ? CharBytes(written, static_cast<size_t>(fault.nOffset)) : 0;
    }
    return fault.nCode;
}

CString DescribeFormulaFault(const CString& strExpr, const FormulaTextFault& fault)
{
    const std::string& s = strExpr.str();
    std::string bare;
    for (char c : s)
        if (!IsLineBreak(c)) bare.push_back(c);
    if (fault.nCode == FORMULA_ERR_LENGTH) {
        if (bare.find_first_not_of(' ') == std::string::npos)
            return "表达式为空。";
        // Two limits: the text as kept in the formula file, and the text as
        // evaluated; the one passed is told.
        CString text;
        if (static_cast<int>(s.size()) > kIndicatorExprBytes)
            text.Format("表达式太长:连同换行最多%d个字符(一个汉字或一个换行占两个)。", kIndicatorExprBytes);
        else
            text.Format("表达式太长:去掉换行最多%d个字符(一个汉字占两个)。", kMaxFormulaText);
        return text;
    }
    CString strWhat;
    switch (fault.nCode) {
    case FORMULA_ERR_PAREN: strWhat = "括号不配对"; break;
    case FORMULA_ERR_OPERATORS: strWhat = "运算符连用,或运算符前缺少运算对象"; break;
    case FORMULA_ERR_OPERANDS:
    case FORMULA_ERR_SUMOPERANDS: strWhat = "两个运算对象之间缺少运算符"; break;
    case FORMULA_ERR_OPERAND: strWhat = "缺少运算对象,或数字写法有误"; break;
    case FORMULA_ERR_NAME:
        if (fault.strName.IsEmpty())
            strWhat = "函数名后缺少“(”";
        else
            strWhat.Format("“%s”不是本指标的参数或表达式,也不是其他指标的表达式", fault.strName.GetString());
        break;
    case FORMULA_ERR_LOGIC: strWhat = "比较或逻辑运算符有误"; break;
    case FORMULA_ERR_CLOSE: strWhat = "缺少“)”"; break;
    case FORMULA_ERR_ARGCOUNT: strWhat = "函数的参数个数不对"; break;
    case FORMULA_ERR_SERIES: strWhat = "此处只能用单个数值"; break;
    default: strWhat.Format("无法计算(错误%d)", fault.nCode); break;
    }
    // The place as the user counts it: characters, line breaks left out.
    int nChar = 1;
    const size_t nOffset = std::min(static_cast<size_t>(std::max(fault.nOffset, 0)), s.size());
    for (size_t i = 0; i < nOffset; i += static_cast<size_t>(CharBytes(s, i)))
        if (!IsLineBreak(s[i])) nChar++;
    std::string excerpt;
    for (size_t i = nOffset; i < s.size() && excerpt.size() < 12;) {
        const size_t n = static_cast<size_t>(CharBytes(s, i));
        if (!IsLineBreak(s[i])) excerpt.append(s, i, n);
        i += n;
    }
    CString text;
    if (excerpt.empty())
        text.Format("表达式末尾:%s。", strWhat.GetString());
    else
        text.Format("表达式第%d个字符“%s”处:%s。", nChar, excerpt.c_str(), strWhat.GetString());
    return text;
}

namespace {

// Bars of the check's own: a walk with real highs, lows and volumes, more
// than the common window lengths ask for.
const std::vector<FormulaBar>& CheckBars()
{
    static const std::vector<FormulaBar> bars = [] {
        constexpr int kBars = 320;
        std::vector<FormulaBar> v(kBars);
        float fClose = 10.0f;
        for (int i = 0; i < kBars; i++) {
            FormulaBar& b = v[static_cast<size_t>(i)];
            b.date = 20200101 + i;
            b.preClose = fClose;
            fClose *= 1.0f + 0.03f * std::sin(static_cast<float>(i) * 0.7f);
            b.open = (b.preClose + fClose) / 2;
            b.close = fClose;
            b.high = std::max(b.open, fClose) * 1.01f;
            b.low = std::min(b.open, fClose) * 0.99f;
            b.volume = 1000.0f + static_cast<float>((i * 37) % 500);
            b.amount = b.volume * fClose;
        }
        return v;
    }();
    return bars;
}

// Codes a line meets whatever the bars are.
bool FailsOnAnyBars(int nCode)
{
    return nCode == FORMULA_ERR_DIVIDE || nCode == FORMULA_ERR_WINDOW || nCode == FORMULA_ERR_SINGLE ||
           nCode == FORMULA_ERR_SERIES;
}

}  // namespace

int CheckLineDraws(const CIndicatorDef& def, const CString& strIndicator, int nRow, const CString& strLineName,
                   const CString& strExpr)
{
    CIndicatorDef copy;
    copy.CopyFrom(def);
    copy.m_strName = strIndicator;
    if (nRow >= 0 && static_cast<size_t>(nRow) < copy.m_lines.size())
        copy.m_lines.resize(static_cast<size_t>(nRow));
    CIndicatorLine& line = copy.AddLine(strLineName, strExpr);
    const std::vector<FormulaBar>& bars = CheckBars();
    const int nBars = static_cast<int>(bars.size());
    copy.m_pBars = bars.data();
    copy.m_nBarCount = nBars;
    copy.m_nFirst = 0;
    copy.m_nEnd = nBars;
    std::vector<float> values(bars.size());
    int nCode = 0;
    // Parameters have a value per period; without any, one period tells all.
    const int nPeriods = copy.m_params.empty() ? 1 : kPeriodCount;
    for (int nPeriod = 1; nPeriod <= nPeriods; nPeriod++) {
        copy.m_nPeriod = nPeriod;
        copy.SetBarCount(nBars);
        copy.ResetResults();
        copy.RunIndicator(0, nBars - 1);
        if (line.m_bValid)
            return 0;
        // The run keeps no code: the text is evaluated again as it ran.
        CString strText = line.m_strExpr;
        strText.Remove('\r');
        strText.Remove('\n');
        std::fill(values.begin(), values.end(), 0.0f);
        int nFirst = 0, nLast = nBars - 1, nMode = FORMULA_SERIES_ALLOWED;
        const int nErr = copy.EvalExpression(strText, values.data(), nBars, nFirst, nLast, nMode);
        if (!FailsOnAnyBars(nErr))
            return 0;
        nCode = nErr;
    }
    return nCode;
}

CString DescribeNeverDrawn(int nCode)
{
    CString strWhat;
    switch (nCode) {
    case FORMULA_ERR_DIVIDE: strWhat = "除数、MOD的除数或SQRT的参数是0(绝对值小于0.000001)"; break;
    case FORMULA_ERR_WINDOW: strWhat = "函数的周期数N不是整数,或小于它的最小值"; break;
    case FORMULA_ERR_SINGLE: strWhat = "函数要计算的数据X只是一个数值,不是逐日的序列"; break;
    default: strWhat = "此处只能用单个数值"; break;
    }
    CString text;
    text.Format("表达式中%s,这条线在任何周期、任何股票上都算不出来,不会画出。请修改表达式。", strWhat.GetString());
    return text;
}
