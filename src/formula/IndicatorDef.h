// An indicator definition of the formula language: name, description,
// parameters with a value per chart period, reference lines and expression
// lines. It is also the object that evaluates itself: its user binds bars and
// calculator series into its own copy (CopyFrom), sizes the lines' value
// arrays (SetBarCount) and runs it (RunIndicator); each line keeps its results.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formula/FormulaBar.h"
#include "platform/CString.h"

class CFile;
class CFormulaProgram;
struct FormulaEvalChain;
namespace formula {
class CFormulaEngine;
template <typename T>
class PoolArray;
}

// Chart periods 1..9: day, week, month, quarter, year, 5, 15, 30, 60 minutes.
constexpr int kPeriodCount = 9;
// First bar of a line that holds no results.
constexpr int kNoLineFirst = 30000;

// A named integer parameter (变量) with one value per chart period.
class CIndicatorParam
{
public:
    CIndicatorParam() = default;
    CIndicatorParam(const CIndicatorParam&) = default;
    CIndicatorParam& operator=(const CIndicatorParam&) = default;
    virtual ~CIndicatorParam();

    // The default for a period outside 1..9 or whose value is 0, else the
    // period's value (negative values as they are).
    short GetValue(int nPeriod) const;
    // Stores the value of a period 1..9; other periods are ignored.
    void SetValue(int nPeriod, short nValue);

    CString m_strName;
    short m_nDefault = 0;
    short m_nValue[kPeriodCount] = {};
};

// A horizontal reference line (坐标线) of the sub-chart.
class CIndicatorRefLine
{
public:
    CIndicatorRefLine() = default;
    CIndicatorRefLine(const CIndicatorRefLine&) = default;
    CIndicatorRefLine& operator=(const CIndicatorRefLine&) = default;
    virtual ~CIndicatorRefLine();

    short m_nValue = 0;
    BYTE m_bCritical = 0;  // 临界线
};

// Draw styles of expression lines.
enum : short {
    LINE_STYLE_HIDDEN = 0,     // 中间变量
    LINE_STYLE_LINE = 1,       // 折线
    LINE_STYLE_VOLSTICK = 2,   // 成交量柱线
    LINE_STYLE_UPDOWN = 3,     // 涨跌柱线
    LINE_STYLE_STICK = 4,      // 柱线
    LINE_STYLE_TOWER = 5,      // 宝塔线
    LINE_STYLE_OCHART = 6,     // O图
    LINE_STYLE_LIFE = 7,       // the SMX life line
    LINE_STYLE_DDSTICK = 8,    // the DDX and DDY sticks
};

// An expression line and the results of its last evaluation.
class CIndicatorLine
{
public:
    CIndicatorLine();
    // Copies name, expression and style only; the copy has no results.
    CIndicatorLine(const CIndicatorLine& other);
    CIndicatorLine& operator=(const CIndicatorLine&) = delete;
    ~CIndicatorLine();

    CString m_strName;
    CString m_strExpr;
    short m_nStyle = LINE_STYLE_HIDDEN;

    // Results: valid bars are m_nLineFirst .. m_nLineEnd - 1, and only while
    // m_bValid is 1. A single-valued result (m_bSeries 0) is stored into
    // every bar of its range.
    int m_nLineFirst = kNoLineFirst;
    int m_nLineEnd = 0;
    BYTE m_bSeries = 0;
    BYTE m_bValid = 0;
    std::unique_ptr<float[]> m_pValues;
    int m_nValueCount = 0;

    // The parsed form of m_strExpr, made on first use and shared by copies.
    std::shared_ptr<const CFormulaProgram> m_pProgram;
    std::string m_strProgramText;
};

// How RunIndicator evaluates line texts: the parsed form kept per line, or the
// interpreter that reads the text for every run. Both give the same results
// and error codes; the interpreter stays as the reference.
enum class FormulaEvalMode { Program, Interpreter };

