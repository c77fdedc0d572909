// Screening conditions (选股条件): one test that the bars of one stock pass or
// fail at a base date. The screening run binds a stock's bars (m_pBars,
// m_nBarCount) and asks Evaluate; formula conditions evaluate their own copy
// of an indicator of the formula list, the SAR, tower-line and Pellan
// conditions run the built-in calculators. The dialogs own the conditions;
// a condition never owns its bars.
#pragma once

#include <memory>
#include <string>

#include "data/BarFile.h"
#include "platform/CString.h"

// Type codes of the condition classes (the first field of a file record).
enum : int {
    XG_PELLAN_LINE = 0,
    XG_CROSS = 1,
    XG_LINE_TREND = 2,
    XG_PRICE_CROSS = 3,
    XG_LINE_LEVEL = 4,
    XG_SAR = 5,
    XG_TWR = 6,
    XG_RANGE = 8,  // CFieldRangeCond or CLineRangeCond, by the folder
    XG_COLOR_TURN = 9,
    XG_PELLAN_SOAR = 10,
    XG_PELLAN_SET = 11,
};

// Bytes of a text field in a condition file (31 bytes of text and a NUL).
constexpr int kCondTextSize = 32;

class CXGCondition
{
public:
    CXGCondition() = default;
    virtual ~CXGCondition();

    // TRUE when the bound bars meet the condition; changes nothing.
    virtual BOOL Evaluate() const;
    // The fields after the type code, from a record at pData; FALSE (and
    // nothing used) when the record is cut short.
    BOOL Load(const char* pData, size_t nSize, size_t& nUsed);
    // The whole record, type code first.
    void Save(std::string& out) const;
    virtual CString Describe() const;
    // A copy of the stored fields (for a worker of its own); no bars.
    virtual std::unique_ptr<CXGCondition> Clone() const = 0;
    // The name of the indicator the condition evaluates, NULL for a
    // condition of no formula.
    virtual CString* IndicatorName() { return nullptr; }

    // The bar at the base date: |m_nBaseDate| 0 the last bar, else the last bar
    // dated on or before it, else the last bar.
    short FindBarIndex() const;

