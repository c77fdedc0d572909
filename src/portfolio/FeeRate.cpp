/*
 * Finds the tax rate and handling charge for a stock by sorting its code into one of eight classes
 * and looking that class up in the settings file. The table of classes supplies both the keys to
 * look up and the values used when a key is absent.
 */
#include "portfolio/FeeRate.h"

#include <cstdlib>

#include "data/Goods.h"
#include "platform/Profile.h"

namespace {

constexpr char kIniFile[] = "TVORK.ini";

struct FeeClass
{
    const char* key;
    const char* rate;
    const char* charge;
};

// The row order is the class number FeeClassOfCode returns, so rows must not be moved.
constexpr FeeClass kClasses[FEE_CLASS_COUNT] = {
    {"SHANGHAI_A", "0.0075", "1.00"},    {"SHANGHAI_B", "0.0075", "1.00"},
    {"SHANGHAI_FOND", "0.0035", "1.00"}, {"SHANGHAI_OTHER", "0.0", "0.0"},
    {"SHENZHEN_A", "0.0075", "0.0"},     {"SHENZHEN_B", "0.0075", "0.0"},
    {"SHENZHEN_FOND", "0.0035", "0.0"},  {"SHENZHEN_OTHER", "0.0", "0.0"},
};

int ClampClass(int nClass)
{
    // Any number outside 0 to 7 is taken as 7, so -1 and 8 both read the last row.
    return nClass >= 0 && nClass < FEE_CLASS_COUNT ? nClass : FEE_CLASS_COUNT - 1;
}

float ReadValue(const char* pszSection, const char* pszKey, const char* pszDefault)
{
    // Holds 15 characters and the terminator; a longer setting is cut, and text that is no number
    // reads as 0.
    char buf[16] = {};
    GetPrivateProfileString(pszSection, pszKey, pszDefault, buf, sizeof buf, kIniFile);
    return static_cast<float>(std::atof(buf));
}

}  // namespace

const char* FeeClassKey(int nClass)
{
    return kClasses[ClampClass(nClass)].key;
}

const char* DefaultTaxRateText(int nClass)
{
    return kClasses[ClampClass(nClass)].rate;
}

const char* DefaultHandleChargeText(int nClass)
{
    return kClasses[ClampClass(nClass)].charge;
}

int FeeClassOfCode(const char* pszCode)
{
    if (pszCode == nullptr) return 3;
    const int mask = ClassifyCode(pszCode);
    // The masks are compared whole, not bit by bit: a code starting with '1' and mask 0x4000 gives
    // 5, but 0x6000 gives 7.
    if (pszCode[0] == '1') {
        if (mask == 0x2000) return 4;
        if (mask == 0x4000) return 5;
        if (mask == 0x8000) return 6;
        return 7;
    }
    if (mask == 0x2) return 0;
    if (mask == 0x4) return 1;
    if (mask == 0x8) return 2;
    return 3;
}

void ReadFeeClass(int nClass, float* pfRate, float* pfCharge)
{
    const FeeClass& c = kClasses[ClampClass(nClass)];
    if (pfRate) *pfRate = ReadValue("TAX RATE", c.key, c.rate);
    if (pfCharge) *pfCharge = ReadValue("HANDLE CHARGE", c.key, c.charge);
}

void GetFeeRate(const char* pszCode, float* pfRate, float* pfCharge)
{
    ReadFeeClass(FeeClassOfCode(pszCode), pfRate, pfCharge);
}
