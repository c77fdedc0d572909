// The DDE list: the stocks of the system sector "DDE排序" as a grid of
// big-order fields, with the columns the user picks and orders in its column
// dialog (科目设置), kept in a column file per screen width under User.
#pragma once

#include "blocks/ColumnSetupDlg.h"
#include "blocks/StockGridBlock.h"
#include "platform/StoreWatcher.h"

constexpr short DDE_SYSTEM_GROUP = 15;
constexpr UINT CMD_DDE_COLUMNS = 32835;
constexpr int DDE_FIELD_COUNT = 18;
constexpr int DDE_DEFAULT_COLUMNS = 10;
// The DDE fields in the order the dialog offers them, -101 to -118.
extern const short g_ddeFields[DDE_FIELD_COUNT];

// Appends the ten default columns, -101 to -110, each at its field's width.
void AddDefaultDdeColumns(CGridFieldArray& fields);

// The column dialog of the DDE list (template 3010): the DDE fields only.
class CDDEFieldDlg : public CColumnSetupDlg
{
public:
    enum : int { IDD = 3010 };
    explicit CDDEFieldDlg(CWnd* pParent = nullptr);

protected:
    void AddDefaultColumns(CGridFieldArray& fields) override { AddDefaultDdeColumns(fields); }
    short FieldIdOfText(const CString& strText) const override;
    std::vector<short> OfferedFields() const override;
    BOOL OffersIndicatorLines() const override { return FALSE; }
};

class CDDEListBlock : public CStockGridBlock
{
public:
    CDDEListBlock();
    ~CDDEListBlock() override;

    void Init() override;
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnContextCommand(UINT nID) override;

    // The column file's name for a screen width.
    static const char* ColumnFileName(int nScreenWidth);
    CString GetColumnFilePath() const;
    // Takes the dialog's columns, lays the grid out again and writes the
    // column file.
    void ApplyColumns(const CGridFieldArray& columns);
    // Runs the column dialog; TRUE after OK.
    BOOL RunColumnDialog();

private:
    // The grid laid out again over the columns, drawn when on the screen.
    void ShowColumns(const CGridFieldArray& columns);
    // Another list wrote the column file: this one shows its columns.
    void FollowColumnFile(const StoreChange& change);

    CStoreWatcher m_columnWatch{STORED_LIST_COLUMNS, [this](const StoreChange& change) { FollowColumnFile(change); }};
};