class CIndicatorDef
{
public:
    CIndicatorDef();
    CIndicatorDef(const CIndicatorDef&) = delete;
    CIndicatorDef& operator=(const CIndicatorDef&) = delete;
    virtual ~CIndicatorDef();

    // One record of the formula file at the file position. Read fails (and
    // leaves the definition's lists as far as they got) as ReadRecord does.
    BOOL Write(CFile& file) const;
    BOOL Read(CFile& file);
    // The same record as bytes: appended to out / taken from data, with the
    // bytes used. ReadRecord fails on a record cut short, one whose counts
    // ask for more records than the data holds (before reading them), and
    // one whose names break the rule of CheckDefinitionName; bStrict: also
    // on a record that does not look as AppendRecord writes one (bytes after
    // a text's NUL, a flag other than 0 or 1).
    void AppendRecord(std::string& out) const;
    BOOL ReadRecord(const char* pData, size_t nSize, size_t& nUsed, BOOL bStrict = FALSE);
    // Whether a strict ReadRecord would read a record there, and the bytes
    // it read, without keeping anything.
    static BOOL CheckRecord(const char* pData, size_t nSize, size_t& nUsed);

    // Gives every line a value array of n floats; values already computed
    // stay at the front, a new tail is not set. n = 0 frees the arrays.
    void SetBarCount(int n);
    // Clears every line's results (first 30000, end 0, not valid, zeros).
    void ResetResults();
    // Every line's results count as not computed (first 30000, end 0), the
    // values left as they are: a run over bars apart from those of the run
    // before names only what it wrote, and no line reads another's values
    // of bars that were not computed.
    void ForgetResultRanges();
    // Replaces this definition by a copy of another: texts, flags, records,
    // period and stored flag; not the binding, full code or index copy.
    void CopyFrom(const CIndicatorDef& other);
    // Appends a parameter with its default (all period values 0) or an
    // expression line, and returns it.
    CIndicatorParam& AddParam(const CString& strName, short nDefault);
    CIndicatorLine& AddLine(const CString& strName, const CString& strExpr, short nStyle = LINE_STYLE_LINE);
    // The first expression line or parameter of exactly that name, or NULL.
    CIndicatorLine* FindLine(const CString& strName) const;
    CIndicatorParam* FindParam(const CString& strName) const;

    // Fills m_pIndexBars with the Shanghai composite (bShanghai) or Shenzhen
    // component index's bars lined up by date with the bound bars; dates the
    // index file lacks stay zero. FALSE when the file cannot be read.
    BOOL LoadIndexBars(BOOL bShanghai);
    // LoadIndexBars, then binds the index copy as the bars to evaluate.
    BOOL BindIndexBars(BOOL bShanghai);

    // Evaluates every expression line over bars nFirst .. nLast (inclusive)
    // and keeps each line's results. 0 when no bars are bound.
    BOOL RunIndicator(int nFirst, int nLast);

    // Evaluates one formula text over the bound bars. pValues (nValues long,
    // zeroed) receives the values over the returned range nFirst..nLast;
    // nMode carries FORMULA_SERIES_ALLOWED in and FORMULA_SERIES_RESULT out.
    // Returns 0 or an error code 1..17.
    int EvalExpression(const CString& strText, float* pValues, int nValues, int& nFirst, int& nLast,
                       int& nMode);

    CString m_strName;
    int m_bIndexBars = 0;
    CString m_strDesc;
    BYTE m_bOverlay = 0;
    BYTE m_bShowDecimals = 1;
    std::vector<std::unique_ptr<CIndicatorParam>> m_params;
    std::vector<std::unique_ptr<CIndicatorRefLine>> m_refLines;
    std::vector<std::unique_ptr<CIndicatorLine>> m_lines;
    std::unique_ptr<FormulaBar[]> m_pIndexBars;

