// What the chart tests share: a view host over a backing image, the colour
// scheme, a temporary application folder with stock records and a formula
// list holding the default indicators.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppFolderFixture.h"
#include "BlockTestHost.h"
#include "data/BarFile.h"

class CGoods;
class CHisPic;

namespace charttest {

// Bars with the closes given; open = previous close, high = max + 0.1,
// low = min - 0.1, volume 1000 + 10 i, amount = volume x close / 10 (thousands
// of yuan), dates from 20240102 on, one weekday apart.
std::vector<BarRecord> MakeBars(const std::vector<float>& closes);
// Big-endian fields and raw floats appended to a body under construction.
void PutLong(std::vector<BYTE>& out, int32_t v);
void PutShort(std::vector<BYTE>& out, int16_t v);
void PutRaw(std::vector<BYTE>& out, float f);
// An 11107 body of 600000's day bars [nFirst, nFirst + nCount) of nTotal:
// bar i dated nDate0 + i, closing at closeOf(i) (x 1000), open 0.05 below,
// high 0.12 above and low 0.13 below the close.
std::vector<BYTE> DayBarReply(int nTotal, int nFirst, int nCount, BYTE bIncremental, int nDate0,
                              int (*closeOf)(int));
// The same of any period, bar i dated dateOf(i).
std::vector<BYTE> PeriodBarReply(short nPeriod, int nTotal, int nFirst, int nCount, BYTE bIncremental,
                                 const std::function<int(int)>& dateOf, const std::function<int(int)>& closeOf);
// An 11104 body of an index's bars [nFirst, nFirst + nCount) of nTotal: bar i
// dated dateOf(i), closing at closeOf(i) (x 1000), open 1.0 below, high 1.0
// above and low 1.0 below the close.
std::vector<BYTE> IndexBarReply(int nIndexCode, short nPeriod, int nTotal, int nFirst, int nCount, BYTE bIncremental,
                                const std::function<int(int)>& dateOf, const std::function<int(int)>& closeOf);
// Weekdays from Monday 2010-01-04 on (i from 0 to 3999).
int WeekdayDate(int i);
// Holds the control key down while it lives.
class CtrlHeld
{
public:
    CtrlHeld();
    ~CtrlHeld();
    CtrlHeld(const CtrlHeld&) = delete;
    CtrlHeld& operator=(const CtrlHeld&) = delete;
};
// The formula list of the tables filled with a few textbook indicators
// (MA, VOL, MACD, KDJ with its reference lines) besides the built-ins.
void LoadTestFormulas();

class ChartTest : public AppFolderTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    CGoods* AddStock(int nFullCode, const char* pszName, float fPreClose);
    // Writes n day bars of a gentle walk into the stock's day file.
    void WriteDayFile(CGoods* pStock, int n, float fStart = 10.0f);
    // Writes the bars into the stock's bar file of a day-based period (1..5).
    void WriteBarFile(CGoods* pStock, short nPeriod, const std::vector<BarRecord>& bars);
    // A chart of 600000 with n local day bars, laid out on the host.
    std::unique_ptr<CHisPic> MakeChart(int n, int nWidth = 1000, int nHeight = 700);

    std::unique_ptr<blocktest::TestHost> host;
};

}  // namespace charttest
