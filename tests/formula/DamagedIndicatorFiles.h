// Damaged indicator files of a given size, for the formula file's tests and
// its benchmark: crafted ones that make the search for an intact tail try
// many long records, and a user's long file with one record damaged.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"

namespace formulatest {

// How the crafted records' parameter counts are set.
enum class CraftedCounts {
    Largest,  // 32767 each, more than the file holds
    Fitting,  // as many as the rest of the file holds
};

// nBytes of records that all fail, each after reading as far as its count
// allows: from offset 2 on, every 208 bytes a record header (a one-letter
// name, the rest zeros, the parameter count at 162), and all the bytes
// between zeros, so that the parameters of one header run over the next
// ones (208 is four parameters: the headers fall in their values). The
// first has no name, so everything after it is searched for an intact tail.
inline std::string CraftedIndicatorFile(size_t nBytes, CraftedCounts counts)
{
    constexpr size_t kStride = 208, kCountAt = 162, kParamsAt = 164, kParam = 52;
    std::string bytes(nBytes, '\0');
    if (nBytes >= 2)
        bytes[0] = 1;
    for (size_t at = 2; at + kParamsAt <= nBytes; at += kStride) {
        bytes[at] = at == 2 ? '\0' : 'A';
        size_t n = 32767;
        if (counts == CraftedCounts::Fitting) {
            const size_t nLeft = nBytes - (at + kParamsAt);
            n = std::min<size_t>(n, nLeft >= 4 ? (nLeft - 4) / kParam : 0);
        }
        bytes[at + kCountAt] = static_cast<char>(n & 0xFF);
        bytes[at + kCountAt + 1] = static_cast<char>((n >> 8) & 0xFF);
    }
    return bytes;
}

// A user's file of about nBytes: definitions "U10000", "U10001", ... with
// two parameters and three lines each, the third one's name zeroed, so the
// rest is found only by the search for an intact tail. *pnDefs: how many
// definitions the file holds.
inline std::string LongFileWithADamagedRecord(size_t nBytes, size_t* pnDefs = nullptr)
{
    std::vector<std::unique_ptr<CIndicatorDef>> defs;
    std::vector<const CIndicatorDef*> pointers;
    size_t nSize = 2;
    for (int i = 0; nSize < nBytes; i++) {
        auto def = std::make_unique<CIndicatorDef>();
        def->m_strName = CString(("U" + std::to_string(10000 + i)).c_str());
        def->m_strDesc = "均线";
        def->AddParam("N", 5);
        def->AddParam("M", 10);
        def->AddLine("MA1", "MA(CLOSE,N)");
        def->AddLine("MA2", "MA(CLOSE,M)");
        def->AddLine("DIF", "MA1-MA2", LINE_STYLE_STICK);
        std::string rec;
        def->AppendRecord(rec);
        nSize += rec.size();
        pointers.push_back(def.get());
        defs.push_back(std::move(def));
    }
    std::string bytes = MakeIndicatorFile(pointers);
    const size_t nRecord = (bytes.size() - 2) / pointers.size();
    if (pointers.size() > 2)
        bytes.replace(2 + 2 * nRecord, 32, 32, '\0');
    if (pnDefs)
        *pnDefs = pointers.size();
    return bytes;
}

}  // namespace formulatest
