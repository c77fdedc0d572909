// The application's formula list: every known indicator definition, owned,
// sorted by name in byte order with unique names; loaded from the formula
// file "TVORK.ind" (or its backup) with five built-in indicators added, and
// saved back without the built-ins.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/CString.h"

class CIndicatorDef;

// The most definitions an indicator file holds: its count is a signed 16-bit
// number.
constexpr int kMaxIndicatorRecords = 32767;

// What a change of the formula list tells with its announcement when an
// indicator took a new name: whatever shows it by name (a chart's panes, an
// indicator button) takes the new one in its place.
struct IndicatorRename
{
    CString strOld;
    CString strNew;
};

class CFormulaList
{
public:
    CFormulaList();
    ~CFormulaList();
    CFormulaList(const CFormulaList&) = delete;
    CFormulaList& operator=(const CFormulaList&) = delete;

    // Inserts the definition at its place by name and takes it: its index, or
    // -1 when the name is already there (the caller keeps the definition).
    int AddFormula(CIndicatorDef* pDef);
    // The definition with exactly that name, or NULL.
    CIndicatorDef* FindFormula(const CString& strName) const;
    // Removes and deletes the first definition of that name.
    void RemoveFormula(const CString& strName);
    void ClearFormulas();
    int GetCount() const { return static_cast<int>(m_formulas.size()); }
    // The definitions that belong in the formula file (not the built-ins);
    // at most kMaxIndicatorRecords fit in it, and whoever adds one checks.
    int GetStoredCount() const;
    CIndicatorDef* GetAt(int i) const;

    // Fills the list from "TVORK.ind" in the application folder ("TVORKBak.ind"
    // when the main file is shorter than 2048 bytes and not whole), then adds
    // the built-ins. A main file that did not load whole is kept at once under
    // the first free name of "TVORKBak.ind", "TVORKBak2.ind" .. "TVORKBak9.ind"
    // (KeepDamagedCopy), so no backup is ever written over.
    void LoadFormulas();
    // Writes the stored definitions (not the built-ins) to "TVORK.ind",
    // replacing the file whole; more than the file can hold writes nothing.
    // A main file that did not load whole and could not be kept at the start
    // is kept now; when it still cannot be, nothing is written.
    BOOL SaveFormulas();
    // What the last load found wrong with the formula file, for the user; empty
    // when it loaded whole.
    const CString& GetLoadNote() const { return m_strLoadNote; }
    // Adds the built-in indicators XDT, NDB, SMX, DDX and DDY unless the list
    // already holds a definition of that name.
    void AddBuiltinFormulas();

private:
    // Keeps the damaged main file's bytes beside the backups; the name used,
    // empty when none could be written.
    CString KeepDamagedMainFile(const std::string& bytes);

    std::vector<std::unique_ptr<CIndicatorDef>> m_formulas;
    // The main file did not load whole and is not kept yet: the next save
    // keeps it before writing over it.
    BOOL m_bKeepMainFile = FALSE;
    // The definitions came from the backup file (the main file was damaged).
    BOOL m_bReadBackup = FALSE;
    CString m_strLoadNote;
};

// An indicator file (formula file or exchange file): an int16 count and that
// many records. Every record that reads is taken, also beyond a count that
// was damaged, up to kMaxIndicatorRecords. After a record that does not read
// (cut by the end of the data, counts beyond it, no name or a name no user
// could have typed), the records are taken again from the first offset where
// well-formed records follow one another to the end of the data, if there is
// one and the search finds it within a number of bytes read in proportion to
// the data's length. FALSE when the file cannot be read. *pbWhole (when given)
// is FALSE when some of it could not be read: damaged, cut, over the limit,
// or no indicator file at all. *pnBeyond: as ParseIndicatorFile's.
BOOL ReadIndicatorFile(const CString& strPath, std::vector<std::unique_ptr<CIndicatorDef>>& defs,
                       BOOL* pbWhole = nullptr, int* pnBeyond = nullptr);
// TRUE when the bytes were read whole: the count matches the records and no
// byte is left over. *pnRead (when given): the bytes the record reader read
// in all, a byte counted again each time another try reads it. *pnBeyond
// (when given): the well-formed records after the first kMaxIndicatorRecords,
// which are not taken; 0 when the file is within the limit.
BOOL ParseIndicatorFile(const std::string& bytes, std::vector<std::unique_ptr<CIndicatorDef>>& defs,
                        size_t* pnRead = nullptr, int* pnBeyond = nullptr);
// The bytes of an indicator file holding these definitions.
std::string MakeIndicatorFile(const std::vector<const CIndicatorDef*>& defs);
