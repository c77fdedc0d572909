// The three import files parsed into table rows, malformed records included.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DbImportTestSupport.h"
#include "TestSupport.h"
#include "net/DbImportRecords.h"

using namespace dbimporttest;

namespace {

const BYTE* Bytes(const std::string& s)
{
    return reinterpret_cast<const BYTE*>(s.data());
}

CDbValue Text(const char* s)
{
    return CDbValue::Text(s);
}

// ---------------------------------------------------------------------------
// Shareholder file

TEST(HolderRecordTest, RecordGivesTheRowOfItsSevenColumns)
{
    Holder h;
    h.name = "中国平安";
    h.vol = 1500000.0f;
    h.rate = 12.5f;
    CDbRow row;
    ASSERT_EQ(ImportRecordToRow(IMPORT_HOLDER, Bytes(HolderBytes(h)), row), ROW_INSERT);
    const CDbRow expected = {CDbValue::Integer(600), CDbValue::Integer(1), Text("中国平安"),
                             CDbValue::Real(1500000.0), CDbValue::Real(12.5), CDbValue::Null(),
                             Text("2009-12-31 00:00:00")};
    EXPECT_EQ(row, expected);
}

TEST(HolderRecordTest, FieldsAreCutAtTheirLimits)
{
    Holder h;
    h.name = std::string(100, 'N');          // fills the field, no NUL
    h.date = "2009-12-31 00:00:00.000";      // 22 bytes, no NUL
    h.vol = 123456789.0f;                    // float32 keeps 123456792
    h.rate = 0.12345f;                       // three decimals kept
    const HolderDetailRecord rec = DecodeHolderRecord(Bytes(HolderBytes(h)));
    EXPECT_EQ(rec.m_strHolderName.GetLength(), 100);
    EXPECT_EQ(rec.m_strChangedDate, CString("2009-12-31 00:00:00"));
    CDbRow row;
    ASSERT_EQ(HolderRecordToRow(rec, row), ROW_INSERT);
    EXPECT_EQ(row[3], CDbValue::Real(123456792.0));
    EXPECT_EQ(row[4], CDbValue::Real(0.123));
}

TEST(HolderRecordTest, HoldingTypeMustBeANumber)
{
    struct Case
    {
        const char* type;
        DbRowResult result;
        CDbValue value;
    } cases[] = {
        {"", ROW_INSERT, CDbValue::Null()},
        {"2", ROW_INSERT, CDbValue::Integer(2)},
        {" 3 ", ROW_INSERT, CDbValue::Integer(3)},
        {"-1", ROW_INSERT, CDbValue::Integer(-1)},
        {"1.5", ROW_INSERT, CDbValue::Real(1.5)},
        {"abc", ROW_REFUSE, CDbValue()},
        {"1);drop", ROW_REFUSE, CDbValue()},
        {"NULL", ROW_REFUSE, CDbValue()},
        {".", ROW_REFUSE, CDbValue()},
        {"1e5", ROW_REFUSE, CDbValue()},
        {"0x10", ROW_REFUSE, CDbValue()},
    };
    for (const Case& c : cases) {
        Holder h;
        h.type = c.type;
        CDbRow row;
        EXPECT_EQ(ImportRecordToRow(IMPORT_HOLDER, Bytes(HolderBytes(h)), row), c.result) << c.type;
        if (c.result == ROW_INSERT) {
            ASSERT_EQ(row.size(), 7u);
            EXPECT_EQ(row[5], c.value) << c.type;
        } else {
            EXPECT_TRUE(row.empty()) << c.type;
        }
    }
}

TEST(HolderRecordTest, TextsAreTakenAsTheyStand)
{
    // Quotes are data now: the name goes in whole.
    Holder h;
    h.name = "O'Neil Capital";
    CDbRow row;
    ASSERT_EQ(ImportRecordToRow(IMPORT_HOLDER, Bytes(HolderBytes(h)), row), ROW_INSERT);
    EXPECT_EQ(row[2], Text("O'Neil Capital"));
}

TEST(HolderRecordTest, NumbersThatAreNoNumbersAreRefused)
{
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        Holder h;
        h.vol = bad;
        CDbRow row;
        EXPECT_EQ(ImportRecordToRow(IMPORT_HOLDER, Bytes(HolderBytes(h)), row), ROW_REFUSE);
        h.vol = 1;
        h.rate = -bad;
        EXPECT_EQ(ImportRecordToRow(IMPORT_HOLDER, Bytes(HolderBytes(h)), row), ROW_REFUSE);
    }
}