    int m_nType = -1;
    int m_nDataPeriod = 0;  // CHisDataSet period: 0 day, 1 week, 2 month, 4 year
    const BarRecord* m_pBars = nullptr;
    short m_nBarCount = 0;
    short m_nKind = -1;
    int m_nBaseDate = 0;
    short m_nDays = 0;

protected:
    // The fields of the class after the base record.
    virtual void LoadFields(const char*& p) {}
    virtual void SaveFields(std::string& out) const {}
    virtual size_t FieldsSize() const { return 0; }
    // " %ld" of a positive base date, else empty.
    CString DateSuffix() const;
    template <class T>
    std::unique_ptr<CXGCondition> CloneAs() const
    {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

// Texts in a file record.
void ReadCondText(const char*& p, CString& str);
void WriteCondText(std::string& out, const CString& str);

// A cross of two lines of an indicator within N days (kind 1 golden, 2 dead).
class CCrossCond : public CXGCondition
{
public:
    CCrossCond() { m_nType = XG_CROSS; }
    BOOL Evaluate() const override;
    CString Describe() const override;
    std::unique_ptr<CXGCondition> Clone() const override { return CloneAs<CCrossCond>(); }
    CString* IndicatorName() override { return &m_strIndicator; }
    CString m_strIndicator, m_strLine1, m_strLine2;

protected:
    void LoadFields(const char*& p) override;
    void SaveFields(std::string& out) const override;
    size_t FieldsSize() const override { return 3 * kCondTextSize; }
};

// A line rising (1) or falling (2) on every bar of the window.
class CLineTrendCond : public CXGCondition
{
public:
    CLineTrendCond() { m_nType = XG_LINE_TREND; }
    BOOL Evaluate() const override;
    std::unique_ptr<CXGCondition> Clone() const override { return CloneAs<CLineTrendCond>(); }
    CString* IndicatorName() override { return &m_strIndicator; }
    CString m_strIndicator, m_strLine;

protected:
    void LoadFields(const char*& p) override;
    void SaveFields(std::string& out) const override;
    size_t FieldsSize() const override { return 2 * kCondTextSize; }
};

// The close crossing the upper (1, 2) or lower (3, 4) line within N days.
class CPriceCrossCond : public CXGCondition
{
public:
    CPriceCrossCond() { m_nType = XG_PRICE_CROSS; }
    BOOL Evaluate() const override;
    std::unique_ptr<CXGCondition> Clone() const override { return CloneAs<CPriceCrossCond>(); }
    CString* IndicatorName() override { return &m_strIndicator; }
    CString m_strIndicator, m_strLine1, m_strLine2;

protected:
    void LoadFields(const char*& p) override;
    void SaveFields(std::string& out) const override;
    size_t FieldsSize() const override { return 3 * kCondTextSize; }
};

// A line staying above (1) or below (2) a level on every bar of the window.
class CLineLevelCond : public CXGCondition
{
public:
    CLineLevelCond() { m_nType = XG_LINE_LEVEL; }
    BOOL Evaluate() const override;
    std::unique_ptr<CXGCondition> Clone() const override { return CloneAs<CLineLevelCond>(); }
    CString* IndicatorName() override { return &m_strIndicator; }
    CString m_strIndicator, m_strLine;
    float m_fLevel = 0;

protected:
    void LoadFields(const char*& p) override;
    void SaveFields(std::string& out) const override;
    size_t FieldsSize() const override { return 2 * kCondTextSize + 4; }
};

// A stick line changing colour within N days: 1 green to red, 2 red to green.
class CColorTurnCond : public CXGCondition
{
public:
    CColorTurnCond() { m_nType = XG_COLOR_TURN; }
    BOOL Evaluate() const override;
    CString Describe() const override;
    std::unique_ptr<CXGCondition> Clone() const override { return CloneAs<CColorTurnCond>(); }
    CString* IndicatorName() override { return &m_strIndicator; }
    CString m_strIndicator, m_strLine;

protected:
    void LoadFields(const char*& p) override;
    void SaveFields(std::string& out) const override;
    size_t FieldsSize() const override { return 2 * kCondTextSize; }
};

// A line's value at the base bar strictly between two bounds.
class CLineRangeCond : public CXGCondition
{
public:
    CLineRangeCond() { m_nType = XG_RANGE; }
    BOOL Evaluate() const override;
    CString Describe() const override;
    std::unique_ptr<CXGCondition> Clone() const override { return CloneAs<CLineRangeCond>(); }
    CString* IndicatorName() override { return &m_strIndicator; }
    CString m_strIndicator, m_strLine, m_strLow, m_strHigh;

protected:
    void LoadFields(const char*& p) override;
    void SaveFields(std::string& out) const override;
    size_t FieldsSize() const override { return 4 * kCondTextSize; }
};

// A data field of the base bar between two bounds, or a bar pattern.
class CFieldRangeCond : public CXGCondition
{
public:
    CFieldRangeCond() { m_nType = XG_RANGE; }
    BOOL Evaluate() const override;
    CString Describe() const override;
    std::unique_ptr<CXGCondition> Clone() const override { return CloneAs<CFieldRangeCond>(); }
    CString m_strField, m_strLow, m_strHigh;
    float m_fShares = 0;  // circulating capital, not stored
    float m_fEps = 0;     // earnings per share, not stored

protected:
    void LoadFields(const char*& p) override;
    void SaveFields(std::string& out) const override;
    size_t FieldsSize() const override { return 3 * kCondTextSize; }
};

// SAR signals: 1 short to long, 2 long to short, 3 suited to long, 4 to short.
class CSarCond : public CXGCondition
{
public:
    CSarCond() { m_nType = XG_SAR; }
    BOOL Evaluate() const override;
    CString Describe() const override;
    std::unique_ptr<CXGCondition> Clone() const override { return CloneAs<CSarCond>(); }
};

// Tower-line signals: 1 black to red, 2 red to black, 3 red, 4 black throughout.
class CTwrCond : public CXGCondition
{
public:
    CTwrCond() { m_nType = XG_TWR; }
    BOOL Evaluate() const override;
    CString Describe() const override;
    std::unique_ptr<CXGCondition> Clone() const override { return CloneAs<CTwrCond>(); }
};

// Pellan line signals: 0 buy, 1 sell, 2 red today, 3 green today, 4 red and
// 5 green throughout.
class CPellanLineCond : public CXGCondition
{
public:
    CPellanLineCond() { m_nType = XG_PELLAN_LINE; }
    BOOL Evaluate() const override;
    CString Describe() const override;
    std::unique_ptr<CXGCondition> Clone() const override { return CloneAs<CPellanLineCond>(); }
};

// The Pellan soaring screen: the bar's score reaches the kind (1..3) today.
class CPellanSoarCond : public CXGCondition
{
public:
    CPellanSoarCond() { m_nType = XG_PELLAN_SOAR; }
    BOOL Evaluate() const override;
    CString Describe() const override;
    std::unique_ptr<CXGCondition> Clone() const override { return CloneAs<CPellanSoarCond>(); }
};

// The Pellan indicator set: 1 band, 2 leading, 3 energy.
class CPellanSetCond : public CXGCondition
{
public:
    CPellanSetCond() { m_nType = XG_PELLAN_SET; }
    BOOL Evaluate() const override;
    CString Describe() const override;
    std::unique_ptr<CXGCondition> Clone() const override { return CloneAs<CPellanSetCond>(); }
};
