/*
 * Supplies screening tests with made-up bars, a formula host and day files. Bars are built in
 * memory from closes and optional opens, and can then be written in the file's integer form below
 * the application folder. A ScreenHost registers itself as the formula host on construction and
 * withdraws on destruction, so it must live as long as formulas are evaluated through it.
 */
#include "ScreeningTestSupport.h"

#include <cmath>
#include <cstring>

#include "TestSupport.h"
#include "formula/IndicatorDef.h"
#include "platform/SystemPath.h"

namespace screeningtest {

std::vector<BarRecord> MakeBars(const std::vector<float>& closes, const std::vector<float>& opens)
{
    std::vector<BarRecord> bars(closes.size());
    for (size_t i = 0; i < closes.size(); ++i) {
        BarRecord& b = bars[i];
        std::memset(&b, 0, sizeof b);
        b.m_nDate = 20240102 + static_cast<int>(i);
        b.m_fClose = closes[i];
        // Bars beyond the end of opens open at their close, so an empty list gives bars whose open
        // and close are equal.
        b.m_fOpen = i < opens.size() ? opens[i] : closes[i];
        b.m_fHigh = std::max(b.m_fOpen, b.m_fClose) + 1;
        b.m_fLow = std::min(b.m_fOpen, b.m_fClose) - 1;
        b.m_fVolume = 100.0f * static_cast<float>(i + 1);
        b.m_fAmount = b.m_fVolume * b.m_fClose;
        b.m_fPreClose = i > 0 ? closes[i - 1] : 0;
    }
    return bars;
}

ScreenHost::ScreenHost()
{
    auto* def = new CIndicatorDef;
    def->m_strName = CString("T");  // not = "T": g++ 12 warns of a false overlap there
    def->AddLine("P", "CLOSE");
    def->AddLine("U", "OPEN");
    def->AddLine("D", "CLOSE-OPEN");
    formulas.AddFormula(def);
    SetFormulaHost(this);
}

ScreenHost::~ScreenHost()
{
    SetFormulaHost(nullptr);
}

void WriteDayFile(int nFullCode, const std::vector<BarRecord>& bars)
{
    std::string bytes;
    for (const BarRecord& b : bars) {
        BarFileRecord r;
        std::memset(&r, 0, sizeof r);
        r.m_nDate = b.m_nDate;
        // Prices are stored in thousandths, so 12.34 becomes 12340. Rounding matters: a float just
        // below the exact value would lose one thousandth if cut off.
        r.m_nOpen = static_cast<int32_t>(std::lround(b.m_fOpen * 1000));
        r.m_nHigh = static_cast<int32_t>(std::lround(b.m_fHigh * 1000));
        r.m_nLow = static_cast<int32_t>(std::lround(b.m_fLow * 1000));
        r.m_nClose = static_cast<int32_t>(std::lround(b.m_fClose * 1000));
        r.m_nVolume = static_cast<int32_t>(std::lround(b.m_fVolume));
        r.m_nAmount = static_cast<int32_t>(std::lround(b.m_fAmount));
        r.m_nPreClose = static_cast<int32_t>(std::lround(b.m_fPreClose * 1000));
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    // Code 1000001 goes to the shenzhen folder as 000001.1day, while 600000 goes to shanghai as
    // 600000.1day.
    CString path;
    path.Format("%sdata\\%s\\hisday\\%06d.1day", GetAppFolder().GetString(),
                nFullCode >= 1000000 ? "shenzhen" : "shanghai", nFullCode % 1000000);
    testsupport::WriteFileBytes(ToRealPath(path), bytes);
}

}  // namespace screeningtest