// ---------------------------------------------------------------------------
// Stock-code file

TEST(StockCodeRecordTest, SixCharacterCodesGiveRows)
{
    CDbRow row;
    ASSERT_EQ(ImportRecordToRow(IMPORT_STOCK_CODE, Bytes(StockCodeBytes({"600000", "浦发银行", 600})), row),
              ROW_INSERT);
    EXPECT_EQ(row, (CDbRow{Text("600000"), Text("浦发银行"), CDbValue::Integer(600)}));
    // A name that fills its 12 bytes stops there.
    ASSERT_EQ(ImportRecordToRow(IMPORT_STOCK_CODE, Bytes(StockCodeBytes({"000001", "ABCDEFGHIJKLMN", 1})), row),
              ROW_INSERT);
    EXPECT_EQ(row[1], Text("ABCDEFGHIJKL"));
}

TEST(StockCodeRecordTest, CodesOfAnotherLengthAreSkipped)
{
    for (const char* code : {"", "60000", "6000001", "60000012"}) {
        CDbRow row;
        EXPECT_EQ(ImportRecordToRow(IMPORT_STOCK_CODE, Bytes(StockCodeBytes({code, "name", 1})), row), ROW_SKIP)
            << code;
        EXPECT_TRUE(row.empty());
    }
}

// ---------------------------------------------------------------------------
// Main-force file

TEST(MainForceRecordTest, RecordGivesTheRowWithWideBlanksRemoved)
{
    MainForce m;
    m.office[0] = "国泰君" "\xA1\xA1" "安证";  // GBK bytes: an ideographic space inside
    m.money[0] = 12345.5f;
    CDbRow row;
    ASSERT_EQ(ImportRecordToRow(IMPORT_MAIN_FORCE, Bytes(MainForceBytes(m)), row), ROW_INSERT);
    CDbRow expected = {Text("600000"), CDbValue::Integer(1), Text("2010-05-06"), Text("国泰君安证"),
                       CDbValue::Real(12345.5)};
    for (int i = 1; i < 5; ++i) {
        expected.push_back(Text(""));
        expected.push_back(CDbValue::Real(0.0));
    }
    EXPECT_EQ(row, expected);
}

TEST(MainForceRecordTest, FieldLimitsAndDoubleByteStepping)
{
    MainForce m;
    m.code = "12345678";                          // 8 bytes, no NUL
    m.date = std::string(32, '9');                // 32 bytes, no NUL
    m.office[1] = "\xA1\xA1\xA1\xA1";             // only ideographic spaces
    m.office[2] = "\xB0\xA1\xA1\xC0";             // 啊 then another character: no blank between them
    m.office[3] = std::string(100, 'x');          // fills its field
    m.money[4] = 0.125f;                          // two decimals kept
    const MainForceRecord rec = DecodeMainForceRecord(Bytes(MainForceBytes(m)));
    EXPECT_EQ(rec.m_strCode, CString("12345678"));
    EXPECT_EQ(rec.m_strReleasedDate, CString(std::string(19, '9')));
    EXPECT_TRUE(rec.m_strSalesName[1].IsEmpty());
    EXPECT_EQ(rec.m_strSalesName[2], CString("\xB0\xA1\xA1\xC0"));
    EXPECT_EQ(rec.m_strSalesName[3].GetLength(), 100);
    CDbRow row;
    ASSERT_EQ(MainForceRecordToRow(rec, row), ROW_INSERT);
    EXPECT_EQ(row[12], CDbValue::Real(RoundFloatField(0.125f, 2)));
}

