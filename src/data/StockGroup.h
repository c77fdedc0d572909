// Sectors (板块): named lists of stocks, grouped in sector classes. Every class
// but the built-in system class "系统板块类" is a folder under the application
// folder with one ".BLK" file per sector, a bare array of little-endian 32-bit
// full codes. The system class's sectors are computed from the type masks.
#pragma once

#include <vector>

#include "platform/CString.h"

class CGoods;
class CWorkerProgressDlg;

// The built-in class and the user's own class.
extern const char* const SYSTEM_GROUP_CLASS;
extern const char* const SELF_GROUP_CLASS;
// The class the user's own sectors are in under its current name: the
// default class of the sector dialogs ([GroupSet] DefaultClass, which a
// rename of the class carries along), SELF_GROUP_CLASS when none is set.
CString GetUserGroupClass();

class CStockGroup
{
public:
    CStockGroup();
    virtual ~CStockGroup();

    // Loads the sector named by m_strClass and m_strName (m_nTypeMask for the
    // system class); falls back to m_strPath when that gives no stock.
    void LoadGroup();
    // Loads the sector from an explicit ".BLK" or ".BIL" path and derives its
    // name from the file name.
    void LoadFromPath(const CString& strPath);
    // Rebuilds m_arStocks from the stock table (system sector with a mask) or
    // from m_arCodes; the number of records offered.
    int RefreshStocks();
    // Adds a record at its place; its index, or -1 when it is already there
    // (or compares equal to one that is).
    int InsertStock(CGoods* pGoods);
    // Removes the first entry of the record; m_arCodes stays as it is.
    void RemoveStock(CGoods* pGoods);
    // Reverses m_arStocks and rebuilds m_arCodes in the new order.
    void ReverseStocks();
    int IndexOfStock(int nFullCode) const;
    // The code after (before) the given one, wrapping round; an empty sector
    // gives the code back, a code not in the sector -1.
    int GetNextCode(int nFullCode) const;
    int GetPrevCode(int nFullCode) const;
    CString GetClassName() const { return m_strClass; }
    // Makes this the n-th sector of the system class.
    void SetSystemGroup(short nIndex);
    // Makes this the stock's market order and loads it: the system sector of
    // its kind, or, when that does not hold the stock, every stock of its own
    // type, in code order.
    void LoadMarketOrder(const CGoods& stock);
    // Writes m_arStocks to the sector file.
    BOOL Save();

public:
    int m_nTypeMask = 0;             // system sector's type mask, 0 for file sectors
    CString m_strClass;
    CString m_strName;
    std::vector<DWORD> m_arCodes;    // full codes in file (or stock-table) order
    short m_nSortField = -1;         // field id; -1 by market, kind and code
    signed char m_nSortDir = 0;      // 1 ascending, -1 descending, 0 unsorted
    // Display order; the records belong to the stock table, never to the sector.
    std::vector<CGoods*> m_arStocks;
    std::vector<CString> m_arCodeTexts;  // "%ld" of the codes, system loads only
    std::vector<CString> m_arNames;      // names parallel to m_arCodeTexts
    CString m_strIndicator;          // "definition-line" the indicator sort uses
    CString m_strPath;               // explicit source path of LoadFromPath
};

// -- sector classes
// "系统板块类", then every custom class whose folder exists: the user's own
// class (GetUserGroupClass) and "自定义板块", the classes made or renamed
// here, and any folder of the application folder holding sector files.
void ListGroupClasses(std::vector<CString>& classes);
BOOL GroupClassExists(const CString& strClass);
BOOL CreateGroupClass(const CString& strClass);
// Deletes the files of the class folder, then the folder; TRUE when the
// folder was removed.
BOOL DeleteGroupClass(const CString& strClass);
BOOL RenameGroupClass(const CString& strOld, const CString& strNew);

// -- sector files
// The sector names of a class (category names for the system class).
void ListGroups(const CString& strClass, std::vector<CString>& groups);
BOOL GroupFileExists(const CString& strClass, const CString& strGroup);
// TRUE when the sector file is missing or empty.
BOOL GroupFileExistsInGroupDir(const CString& strClass, const CString& strGroup);
// TRUE when the sector holds no stock: its file is missing or 0 bytes long
// (FALSE for the system class, whose sectors are never empty files).
BOOL IsGroupFileEmpty(const CString& strClass, const CString& strGroup);
BOOL CreateGroupFile(const CString& strClass, const CString& strGroup);
BOOL WriteGroupStocks(const CString& strClass, const CString& strGroup, const std::vector<CGoods*>& stocks);
BOOL WriteGroupFile(const CString& strClass, const CString& strGroup, const std::vector<DWORD>& codes);
BOOL DeleteGroupFile(const CString& strClass, const CString& strGroup);
BOOL RenameGroupFile(const CString& strClass, const CString& strOld, const CString& strNew);
// Edits of the sector file as it stands at that moment, never of a copy read
// before: the codes missing from it are added at its end; every entry of the
// codes is removed from it (a missing file is not made). TRUE when the file
// holds (no longer holds) them; FALSE, the file as it was, when it cannot be
// read or written.
BOOL AddCodesToGroupFile(const CString& strClass, const CString& strGroup, const std::vector<DWORD>& codes);
BOOL RemoveCodesFromGroupFile(const CString& strClass, const CString& strGroup, const std::vector<DWORD>& codes);
BOOL IsStockInGroup(const CString& strClass, const CString& strGroup, int nFullCode);
void ReadGroupStocks(const CString& strClass, const CString& strGroup, std::vector<CGoods*>& stocks);
// Copies a sector into another class, or within one class as "复件 ..." .
BOOL CopyGroupFileAsNew(const CString& strFromClass, const CString& strToClass, const CString& strGroup);
// Copies a sector into another class under its own name.
BOOL CopyGroupFile(const CString& strFromClass, const CString& strToClass, const CString& strGroup);
// Type mask of a category of the system class, 0 for other names.
int GetCategoryMask(const CString& strName);
// Type mask of "全部股票": the category's own when the table has one, else the
// Shanghai and Shenzhen A shares, B shares and funds.
int GetAllStocksTypeMask();
// Fills the group with every stock of the system sector "全部股票".
void LoadAllStocksGroup(CStockGroup& group);

// -- the sort by indicator value ("计算指标值"), run by CWorkerProgressDlg with
// the sector as its owner (StockGroupSort.cpp).
void SortGroupByIndicator(CWorkerProgressDlg* pDlg);
UINT SortGroupByIndicatorProc(void* pDialog);

// A sector chosen in the sector selection dialog: class, name and, for an
// index sector file, its path.
struct SelectedGroupItem
{
    CString m_strClass;
    CString m_strGroup;
    CString m_strPath;
};

// Modes of the sector selection dialog (its m_nMode)
enum : int {
    SELGROUP_MODE_RESULT = 0,     // one sector to write a result into
    SELGROUP_MODE_SELECT = 1,     // one sector; its class becomes the default
    SELGROUP_MODE_MULTI = 2,      // every selected sector
    SELGROUP_MODE_ASSOCIATE = 4,  // one sector or index sector file
    SELGROUP_MODE_CLASS = 5,      // one class
};