    // The binding, set by whoever evaluates the definition; never owned.
    const FormulaBar* m_pBars = nullptr;
    const float* m_pSar = nullptr;
    const float* m_pDplx = nullptr;
    const float* m_pGzzb = nullptr;
    const float* m_pNdb = nullptr;
    const float* m_pXdt = nullptr;
    const float* m_pSmx = nullptr;
    const float* m_pDdx = nullptr;
    const float* m_pDdxv = nullptr;
    const float* m_pDdy = nullptr;
    const float* m_pDdyv = nullptr;
    int m_nBarCount = 0;
    int m_nFirst = 0;
    int m_nEnd = 0;

    int m_nResultLen = 0;
    int m_nPeriod = 1;
    int m_nFullCode = 0;
    int m_bStored = 1;

    // Evaluation through the parsed form (default) or the interpreter.
    FormulaEvalMode m_evalMode = FormulaEvalMode::Program;

private:
    friend class formula::CFormulaEngine;
    void ClearRecords();
    BOOL RunIndicatorIn(int nFirst, int nLast, const FormulaEvalChain* pChain);
    int EvalLine(CIndicatorLine* pLine, const CString& strText, float* pValues, int nValues, int& nFirst,
                 int& nLast, int& nMode, const FormulaEvalChain* pChain);
    int EvalLineValue(formula::CFormulaEngine& engine, CIndicatorLine* pLine, const CString& strText, int& nFirst,
                      int& nLast, bool bSeriesAllowed, formula::PoolArray<float>& out, const FormulaEvalChain* pChain);
};

// TRUE when the name is one a user could have typed into the editor: printable
// ASCII and whole GBK double-byte characters only (no control character, no
// half character); the empty name counts.
BOOL IsTypeableName(const CString& strName);

// What is wrong with a name of a definition, by the one rule that the editor
// keeps where a name is typed and the reader keeps where a file is read, so a
// file this program wrote always reads back whole: every name is typeable
// (IsTypeableName), and the indicator's own is not empty.
enum IndicatorNameFault : int {
    NAME_OK = 0,
    NAME_EMPTY = 1,          // an indicator without a name
    NAME_NOT_TYPEABLE = 2,   // a control character (a pasted tab) or half a character
};
// bIndicator: the indicator's own name (else a parameter's or a line's).
int CheckDefinitionName(const CString& strName, BOOL bIndicator);

// Mode bits of EvalExpression.
enum : int {
    FORMULA_SERIES_ALLOWED = 1,
    FORMULA_SERIES_RESULT = 2,
};

// Error codes of the formula evaluator (2 and 9 are not used).
enum : int {
    FORMULA_OK = 0,
    FORMULA_ERR_LENGTH = 1,        // empty, or 256 characters or more
    FORMULA_ERR_PAREN = 3,         // unbalanced or misplaced ")"
    FORMULA_ERR_OPERATORS = 4,     // two operators in a row
    FORMULA_ERR_OPERANDS = 5,      // operand after operand (product, and-level)
    FORMULA_ERR_OPERAND = 6,       // empty operand, bad number, failure in a factor
    FORMULA_ERR_NAME = 7,          // unknown name, no "(", line without results
    FORMULA_ERR_LOGIC = 8,         // single "&" or "|", second comparison, bad "!"
    FORMULA_ERR_CLOSE = 10,        // no ")" before the end
    FORMULA_ERR_ARGCOUNT = 11,     // wrong number of arguments
    FORMULA_ERR_SERIES = 12,       // series where a single value is needed
    FORMULA_ERR_SUMOPERANDS = 13,  // operand after operand in a sum
    FORMULA_ERR_RANGE = 14,        // empty range, N not below the usable bars
    FORMULA_ERR_WINDOW = 15,       // N not whole, or below its least value
    FORMULA_ERR_SINGLE = 16,       // X of a window function is a single value
    FORMULA_ERR_DIVIDE = 17,       // division, MOD or SQRT of a too small value
};

// Texts are at most this many characters (without CR and LF).
constexpr int kMaxFormulaText = 255;