TEST(MainForceRecordTest, AnAmountThatIsNoNumberRefusesTheRecord)
{
    MainForce m;
    m.money[3] = std::numeric_limits<float>::quiet_NaN();
    CDbRow row;
    EXPECT_EQ(ImportRecordToRow(IMPORT_MAIN_FORCE, Bytes(MainForceBytes(m)), row), ROW_REFUSE);
}

// ---------------------------------------------------------------------------
// Whole files

TEST(ImportFileTest, HeaderAndWholeRecords)
{
    struct Case
    {
        DbImportKind kind;
        size_t length;
        BOOL ok;
        int count;
    } cases[] = {
        {IMPORT_HOLDER, 8 + 148 * 3 + 100, TRUE, 3},
        {IMPORT_HOLDER, 8, TRUE, 0},
        {IMPORT_HOLDER, 5, FALSE, 0},
        {IMPORT_HOLDER, 0, FALSE, 0},
        {IMPORT_STOCK_CODE, 24 * 5 + 10, TRUE, 5},
        {IMPORT_STOCK_CODE, 0, TRUE, 0},
        {IMPORT_STOCK_CODE, 23, TRUE, 0},
        {IMPORT_MAIN_FORCE, 8, TRUE, 0},
        {IMPORT_MAIN_FORCE, 7, FALSE, 0},
        {IMPORT_MAIN_FORCE, 8 + 564 * 2 + 563, TRUE, 2},
    };
    for (const Case& c : cases) {
        std::string bytes(c.length, 'x');
        if (c.length >= 8) bytes.replace(0, 8, "20100506");
        DbImportFile file;
        EXPECT_EQ(SplitImportFile(c.kind, bytes, file), c.ok) << c.kind << " " << c.length;
        EXPECT_EQ(file.nCount, c.count) << c.kind << " " << c.length;
        EXPECT_EQ(file.records.size(), static_cast<size_t>(c.count) * GetDbImportFormat(c.kind).nRecordSize);
        if (c.ok && c.kind != IMPORT_STOCK_CODE) {
            EXPECT_EQ(file.strHeader, CString("20100506"));
            EXPECT_EQ(file.records.data(), bytes.data() + 8);
        }
    }
}

TEST(ImportFileTest, HeaderEndsAtItsFirstNul)
{
    DbImportFile file;
    ASSERT_TRUE(SplitImportFile(IMPORT_MAIN_FORCE, std::string("2010\0\0\0\0", 8), file));
    EXPECT_EQ(file.strHeader, CString("2010"));
    EXPECT_EQ(file.nCount, 0);
}

TEST(ImportFileTest, SpecsNameTheServerFilesAndTables)
{
    EXPECT_STREQ(GetDbImportFormat(IMPORT_HOLDER).pszKind, "GD10");
    EXPECT_STREQ(GetDbImportFormat(IMPORT_STOCK_CODE).pszKind, "STB");
    EXPECT_STREQ(GetDbImportFormat(IMPORT_MAIN_FORCE).pszKind, "ZLTC");
    EXPECT_STREQ(GetDbImportFormat(IMPORT_HOLDER).pszServerFile, "vaskeldata/gd10.dat");
    EXPECT_STREQ(GetDbImportFormat(IMPORT_STOCK_CODE).pszTempFile, "temp\\Gd.stb");
    EXPECT_EQ(GetDbImportFormat(IMPORT_STOCK_CODE).pszSettingsKey, nullptr);
    EXPECT_STREQ(GetDbImportFormat(IMPORT_MAIN_FORCE).pszSettingsKey, "ZLLastRecv");
}

}  // namespace
