// The sector index name file "Group\板块指数.BIM" as the main frame reads it
// into its code and name tables, then what walks the tables: the name
// lookup of every code, and the keyboard wizard listing each sector index
// by its code with the name the lookup gives.
//
// Input: the length (0: whole records, 1: a byte short, 2: a byte over), the
// byte that fills each record after its name, the number of records (up to
// 15), then each record's code (32 bits) and name bytes (a run of up to 64).
// Records are 16472 bytes, so the input holds what varies and the target
// lays the file out.
#include <memory>

#include "FuzzTarget.h"
#include "data/Goods.h"
#include "data/SectorIndexFile.h"
#include "dialogs/KeyWizardMatch.h"
#include "platform/File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const int nShape = in.Byte() % 3;
    const char cFill = static_cast<char>(in.Byte());
    const int nRecords = in.Byte() % 16;
    std::string file;
    std::vector<int> inputCodes;
    std::vector<std::string> fields;
    for (int i = 0; i < nRecords; ++i) {
        const uint32_t nCode = in.Long();
        std::string field = in.Run(64);
        field.resize(SECTOR_INDEX_RECORD_SIZE - SECTOR_INDEX_NAME_OFFSET, cFill);
        std::string record(SECTOR_INDEX_NAME_OFFSET, '\0');
        for (int b = 0; b < 4; ++b) record[static_cast<size_t>(b)] = static_cast<char>(nCode >> (8 * b));
        file += record + field;
        inputCodes.push_back(static_cast<int>(nCode));
        fields.push_back(field);
    }
    if (nShape == 1 && !file.empty()) file.pop_back();
    if (nShape == 2) file.push_back(cFill);

    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Reset();
    scratch.Write("Group/sector.BIM", file);
    std::string bytes;
    std::vector<int> codes{1};
    std::vector<CString> names{"before"};
    const BOOL bRead = ReadWholeFile("Group\\sector.BIM", bytes) && ReadSectorIndexRecords(bytes, codes, names);
    fuzz::FuzzCheck(bRead == (nShape == 0 && nRecords > 0), "whole records, and only they, are read");
    if (!bRead) {
        fuzz::FuzzCheck(codes.empty() && names.empty(), "a refused file leaves the tables empty");
        return 0;
    }
    fuzz::FuzzCheck(codes == inputCodes, "a code a record, in file order");
    fuzz::FuzzCheck(names.size() == codes.size(), "a name a code");
    for (size_t i = 0; i < names.size(); ++i) {
        std::string name = fields[i].substr(0, fields[i].find('\0'));
        if (!name.empty() && name[0] == '_') name.erase(0, 1);
        fuzz::FuzzCheck(std::string(names[i].GetString(), static_cast<size_t>(names[i].GetLength())) == name,
                        "the name up to its NUL, one leading '_' dropped");
    }

    // Every code finds the name of its first record.
    for (size_t i = 0; i < codes.size(); ++i) {
        CString strName = "none";
        fuzz::FuzzCheck(FindSectorIndexName(codes, names, codes[i], strName), "a code of the file is found");
        size_t nFirst = 0;
        while (codes[nFirst] != codes[i]) ++nFirst;
        fuzz::FuzzCheck(strName == names[nFirst], "the first record of a code names it");
    }

    // The keyboard wizard lists each sector index of the file by its code.
    std::vector<std::unique_ptr<CGoods>> owned;
    KeyWizardSource source;
    source.bStockOnly = true;
    source.sectorIndexName = [&](int nCode, CString& strName) {
        return FindSectorIndexName(codes, names, nCode, strName);
    };
    for (int nCode : codes) {
        if (!IsSectorIndexCode(nCode)) continue;
        auto p = std::make_unique<CGoods>();
        p->m_nCode = nCode;
        p->SetTypeMask();
        source.stocks.push_back(p.get());
        owned.push_back(std::move(p));
    }
    for (CGoods* p : source.stocks) {
        CString strTyped;
        strTyped.Format("%ld", static_cast<long>(p->GetFullCode()));
        CString strName;
        FindSectorIndexName(codes, names, p->GetFullCode(), strName);
        bool bListed = false;
        for (const auto& e : BuildKeyWizardEntries(strTyped, source))
            bListed = bListed || (e->m_strCode == strTyped && e->m_strText == strTyped + "  " + strName);
        fuzz::FuzzCheck(bListed, "a sector index is listed with its code and name");
    }
    return 0;
}
