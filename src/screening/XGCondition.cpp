/*
 * Decides whether the bars bound to a condition satisfy it, and turns conditions into fixed-size
 * records and back. The caller sets m_pBars and m_nBarCount; Evaluate then finds its reference bar
 * with FindBarIndex and, in the windowed conditions, walks back m_nDays bars from there. Formula
 * conditions run a private indicator through RunFormula and read its lines, mostly by way of
 * WindowLine. Calculator conditions attach the bars with BindCalc, run the calculator and read its
 * arrays, while the data-field condition reads the bars themselves. Indicators and calculators are
 * locals, so their arrays end with the Evaluate call.
 */
#include "screening/XGCondition.h"

#include <cstdlib>
#include <cstring>

#include "formula/DplxCalc.h"
#include "formula/FormulaHost.h"
#include "formula/IndicatorDef.h"
#include "formula/PellanLineCalc.h"
#include "formula/TwrCalc.h"
#include "formula/VolPriceFlowCalc.h"

static_assert(sizeof(BarRecord) == sizeof(FormulaBar), "bars are handed to the formula code as they are");

namespace {

// Reinterprets the array in place without a copy, so the two structs must agree field by field;
// the size check above would not notice two fields swapped.
const FormulaBar* AsFormulaBars(const BarRecord* p)
{
    return reinterpret_cast<const FormulaBar*>(p);
}

// Copies byte by byte because a field in the record need not be aligned for its type, then moves p
// past it. The bytes are taken in the machine's own order, and the caller must have checked that
// enough of them remain.
template <class T>
T ReadLe(const char*& p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

// Counterpart of ReadLe: T fixes how many bytes go out, so callers name the type instead of
// leaving it to the argument.
template <class T>
void WriteLe(std::string& out, T v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// A bound text as a number; empty or not a number reads as 0.
double TextNumber(const CString& str)
{
    return std::strtod(str.GetString(), nullptr);
}

// The condition's private copy of an indicator, run over the bound bars.
std::unique_ptr<CIndicatorDef> RunFormula(const CXGCondition& c, const CString& strName)
{
    const CIndicatorDef* pFound = GetFormulaHost().FindFormula(strName);
    if (pFound == nullptr || c.m_pBars == nullptr || c.m_nBarCount <= 0) return nullptr;
    // The formula found is shared, so the bars and results go into a copy of it. The copy only
    // borrows the bars, which must stay bound as long as it is in use.
    auto def = std::make_unique<CIndicatorDef>();
    def->CopyFrom(*pFound);
    def->m_pBars = AsFormulaBars(c.m_pBars);
    def->m_nBarCount = c.m_nBarCount;
    def->m_nFirst = 0;
    def->m_nEnd = c.m_nBarCount;
    def->m_nFullCode = 0;
    def->SetBarCount(c.m_nBarCount);
    // The run takes the index of the last bar, whereas m_nEnd above holds the count.
    def->RunIndicator(0, c.m_nBarCount - 1);
    return def;
}

// The line when it exists, is valid and starts early enough for the window.
const float* WindowLine(const CIndicatorDef& def, const CString& strLine, int nFirstNeeded)
{
    // The returned pointer belongs to def, so callers keep def alive while they read. They ask for
    // i - N because their loops compare bar t with t - 1, and the lowest t is i - N + 1.
    const CIndicatorLine* pLine = def.FindLine(strLine);
    if (pLine == nullptr || !pLine->m_bValid || !pLine->m_pValues || pLine->m_nLineFirst > nFirstNeeded)
        return nullptr;
    return pLine->m_pValues.get();
}

// Window conditions are false when the window reaches before the third bar.
bool WindowFits(int i, int N)
{
    // With N = 3 the reference bar must be at least 5: the loops then read bars 5 down to 2. A
    // missing bar array with a count of 0 gives i = -1 and fails here too.
    return i - N >= 2;
}

// Prepares a calculator over all bound bars. The end is left to the caller, as the SAR and TWR
// conditions pass the last index and the Pellan ones the count. Callers test the arrays they need
// after this, before running the calculation.
template <class Calc>
void BindCalc(Calc& calc, const CXGCondition& c, int nEnd)
{
    calc.m_nPeriod = c.m_nDataPeriod;
    calc.m_pBars = AsFormulaBars(c.m_pBars);
    calc.m_nCapacity = c.m_nBarCount;
    calc.m_nFirst = 0;
    calc.m_nEnd = nEnd;
    calc.Alloc();
}

// The first point of the soaring score: the double-smoothed flow rose by more
// than 5.5 %.
int FlowPoint(const CVolPriceFlowCalc& flow, int b)
{
    const float* f = flow.m_pFlowEma2.get();
    const float d = f[b] - f[b - 1];
    // From 100 to 106 is 6 % and scores 1, from 100 to 105 scores 0. A previous value of zero is
    // kept out of the division, and a negative one makes the ratio negative, so neither scores.
    return (d > 0 && f[b - 1] != 0 && d / f[b - 1] * 100 > 5.5f) ? 1 : 0;
}

}  // namespace

// Takes one fixed-size text field. The last byte is forced to zero, so a field filled to the brim
// still ends inside buf; p moves by the full field size whatever the text's length.
void ReadCondText(const char*& p, CString& str)
{
    char buf[kCondTextSize];
    std::memcpy(buf, p, kCondTextSize);
    buf[kCondTextSize - 1] = '\0';
    str = CString(buf);
    p += kCondTextSize;
}

// Cuts the text to kCondTextSize - 1 bytes and pads with zeros, so the field has the same size for
// a short, long or empty text and ends in a zero.
void WriteCondText(std::string& out, const CString& str)
{
    char buf[kCondTextSize] = {};
    std::memcpy(buf, str.GetString(), std::min<size_t>(str.GetLength(), kCondTextSize - 1));
    out.append(buf, kCondTextSize);
}

// -- base

CXGCondition::~CXGCondition() = default;

// A condition class without an Evaluate of its own passes no stock.
BOOL CXGCondition::Evaluate() const
{
    return FALSE;
}

CString CXGCondition::Describe() const
{
    return CString();
}

BOOL CXGCondition::Load(const char* pData, size_t nSize, size_t& nUsed)
{
    nUsed = 0;
    // The 10 bytes are period 2, kind 2, date 4 and days 2. The type that Save writes first is not
    // among them, so pData must point behind it.
    const size_t nNeed = 10 + FieldsSize();
    if (pData == nullptr || nSize < nNeed) return FALSE;
    const char* p = pData;
    m_nDataPeriod = ReadLe<int16_t>(p);
    m_nKind = ReadLe<int16_t>(p);
    m_nBaseDate = ReadLe<int32_t>(p);
    m_nDays = ReadLe<int16_t>(p);
    LoadFields(p);
    // FieldsSize must equal what LoadFields consumes: it guards the read above and tells the
    // caller where the next record starts.
    nUsed = nNeed;
    return TRUE;
}

void CXGCondition::Save(std::string& out) const
{
    // Each width written here is fixed by the read in Load; changing one side alone shifts all
    // fields after it.
    WriteLe<int16_t>(out, static_cast<int16_t>(m_nType));
    WriteLe<int16_t>(out, static_cast<int16_t>(m_nDataPeriod));
    WriteLe<int16_t>(out, m_nKind);
    WriteLe<int32_t>(out, m_nBaseDate);
    WriteLe<int16_t>(out, m_nDays);
    SaveFields(out);
}

// Finds the bar a condition is judged on: the newest one dated on or before the base date, so a
// Sunday lands on Friday's bar. The sign of the date is ignored. Date 0, or a date before the
// first bar, gives the last bar; without bars the result is -1.
short CXGCondition::FindBarIndex() const
{
    const int d = m_nBaseDate < 0 ? -m_nBaseDate : m_nBaseDate;
    const short nLast = static_cast<short>(m_nBarCount - 1);
    if (d == 0 || m_pBars == nullptr) return nLast;
    for (int t = nLast; t >= 0; --t)
        if (m_pBars[t].m_nDate <= d) return static_cast<short>(t);
    return nLast;
}

CString CXGCondition::DateSuffix() const
{
    CString s;
    // A negative date still steers FindBarIndex but is not shown in the description.
    if (m_nBaseDate > 0) s.Format(" %ld", static_cast<long>(m_nBaseDate));
    return s;
}

// -- fields of the formula conditions

void CCrossCond::LoadFields(const char*& p)
{
    // The sequence of reads is the record format: SaveFields has to write the same fields in the
    // same order.
    ReadCondText(p, m_strIndicator);
    ReadCondText(p, m_strLine1);
    ReadCondText(p, m_strLine2);
}
void CCrossCond::SaveFields(std::string& out) const
{
    WriteCondText(out, m_strIndicator);
    WriteCondText(out, m_strLine1);
    WriteCondText(out, m_strLine2);
}
void CLineTrendCond::LoadFields(const char*& p)
{
    ReadCondText(p, m_strIndicator);
    ReadCondText(p, m_strLine);
}
void CLineTrendCond::SaveFields(std::string& out) const
{
    WriteCondText(out, m_strIndicator);
    WriteCondText(out, m_strLine);
}
void CPriceCrossCond::LoadFields(const char*& p)
{
    ReadCondText(p, m_strIndicator);
    ReadCondText(p, m_strLine1);
    ReadCondText(p, m_strLine2);
}
void CPriceCrossCond::SaveFields(std::string& out) const
{
    WriteCondText(out, m_strIndicator);
    WriteCondText(out, m_strLine1);
    WriteCondText(out, m_strLine2);
}
void CLineLevelCond::LoadFields(const char*& p)
{
    ReadCondText(p, m_strIndicator);
    ReadCondText(p, m_strLine);
    // The level is a binary float behind the two texts, unlike the bounds of the range conditions,
    // which are stored as text.
    m_fLevel = ReadLe<float>(p);
}
void CLineLevelCond::SaveFields(std::string& out) const
{
    WriteCondText(out, m_strIndicator);
    WriteCondText(out, m_strLine);
    WriteLe<float>(out, m_fLevel);
}
void CColorTurnCond::LoadFields(const char*& p)
{
    ReadCondText(p, m_strIndicator);
    ReadCondText(p, m_strLine);
}
void CColorTurnCond::SaveFields(std::string& out) const
{
    WriteCondText(out, m_strIndicator);
    WriteCondText(out, m_strLine);
}
void CLineRangeCond::LoadFields(const char*& p)
{
    ReadCondText(p, m_strIndicator);
    ReadCondText(p, m_strLine);
    // Bounds stay text in the record, so an empty one remains distinct from a typed 0.
    ReadCondText(p, m_strLow);
    ReadCondText(p, m_strHigh);
}
void CLineRangeCond::SaveFields(std::string& out) const
{
    WriteCondText(out, m_strIndicator);
    WriteCondText(out, m_strLine);
    WriteCondText(out, m_strLow);
    WriteCondText(out, m_strHigh);
}
void CFieldRangeCond::LoadFields(const char*& p)
{
    ReadCondText(p, m_strField);
    ReadCondText(p, m_strLow);
    ReadCondText(p, m_strHigh);
}
void CFieldRangeCond::SaveFields(std::string& out) const
{
    WriteCondText(out, m_strField);
    WriteCondText(out, m_strLow);
    WriteCondText(out, m_strHigh);
}

// -- formula conditions

BOOL CCrossCond::Evaluate() const
{
    // Looks for a cross of the two lines within the last N bars, walking back from bar i. The
    // newer side must hold on all bars walked: for kind 1, differences P - Q of -1, 1, 2 hit at
    // the second bar, while -1, 1, -2 fail at once on the newest.
    const int i = FindBarIndex(), N = m_nDays;
    if (!WindowFits(i, N)) return FALSE;
    auto def = RunFormula(*this, m_strIndicator);
    if (!def) return FALSE;
    const float* P = WindowLine(*def, m_strLine1, i - N);
    const float* Q = WindowLine(*def, m_strLine2, i - N);
    if (P == nullptr || Q == nullptr) return FALSE;
    for (int t = i; t > i - N; --t) {
        if (m_nKind == 1) {
            // Equal values count as still on the right side here and as no cross on the next line,
            // so a touch neither ends the walk nor makes a hit.
            if (P[t] < Q[t]) return FALSE;
            if (P[t - 1] < Q[t - 1]) return TRUE;
        } else if (m_nKind == 2) {
            if (P[t] > Q[t]) return FALSE;
            if (P[t - 1] > Q[t - 1]) return TRUE;
        } else {
            return FALSE;
        }
    }
    // The side held through the whole window, so a cross, if there was one, is older than N bars.
    return FALSE;
}

CString CCrossCond::Describe() const
{
    CString s;
    s.Format(m_nKind == 1 ? "%s %d日内金叉" : "%s %d日内死叉", m_strIndicator.GetString(), static_cast<int>(m_nDays));
    return s + DateSuffix();
}

// Kind 1 wants the line to rise at each of the N steps up to bar i, kind 2 to fall. A flat step
// fails both: 4, 5, 5 is no rise. Another kind tests nothing and passes once the line is there.
BOOL CLineTrendCond::Evaluate() const
{
    const int i = FindBarIndex(), N = m_nDays;
    if (!WindowFits(i, N)) return FALSE;
    auto def = RunFormula(*this, m_strIndicator);
    if (!def) return FALSE;
    const float* L = WindowLine(*def, m_strLine, i - N);
    if (L == nullptr) return FALSE;
    for (int t = i; t > i - N; --t) {
        if (m_nKind == 1 && L[t] <= L[t - 1]) return FALSE;
        if (m_nKind == 2 && L[t - 1] <= L[t]) return FALSE;
    }
    return TRUE;
}

// The close against one indicator line: kinds 1 and 2 take the first line, 3 and 4 the second,
// with the odd kinds looking for a move up through it and the even ones for a move down. Both
// lines must be valid even though one is compared.
BOOL CPriceCrossCond::Evaluate() const
{
    const int i = FindBarIndex(), N = m_nDays;
    if (!WindowFits(i, N)) return FALSE;
    auto def = RunFormula(*this, m_strIndicator);
    if (!def) return FALSE;
    const float* P = WindowLine(*def, m_strLine1, i - N);
    const float* Q = WindowLine(*def, m_strLine2, i - N);
    if (P == nullptr || Q == nullptr) return FALSE;
    if (m_nKind < 1 || m_nKind > 4) return TRUE;
    const float* X = (m_nKind <= 2) ? P : Q;
    const bool bAbove = (m_nKind == 1 || m_nKind == 3);
    for (int t = i; t > i - N; --t) {
        const float c = m_pBars[t].m_fClose, c1 = m_pBars[t - 1].m_fClose;
        if (bAbove) {
            if (c < X[t]) return FALSE;
            if (c1 < X[t - 1]) return TRUE;
        } else {
            if (X[t] < c) return FALSE;
            if (X[t - 1] < c1) return TRUE;
        }
    }
    // Here a close that stayed on its side through the whole window is a hit as well, which
    // differs from CCrossCond.
    return TRUE;
}

// The line must stay strictly above the level (kind 1) or strictly below it (kind 2) on all N
// bars; a value equal to the level fails both. The level is compared as a float, the same width as
// the line's values.
BOOL CLineLevelCond::Evaluate() const
{
    const int i = FindBarIndex(), N = m_nDays;
    if (!WindowFits(i, N)) return FALSE;
    auto def = RunFormula(*this, m_strIndicator);
    if (!def) return FALSE;
    const float* L = WindowLine(*def, m_strLine, i - N);
    if (L == nullptr) return FALSE;
    for (int t = i; t > i - N; --t) {
        if (m_nKind == 1 && L[t] <= m_fLevel) return FALSE;
        if (m_nKind == 2 && m_fLevel <= L[t]) return FALSE;
    }
    return TRUE;
}

// A sign change of one line, found the way CCrossCond finds a cross. Zero fits both colours: with
// N = 2 and values -1, 0, 2, kind 1 passes 2 and 0, then hits on the -1 before them.
BOOL CColorTurnCond::Evaluate() const
{
    const int i = FindBarIndex(), N = m_nDays;
    if (!WindowFits(i, N)) return FALSE;
    auto def = RunFormula(*this, m_strIndicator);
    if (!def) return FALSE;
    const float* L = WindowLine(*def, m_strLine, i - N);
    if (L == nullptr) return FALSE;
    for (int t = i; t > i - N; --t) {
        if (m_nKind == 1) {
            if (L[t] < 0) return FALSE;
            if (L[t - 1] < 0) return TRUE;
        } else if (m_nKind == 2) {
            if (L[t] > 0) return FALSE;
            if (L[t - 1] > 0) return TRUE;
        } else {
            return FALSE;
        }
    }
    return FALSE;
}

CString CColorTurnCond::Describe() const
{
    CString s;
    s.Format(m_nKind == 1 ? "%s %d日内由绿转红" : "%s %d日内由红转绿", m_strIndicator.GetString(),
             static_cast<int>(m_nDays));
    return s + DateSuffix();
}

// Tests a single bar instead of a window, so m_nDays plays no part and the line need only have
// started by bar i.
BOOL CLineRangeCond::Evaluate() const
{
    if (m_pBars == nullptr || m_nBarCount <= 0) return FALSE;
    const int i = FindBarIndex();
    auto def = RunFormula(*this, m_strIndicator);
    if (!def) return FALSE;
    const CIndicatorLine* pLine = def->FindLine(m_strLine);
    if (pLine == nullptr || !pLine->m_bValid || !pLine->m_pValues || pLine->m_nLineFirst > i || i >= m_nBarCount)
        return FALSE;
    const double v = pLine->m_pValues[i];
    // Both bounds are strict, and an empty one reads as 0 rather than as open: with an empty lower
    // bound the value must be above 0.
    return (TextNumber(m_strLow) < v && v < TextNumber(m_strHigh)) ? TRUE : FALSE;
}

CString CLineRangeCond::Describe() const
{
    CString s;
    s.Format("%s.%s 大于%s 小于%s", m_strIndicator.GetString(), m_strLine.GetString(), m_strLow.GetString(),
             m_strHigh.GetString());
    return s + DateSuffix();
}

// -- the data-field condition

BOOL CFieldRangeCond::Evaluate() const
{
    // One bar is judged, with m_strField choosing the rule by its exact text. The named patterns
    // answer directly; the other fields compute x, which then meets the two bounds at the end. An
    // unknown field is no hit.
    if (m_pBars == nullptr || m_nBarCount <= 0) return FALSE;
    const int i = FindBarIndex();
    const BarRecord* b = m_pBars;
    const CString& f = m_strField;
    // Patterns ignore the bounds.
    if (f == "低开") return (i >= 1 && b[i].m_fOpen <= b[i - 1].m_fClose) ? TRUE : FALSE;
    if (f == "高开") return (i >= 1 && b[i].m_fOpen >= b[i - 1].m_fClose) ? TRUE : FALSE;
    if (f == "收阳") return b[i].m_fOpen <= b[i].m_fClose ? TRUE : FALSE;
    if (f == "收阴") return b[i].m_fClose < b[i].m_fOpen ? TRUE : FALSE;
    if (f == "红三兵") {
        // The pattern reads bars i - 2 to i, so two earlier bars must exist.
        if (i < 2) return FALSE;
        for (int t = i - 2; t <= i; ++t)
            if (!(b[t].m_fOpen < b[t].m_fClose)) return FALSE;
        return (b[i - 2].m_fClose < b[i - 1].m_fClose && b[i - 1].m_fClose < b[i].m_fClose &&
                b[i - 2].m_fVolume < b[i - 1].m_fVolume)
                   ? TRUE
                   : FALSE;
    }
    if (f == "庄股") {
        // The window is 16 bars, i - 15 to i. With volumes between 1000000 and 4000000 and a lower
        // bound of 3, the ratio 4 and the peak both pass. The lower text serves as the ratio
        // limit, the upper one is not read, and an empty lower text sets the limit to 0.
        if (i < 15) return FALSE;
        float vMax = b[i].m_fVolume, vMin = b[i].m_fVolume;
        for (int t = i - 15; t <= i; ++t) {
            vMax = std::max(vMax, b[t].m_fVolume);
            vMin = std::min(vMin, b[t].m_fVolume);
        }
        return (vMin != 0 && vMax / vMin > TextNumber(m_strLow) && vMax > 3000000) ? TRUE : FALSE;
    }
    double x = 0;
    if (f == "收盘价") {
        x = b[i].m_fClose;
    } else if (f == "成交量") {
        x = b[i].m_fVolume;
    } else if (f == "成交金额") {
        x = b[i].m_fAmount / 10;
    } else if (f == "涨跌百分比") {
        if (b[i].m_fPreClose == 0) return FALSE;
        // The result is a fraction: from 10 to 11 gives 0.1, and the bounds are compared on that
        // scale.
        x = b[i].m_fClose / b[i].m_fPreClose - 1;
    } else if (f == "量变化") {
        if (i < 1 || b[i - 1].m_fVolume == 0) return FALSE;
        // This one is scaled by 100: volume 300 after 200 gives 150, and an unchanged volume gives
        // 100.
        x = b[i].m_fVolume / b[i - 1].m_fVolume * 100;
    } else if (f == "市盈率") {
        // Earnings over the price, as the screen has always computed it.
        if (b[i].m_fClose == 0) return FALSE;
        x = m_fEps / b[i].m_fClose * 100;
    } else if (f == "换手率") {
        // Shares and earnings are not part of the bars; ScreenStock copies them in from the stock
        // before it calls Evaluate.
        if (m_fShares == 0) return FALSE;
        x = b[i].m_fVolume / m_fShares;
    } else {
        return FALSE;
    }
    // Value and bounds meet as floats so that equal figures compare equal. A close of 10.1 widened
    // to double is slightly above the double 10.1 and would pass a strict lower bound of 10.1. An
    // empty bound is open here.
    const float fx = static_cast<float>(x);
    if (!m_strLow.IsEmpty() && !(static_cast<float>(TextNumber(m_strLow)) < fx)) return FALSE;
    if (!m_strHigh.IsEmpty() && !(fx < static_cast<float>(TextNumber(m_strHigh)))) return FALSE;
    return TRUE;
}

CString CFieldRangeCond::Describe() const
{
    CString s;
    s.Format("%s 大于%s 小于%s", m_strField.GetString(), m_strLow.GetString(), m_strHigh.GetString());
    return s + DateSuffix();
}

// -- calculator conditions

BOOL CSarCond::Evaluate() const
{
    // Kinds 1 and 2 need one matching turn somewhere in the window; kinds 3 and 4 need an unbroken
    // state and fail at the first bar that differs. That is why the end of the loop means a hit
    // for 3 and 4 only.
    const int i = FindBarIndex(), N = m_nDays;
    if (!WindowFits(i, N) || m_nBarCount < 4) return FALSE;
    CPellanLineCalc calc;
    BindCalc(calc, *this, m_nBarCount - 1);
    if (!calc.m_pSarFlag) return FALSE;
    calc.CalcSar(0, m_nBarCount);
    const BYTE* f = calc.m_pSarFlag.get();
    for (int t = i; t > i - N; --t) {
        switch (m_nKind) {
        case 1:
            // A turn is a pair of neighbouring bars: the plain short state, then the bar flagged
            // as turning long.
            if (f[t - 1] == CPellanLineCalc::SAR_SHORT && f[t] == CPellanLineCalc::SAR_TURN_LONG) return TRUE;
            break;
        case 2:
            if (f[t - 1] == CPellanLineCalc::SAR_LONG && f[t] == CPellanLineCalc::SAR_TURN_SHORT) return TRUE;
            break;
        case 3:
            if (f[t - 1] != CPellanLineCalc::SAR_LONG) return FALSE;
            break;
        case 4:
            if (f[t - 1] != CPellanLineCalc::SAR_SHORT) return FALSE;
            break;
        default: return FALSE;
        }
    }
    return (m_nKind == 3 || m_nKind == 4) ? TRUE : FALSE;
}

CString CSarCond::Describe() const
{
    const char* fmt = m_nKind == 1   ? "SAR %d日内由空转多"
                      : m_nKind == 2 ? "SAR %d日内由多转空"
                      : m_nKind == 3 ? "SAR %d日内适宜做多"
                                     : "SAR %d日内适宜做空";
    CString s;
    s.Format(fmt, static_cast<int>(m_nDays));
    return s + DateSuffix();
}

BOOL CTwrCond::Evaluate() const
{
    const int i = FindBarIndex(), N = m_nDays;
    if (!WindowFits(i, N)) return FALSE;
    CTwrCalc calc;
    BindCalc(calc, *this, m_nBarCount - 1);
    // The lambdas below index all these arrays unchecked, so a missing one ends the test here.
    if (!calc.m_pColour || !calc.m_pUpper || !calc.m_pLower || !calc.m_pTower) return FALSE;
    calc.Calc(0, m_nBarCount);
    // A bar counts as black only if its colour is black and its tower sits on the upper value; red
    // mirrors this with the lower value. A bar can therefore be neither.
    auto black = [&](int t) { return calc.m_pColour[t] == CTwrCalc::TWR_BLACK && calc.m_pTower[t] == calc.m_pUpper[t]; };
    auto red = [&](int t) { return calc.m_pColour[t] == CTwrCalc::TWR_RED && calc.m_pTower[t] == calc.m_pLower[t]; };
    for (int t = i; t > i - N; --t) {
        switch (m_nKind) {
        case 1:
            // The turn is the end of the black state; the newer bar need not be red.
            if (black(t - 1) && !black(t)) return TRUE;
            break;
        case 2:
            if (red(t - 1) && !red(t)) return TRUE;
            break;
        case 3:
            if (!red(t)) return FALSE;
            break;
        case 4:
            if (!black(t)) return FALSE;
            break;
        default: return FALSE;
        }
    }
    return (m_nKind == 3 || m_nKind == 4) ? TRUE : FALSE;
}

CString CTwrCond::Describe() const
{
    const char* fmt = m_nKind == 1   ? "TWR %d日内由黑翻红"
                      : m_nKind == 2 ? "TWR %d日内由红翻黑"
                      : m_nKind == 3 ? "TWR %d日内持续红线"
                                     : "TWR %d日内持续黑线";
    CString s;
    s.Format(fmt, static_cast<int>(m_nDays));
    return s + DateSuffix();
}

// Kinds 2 and 3 look at the signal of bar i alone and ignore N. Kinds 0 and 1 search the last N
// bars for a turn of the score, 4 and 5 demand one signal sign on all of them. WindowFits is not
// used: bars before the start are skipped instead.
BOOL CPellanLineCond::Evaluate() const
{
    if (m_pBars == nullptr || m_nBarCount <= 0) return FALSE;
    const int i = FindBarIndex(), N = m_nDays;
    CPellanLineCalc calc;
    BindCalc(calc, *this, m_nBarCount);
    if (!calc.m_pSignal || i < 0) return FALSE;
    calc.Calc(0, m_nBarCount);
    const short* sig = calc.m_pSignal.get();
    const short* score = calc.m_pScore.get();
    if (m_nKind == 2) return sig[i] > 0 ? TRUE : FALSE;
    if (m_nKind == 3) return sig[i] < 0 ? TRUE : FALSE;
    if (m_nKind == 0 || m_nKind == 1) {
        // Created only for the two kinds that need a second opinion, so the others are spared its
        // calculation.
        CDplxCalc dplx;
        BindCalc(dplx, *this, m_nBarCount);
        if (!dplx.m_pDplxEma5 || !dplx.m_pDplxEma10 || !score) return FALSE;
        dplx.Calc(0, m_nBarCount, 0, m_nBarCount);
        const float* e5 = dplx.m_pDplxEma5.get();
        const float* e10 = dplx.m_pDplxEma10.get();
        for (int n = 0; n < N; ++n) {
            const int t = i - n;
            if (t < 1) continue;
            // The score must pass from zero or below to above zero, and the 5 average must lie
            // above the 10 average on that same bar. A score going from 0 to 3 counts, from 1 to 3
            // does not.
            if (m_nKind == 0 && score[t - 1] <= 0 && score[t] > 0 && e5[t] > e10[t]) return TRUE;
            if (m_nKind == 1 && score[t - 1] > 0 && score[t] <= 0 && e5[t] < e10[t]) return TRUE;
        }
        return FALSE;
    }
    if (m_nKind == 4 || m_nKind == 5) {
        for (int n = 0; n < N; ++n) {
            const int t = i - n;
            if (t < 0) continue;
            // A signal of 0 breaks both runs. With three bars in total, all positive, and N = 5,
            // kind 4 passes, since the two missing bars are skipped above.
            if (m_nKind == 4 && sig[t] <= 0) return FALSE;
            if (m_nKind == 5 && sig[t] >= 0) return FALSE;
        }
        return TRUE;
    }
    return FALSE;
}

CString CPellanLineCond::Describe() const
{
    CString s;
    switch (m_nKind) {
    case 0: s.Format("Pellan线 %d日内买入信号", static_cast<int>(m_nDays)); break;
    case 1: s.Format("Pellan线 %d日内卖出信号", static_cast<int>(m_nDays)); break;
    case 2: s = "Pellan线 当日为红"; break;
    case 3: s = "Pellan线 当日为绿"; break;
    case 4: s.Format("Pellan线 %d日内持续红线", static_cast<int>(m_nDays)); break;
    default: s.Format("Pellan线 %d日内持续绿线", static_cast<int>(m_nDays)); break;
    }
    return s + DateSuffix();
}

// Scores a bar from 0 to 3, one point each for the flow, the averages' gap and the line score, and
// hits when bar i reaches exactly m_nKind from a lower score the bar before. For kind 2, scores 1
// then 2 hit; 1 then 3 or 2 then 2 do not.
BOOL CPellanSoarCond::Evaluate() const
{
    if (m_pBars == nullptr || m_nBarCount <= 0) return FALSE;
    const int i = FindBarIndex();
    // The score is also taken for bar i - 1, where FlowPoint reads one bar further back.
    if (i < 2) return FALSE;
    CPellanLineCalc line;
    CVolPriceFlowCalc flow;
    CDplxCalc dplx;
    BindCalc(line, *this, m_nBarCount);
    BindCalc(flow, *this, m_nBarCount);
    BindCalc(dplx, *this, m_nBarCount);
    if (!line.m_pScore || !line.m_pMa5 || !line.m_pMa10 || !flow.m_pFlowEma2 || !dplx.m_pDplxEma5) return FALSE;
    line.Calc(0, m_nBarCount);
    flow.Calc(0, m_nBarCount);
    dplx.Calc(0, m_nBarCount, 0, m_nBarCount);
    auto score = [&](int b) {
        int s = FlowPoint(flow, b);
        if (dplx.m_pDplxEma5[b] - dplx.m_pDplxEma10[b] > 0.01f) ++s;
        if (line.m_pScore[b] > 0) ++s;
        // A lone point is withdrawn while the shorter average is below the longer one; two or
        // three points stand regardless.
        if (s == 1 && line.m_pMa5[b] < line.m_pMa10[b]) s = 0;
        return s;
    };
    return (score(i) == m_nKind && score(i - 1) < m_nKind) ? TRUE : FALSE;
}

CString CPellanSoarCond::Describe() const
{
    return CString("Pellan凌空选股");
}

// Each kind tests one of the three indicators for a change at bar i, and only that kind's
// calculator is run.
BOOL CPellanSetCond::Evaluate() const
{
    if (m_pBars == nullptr || m_nBarCount <= 0) return FALSE;
    const int i = FindBarIndex();
    if (i < 2) return FALSE;
    switch (m_nKind) {
    case 1: {
        CPellanLineCalc line;
        BindCalc(line, *this, m_nBarCount);
        if (!line.m_pScore) return FALSE;
        line.Calc(0, m_nBarCount);
        // Strict on both sides: a score of 0 the bar before is no hit, whereas CPellanLineCond's
        // buy kind accepts it.
        return (line.m_pScore[i] > 0 && line.m_pScore[i - 1] < 0) ? TRUE : FALSE;
    }
    case 2: {
        CDplxCalc dplx;
        BindCalc(dplx, *this, m_nBarCount);
        if (!dplx.m_pDplxEma5 || !dplx.m_pDplxEma10) return FALSE;
        dplx.Calc(0, m_nBarCount, 0, m_nBarCount);
        const float* e5 = dplx.m_pDplxEma5.get();
        const float* e10 = dplx.m_pDplxEma10.get();
        // The gap has to climb over 0.01 between the two bars: 0.005 then 0.02 hits, 0.02 then
        // 0.03 does not.
        return (e5[i] - e10[i] > 0.01f && e5[i - 1] - e10[i - 1] < 0.01f) ? TRUE : FALSE;
    }
    case 3: {
        CVolPriceFlowCalc flow;
        BindCalc(flow, *this, m_nBarCount);
        if (!flow.m_pFlowEma2) return FALSE;
        flow.Calc(0, m_nBarCount);
        return FlowPoint(flow, i) ? TRUE : FALSE;
    }
    default: return FALSE;
    }
}

CString CPellanSetCond::Describe() const
{
    return CString("Pellan指标集选股");
}
