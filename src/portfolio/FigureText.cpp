#include "portfolio/FigureText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Pads a plain decimal with zeros to at least nMin decimals.
std::string PadDecimals(std::string s, int nMin)
{
    if (s.find_first_of("eEnN") != std::string::npos) return s;  // not plain: as it is
    const size_t point = s.find('.');
    const int nHave = point == std::string::npos ? 0 : static_cast<int>(s.size() - point - 1);
    if (nHave >= nMin) return s;
    if (point == std::string::npos) s += '.';
    s.append(static_cast<size_t>(nMin - nHave), '0');
    return s;
}

template <class T>
std::string Shortest(T value)
{
    // Fixed notation reaches 39 digits before the point for a float and
    // 309 for a double; below that the general form stands.
    char text[400];
    auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (written.ec != std::errc()) written = std::to_chars(text, text + sizeof text, value);
    return written.ec == std::errc() ? std::string(text, written.ptr) : std::string("0");
}

// Whether the text is [sign]digits[.digits], a decimal the point can move in.
bool IsPlainDecimal(const std::string& s)
{
    size_t i = s.empty() || (s[0] != '-' && s[0] != '+') ? 0 : 1;
    int nDigits = 0, nPoints = 0;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') ++nDigits;
        else if (s[i] == '.' && ++nPoints == 1) continue;
        else return false;
    }
    return nDigits > 0;
}

// Moves the decimal point of a plain decimal nPlaces to the right (left
// when negative): the same digits, so nothing is rounded on the way.
std::string ShiftPoint(const std::string& s, int nPlaces)
{
    std::string sign, digits;
    size_t i = 0;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        if (s[0] == '-') sign = "-";
        i = 1;
    }
    int nPoint = -1;
    for (; i < s.size(); ++i) {
        if (s[i] == '.') nPoint = static_cast<int>(digits.size());
        else digits += s[i];
    }
    if (nPoint < 0) nPoint = static_cast<int>(digits.size());
    nPoint += nPlaces;
    if (nPoint < 0) {
        digits.insert(0, static_cast<size_t>(-nPoint), '0');
        nPoint = 0;
    }
    const size_t nAt = static_cast<size_t>(nPoint);
    if (nAt > digits.size()) digits.append(nAt - digits.size(), '0');
    std::string whole = digits.substr(0, nAt), part = digits.substr(nAt);
    const size_t nFirst = whole.find_first_not_of('0');
    whole = nFirst == std::string::npos ? std::string("0") : whole.substr(nFirst);
    part.erase(part.find_last_not_of('0') + 1);
    if (whole == "0" && part.empty()) sign.clear();
    return sign + whole + (part.empty() ? "" : "." + part);
}

}  // namespace

CString FigureText(float f, int nMinDecimals)
{
    if (!std::isfinite(f)) return CString(Shortest(f));
    return CString(PadDecimals(Shortest(f), nMinDecimals));
}

CString FigureText(double d, int nMinDecimals)
{
    if (!std::isfinite(d)) return CString(Shortest(d));
    return CString(PadDecimals(Shortest(d), nMinDecimals));
}

CString PercentText(float fFraction)
{
    const std::string s = Shortest(fFraction);
    if (!std::isfinite(fFraction) || !IsPlainDecimal(s)) return CString(Shortest(static_cast<double>(fFraction) * 100));
    return CString(ShiftPoint(s, 2));
}

bool ParsePercent(const CString& strPercent, float& fFraction)
{
    CString text = strPercent;
    text.Trim();
    if (text.IsEmpty()) return false;
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(text, &end);
    if (end == text.GetString() || *end != '\0' || errno == ERANGE || !std::isfinite(d)) return false;
    // The point moved in the digits typed: the fraction is the float nearest
    // the decimal, never a product rounded twice.
    if (IsPlainDecimal(text.str())) {
        fFraction = std::strtof(ShiftPoint(text.str(), -2).c_str(), nullptr);
        return true;
    }
    fFraction = static_cast<float>(d / 100);
    return true;
}

float PercentOf(float fFraction)
{
    const CString text = PercentText(fFraction);
    return std::strtof(text, nullptr);
}

CString FractionText(float fPercent, int nMinDecimals)
{
    const std::string s = Shortest(fPercent);
    if (!std::isfinite(fPercent) || !IsPlainDecimal(s)) return CString(Shortest(static_cast<double>(fPercent) / 100));
    return CString(PadDecimals(ShiftPoint(s, -2), nMinDecimals));
}
