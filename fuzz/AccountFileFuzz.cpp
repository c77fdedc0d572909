// The account book's outside input and what it does with it: an account
// file read from the account folder, an old-format file converted (the
// folder conversion too), or an exported text imported; then the records
// shown as the ledger's rows and walked into the profit and holdings views
// (valued at the last close of a day file the input also writes), saved and
// read back, and exported and imported again.
//
// Input: the reader (byte), the stock's day file (a run), the bytes.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "DataTreeFuzz.h"
#include "FuzzGui.h"
#include "PortfolioViewsFuzz.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "platform/ControlBytes.h"
#include "platform/File.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"
#include "portfolio/AccountFile.h"
#include "portfolio/AccountText.h"
#include "portfolio/HoldingHistory.h"
#include "portfolio/OldAccountConvert.h"
#include "portfolio/PortfolioDlg.h"
#include "portfolio/PortfolioStats.h"

namespace {

// The ledger's rows and both statistics views over the whole time. A
// dividend, bonus or rights issue works from the holding before its date
// (none when that is less than nothing), whatever the order the records
// were entered in: numbered the other way round, each works from the same.
void ShowViews(const std::vector<AccountRecord>& records)
{
    CPortfolioDlg dlg;
    dlg.m_records = records;
    std::vector<AccountRecord> reversed = records;
    for (size_t i = 0; i < reversed.size(); ++i) reversed[i].sequence = static_cast<int32_t>(reversed.size() - i);
    const int n = static_cast<int>(records.size());
    const CHoldingHistory holdings(records.data(), n);
    const CHoldingHistory holdingsReversed(reversed.data(), n);
    for (size_t i = 0; i < records.size(); ++i) {
        const AccountRecord& rec = records[i];
        const std::vector<CString> row = dlg.LedgerRowTexts(rec);
        fuzz::FuzzCheck(row.size() == 11, "a ledger row has its eleven columns");
        (void)FormatRecordDate(rec.date);
        const int nBefore = CountSharesBefore(rec.date, GetRecordCode(rec), records.data(), n);
        if (!IsCorporateAction(rec.type)) continue;
        fuzz::FuzzCheck(holdings.SharesWorkedFrom(rec) == std::max(0, nBefore),
                        "an action works from the holding before its date");
        fuzz::FuzzCheck(holdingsReversed.SharesWorkedFrom(reversed[i]) == holdings.SharesWorkedFrom(rec),
                        "an action's holding does not follow the order of entry");
    }
    fuzz::WalkStatisticsViews(records);
}

// Saved through the account file and read again: the same records.
void SaveAndRead(const AccountFileHeader& header, const std::vector<AccountRecord>& records)
{
    const CString path = AccountFilePath(PortfolioFolder(), "fuzz");
    MakeSureDirectoryPathExists(path);
    if (!SaveAccountFile(path, header, records)) return;
    AccountFileHeader back;
    std::vector<AccountRecord> again;
    fuzz::FuzzCheck(ReadAccountFile(path, back, again) == ACCOUNT_READ_OK, "a saved account reads");
    fuzz::FuzzCheck(again.size() == records.size(), "a saved account keeps its records");
    for (size_t i = 0; i < records.size(); ++i)
        fuzz::FuzzCheck(std::memcmp(&again[i], &records[i], sizeof(AccountRecord)) == 0, "records read back as written");
}

// The literals of this build are GBK (./test's replay) rather than UTF-8
// (scripts/fuzz.sh): an exported line is then whole GBK text.
constexpr bool kGbkLiterals = sizeof("元") == 3;

// A record the dialogs could have made: a date of four digits, a code of
// letters and digits (a stock's code as the lists offer it), numbers a line
// writes and reads back (the import takes what is no finite number of a
// float's range as 0).
bool DialogMade(const AccountRecord& rec)
{
    const CString date = FormatRecordDate(rec.date);
    const CString code = GetRecordCode(rec);
    for (int i = 0; i < code.GetLength(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(code[i])) || static_cast<unsigned char>(code[i]) >= 0x80) return false;
    auto plain = [](double d) { return std::isfinite(d) && std::fabs(d) < 3.0e38; };
    return date.GetLength() == 10 && date[0] != '0' && date[0] != '-' && plain(rec.amount) && plain(rec.price) &&
           plain(rec.rate) && plain(rec.fee);
}

// The same value, a NaN being the same as a NaN.
template <class T>
bool Same(T a, T b)
{
    return a == b || (a != a && b != b);
}

// An exported line cut short at every byte books no figure it did not hold.
// Alone, a cut is refused or, cut at a field's end, reads as a whole plain
// line: the same operation on the same stock (a remark without " )" is the
// line's or empty); a cut inside a field is refused whatever the remark
// holds. After a whole exported line (the file a partial copy leaves) only
// the whole line is taken, and the cut one is counted.
void CutAnywhere(const AccountRecord& rec, const std::string& line)
{
    AccountRecord deposit = MakeEmptyRecord();
    deposit.type = OP_DEPOSIT;
    deposit.date = 1272931200;
    const std::string first = FormatAccountLine(deposit, "").str();
    for (size_t n = 0; n + 2 < line.size(); ++n) {
        const std::string cut = line.substr(0, n);
        AccountRecord back;
        if (ParseAccountLine(CString(cut), back)) {
            fuzz::FuzzCheck(line[n] == '\t', "a line cut inside a field books nothing");
            fuzz::FuzzCheck(back.type == rec.type && back.sequence == rec.sequence, "a cut line is the same operation");
            fuzz::FuzzCheck(GetRecordCode(back) == GetRecordCode(rec), "a cut line is the same stock");
            if (GetRecordRemark(rec).Find(" )") < 0) {
                fuzz::FuzzCheck(GetRecordRemark(back).IsEmpty() || GetRecordRemark(back) == GetRecordRemark(rec),
                                "a cut line keeps its remark or none");
            }
        }
        AccountTextDamage damage;
        const std::vector<AccountRecord> file = ParseAccountText(first + cut, &damage);
        fuzz::FuzzCheck(file.size() == 1, "after a whole exported line a cut one books nothing");
        fuzz::FuzzCheck(damage.nLines == (n == 0 ? 0 : 1), "a cut line is counted");
    }
}

// Exported and imported: every exported line is read as the same operation.
// A line of whole GBK text (every line of a GBK build; in the UTF-8 build those
// without a literal of odd length) of a record the dialogs could have made
// comes back whole: every number as it was (the time, price, quantity, rate,
// fee and amount, whatever the tax settings), exported again it is the same
// line, and a remark as a dialog takes it (whole characters, no control byte)
// is kept as it was; the first few lines are cut at every byte.
void ExportAndImport(const std::vector<AccountRecord>& records)
{
    int nCut = 8;  // records whose line is cut at every byte
    for (const AccountRecord& rec : records) {
        const CString line = FormatAccountLine(rec, LookupStockName(GetRecordCode(rec)));
        if (line.IsEmpty()) continue;
        const std::vector<AccountRecord> back = ParseAccountText(line.str());
        for (const AccountRecord& r : back) fuzz::FuzzCheck(r.type >= OP_DEPOSIT && r.type <= OP_RIGHTS, "imports are operations");
        const std::string body = line.str().substr(0, line.str().size() - 2);
        const std::string end = std::string("\t") + "完";
        fuzz::FuzzCheck(body.size() >= end.size() && body.compare(body.size() - end.size(), end.size(), end) == 0,
                        "an exported line ends in its closing field");
        fuzz::FuzzCheck(!kGbkLiterals || IsGbkText(body), "an exported line is whole GBK text");
        if (!DialogMade(rec) || !IsGbkText(body)) continue;
        fuzz::FuzzCheck(back.size() == 1, "an exported line imports as one operation");
        if (back.size() != 1) continue;
        const AccountRecord& r = back[0];
        fuzz::FuzzCheck(r.type == rec.type && r.sequence == rec.sequence, "the same operation");
        fuzz::FuzzCheck(r.date == rec.date, "the same time");
        fuzz::FuzzCheck(GetRecordCode(r) == GetRecordCode(rec), "the same stock");
        fuzz::FuzzCheck(r.quantity == rec.quantity && Same(r.price, rec.price) && Same(r.rate, rec.rate) &&
                            Same(r.fee, rec.fee) && Same(r.amount, rec.amount),
                        "the same figures");
        const std::string remark = GetRecordRemark(rec).str();
        const bool bTypeable = IsGbkText(remark) && FindControlByte(remark) == std::string::npos;
        if (bTypeable) fuzz::FuzzCheck(GetRecordRemark(r).str() == remark, "a remark as typed survives");
        fuzz::FuzzCheck(FormatAccountLine(r, LookupStockName(GetRecordCode(r))) == line, "exported again, the same line");
        if (bTypeable && nCut-- > 0) CutAnywhere(rec, line.str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The widget application (the account book's and the download dialog's
    // window objects, never shown) and unattended answers.
    fuzz::InitGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const BYTE byReader = in.Byte();
    const std::string dayFile = in.Run(56 * 4);
    const std::string bytes = in.Rest();

    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Reset();
    CGoods* pStock = fuzz::EnsureStock(600000, "浦发银行");
    fuzz::EnsureStock(1000002, "万科Ａ");
    CreateDirectory("data");
    CreateDirectory("data\\shanghai");
    CreateDirectory("data\\shanghai\\hisday");
    if (pStock) SaveFileAtomically(pStock->GetHisDayFilePath(1), dayFile);

    AccountFileHeader header = MakeAccountHeader("", 0);
    std::vector<AccountRecord> records;
    switch (byReader % 4) {
    case 0: {
        const CString path = AccountFilePath(PortfolioFolder(), "HH");
        MakeSureDirectoryPathExists(path);
        SaveFileAtomically(path, bytes);
        if (ReadAccountFile(path, header, records) != ACCOUNT_READ_OK) {
            fuzz::FuzzCheck(records.empty(), "a damaged account reads no records");
            return 0;
        }
        fuzz::FuzzCheck(ACCOUNT_HEADER_SIZE + records.size() * ACCOUNT_RECORD_SIZE <= bytes.size(),
                        "records within the file");
        break;
    }
    case 1:
        ConvertOldAccountBytes(bytes, header, records);
        fuzz::FuzzCheck(records.size() <= 2 * (bytes.size() / OLD_ACCOUNT_RECORD_SIZE), "converted records within the file");
        for (const AccountRecord& rec : records)
            fuzz::FuzzCheck(GetRecordCode(rec).GetLength() <= 9 && GetRecordRemark(rec).GetLength() <= 79,
                            "texts within their fields");
        break;
    case 2: {
        // The folder conversion writes the account files of the old ones.
        scratch.Write("PRV/HHold.DAT", bytes);
        std::vector<CString> failed;
        ConvertOldAccounts(PortfolioFolder(), &failed);
        const CString path = AccountFilePath(PortfolioFolder(), "old");
        if (ReadAccountFile(path, header, records) != ACCOUNT_READ_OK) records.clear();
        break;
    }
    default:
        records = ParseAccountText(bytes);
        for (const AccountRecord& rec : records)
            fuzz::FuzzCheck(rec.type >= OP_DEPOSIT && rec.type <= OP_RIGHTS, "imports are operations");
        break;
    }
    ShowViews(records);
    SaveAndRead(header, records);
    ExportAndImport(records);
    return 0;
}
