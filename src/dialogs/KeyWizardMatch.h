// What the keyboard wizard lists for a typed text: numbered screen
// commands, stocks by code or pinyin initials, indicators by name and the
// letter commands, kept in one order (kind, text, code). No windows: the
// wizard dialog and the callers that drive it unseen share it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/CString.h"

class CGoods;

// One line of the wizard's list.
struct KeyWizardEntry
{
    int m_nKind = 0;   // 1: a command code; 2: a stock, a sector index or an indicator
    CString m_strCode; // what the caller receives
    CString m_strText; // the line shown
};

// What the list is built from.
struct KeyWizardSource
{
    std::vector<CGoods*> stocks;
    std::vector<CString> indicatorNames;
    // The user's own sectors, in the order the sector files list them.
    std::vector<CString> userGroupNames;
    // The sort-order codes are offered only over a quote list.
    bool bQuoteListShown = false;
    bool bStockOnly = false;
    // Stocks of these types only (CGoods::m_nTypeMask); 0: every stock.
    int nTypeMask = 0;
    // The name of a sector index; FALSE when it has none (no entry then).
    std::function<BOOL(int nCode, CString& strName)> sectorIndexName;
};

// Byte order of GBK texts (unsigned), as the list sorts them.
int CompareGbk(const CString& a, const CString& b);

// Inserts at the entry's place (kind, text, code); an entry equal to one
// present is dropped instead.
void InsertKeyWizardEntry(std::vector<std::unique_ptr<KeyWizardEntry>>& entries,
                          std::unique_ptr<KeyWizardEntry> pEntry);

// Every entry the typed text (upper case, at most six characters) stands
// for; empty for an empty text.
std::vector<std::unique_ptr<KeyWizardEntry>> BuildKeyWizardEntries(const CString& strTyped,
                                                                    const KeyWizardSource& source);

// The source of the running program: the stock table, the formula list,
// the sectors of "自定义板块" and the sector index names of the view.
KeyWizardSource MakeKeyWizardSource(bool bStockOnly, bool bQuoteListShown,
                                    const std::vector<CString>& userGroupNames);
