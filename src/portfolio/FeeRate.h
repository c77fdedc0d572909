// Tax rates and handling charges of the eight market classes, kept in the
// settings file (sections "TAX RATE" and "HANDLE CHARGE") and read anew on
// every lookup.
#pragma once

#include "platform/CString.h"

constexpr int FEE_CLASS_COUNT = 8;

// The settings key of a class 0..7 (SHANGHAI_A .. SHENZHEN_OTHER).
const char* FeeClassKey(int nClass);
// The defaults of a class when the settings hold none, as the texts written.
const char* DefaultTaxRateText(int nClass);
const char* DefaultHandleChargeText(int nClass);
// The class of a 7-character full-code text: the market by its first
// character, then A share, B share or fund when the type mask is that bit
// alone, otherwise "other".
int FeeClassOfCode(const char* pszCode);
// Reads a class's tax rate (a fraction) and handling charge (money).
void ReadFeeClass(int nClass, float* pfRate, float* pfCharge);
// The tax rate and handling charge of a stock's class.
void GetFeeRate(const char* pszCode, float* pfRate, float* pfCharge);
