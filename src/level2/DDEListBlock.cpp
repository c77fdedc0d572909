/*
 * Keeps the columns of a stock grid in a file chosen by the screen's width and lets a dialog
 * change them. Init loads the file, or the default columns when it yields none, and then builds
 * the rows. A chosen menu command runs the dialog, whose columns pass through ApplyColumns to
 * ShowColumns and then to the file. When another list writes the same file, FollowColumnFile reads
 * it back and goes through ShowColumns too, but saves nothing, so one change doesn't set off
 * further writes.
 */
#include "level2/DDEListBlock.h"

#include <iterator>

#include "blocks/BlockHost.h"
#include "blocks/MenuEx.h"
#include "data/GoodsFields.h"
#include "platform/SystemMetrics.h"
#include "platform/SystemPath.h"

const short g_ddeFields[DDE_FIELD_COUNT] = {-101, -102, -103, -104, -105, -106, -107, -108, -109,
                                            -110, -111, -112, -113, -114, -115, -116, -117, -118};

void AddDefaultDdeColumns(CGridFieldArray& fields)
{
    for (int i = 0; i < DDE_DEFAULT_COLUMNS; ++i) {
        auto* p = new CGridField;
        p->m_nFieldId = g_ddeFields[i];
        p->m_nWidth = static_cast<int16_t>(GetFieldWidth(g_ddeFields[i]));
        fields.push_back(p);
    }
}

// -- CDDEFieldDlg

CDDEFieldDlg::CDDEFieldDlg(CWnd* pParent) : CColumnSetupDlg(IDD, pParent) {}

std::vector<short> CDDEFieldDlg::OfferedFields() const
{
    return std::vector<short>(std::begin(g_ddeFields), std::end(g_ddeFields));
}

// Gives -1 for a caption that none of the fields has; the ids run from -101 down, so -1 can't be
// mistaken for one.
short CDDEFieldDlg::FieldIdOfText(const CString& strText) const
{
    for (short nId : g_ddeFields)
        if (GetFieldCaption(nId) == strText) return nId;
    return -1;
}

// -- CDDEListBlock

CDDEListBlock::CDDEListBlock()
{
    // Each column keeps its own width; the columns beyond the right edge are
    // reached by scrolling.
    m_bFitColumns = FALSE;
}

CDDEListBlock::~CDDEListBlock() = default;

const char* CDDEListBlock::ColumnFileName(int nScreenWidth)
{
    return DdeColumnFileName(nScreenWidth);
}

CString CDDEListBlock::GetColumnFilePath() const
{
    return GetAppFolder() + "User\\" + ColumnFileName(GetSystemMetrics(SM_CXSCREEN));
}

void CDDEListBlock::Init()
{
    // Clearing first makes the empty test below speak for the file alone: columns left from an
    // earlier Init would otherwise keep the defaults out.
    DeleteFields();
    m_nFirstRow = 0;
    m_bAltFonts = FALSE;
    m_bTwoHalves = FALSE;
    m_group.m_nSortField = -101;
    m_group.m_nSortDir = -1;
    LoadGridFieldFile(GetColumnFilePath(), m_fields);
    if (m_fields.empty()) AddDefaultDdeColumns(m_fields);
    BuildRows();
}

void CDDEListBlock::AppendContextMenu(CMenuEx* pMenu, CPoint)
{
    if (pMenu) pMenu->AppendOwnerDrawItem(MF_STRING, CMD_DDE_COLUMNS, "科目设置");
}

int CDDEListBlock::OnContextCommand(UINT nID)
{
    if (nID != CMD_DDE_COLUMNS) return 0;
    RunColumnDialog();
    return 1;
}

BOOL CDDEListBlock::RunColumnDialog()
{
    CBlockHost* pHost = GetBlockHost();
    CDDEFieldDlg dlg(pHost ? pHost->GetViewWnd() : nullptr);
    dlg.SetColumns(m_fields);
    if (dlg.DoModal() != IDOK) return FALSE;
    ApplyColumns(dlg.m_arrColumns);
    return TRUE;
}

void CDDEListBlock::ShowColumns(const CGridFieldArray& columns)
{
    SetFields(columns);
    // The column bar scrolls over the new columns, and the header shows
    // them at once.
    SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    RecordColumnSlots();
    if (IsBlockShown(this)) Redraw();
}

// ShowColumns has to come before the save, because the save writes m_fields and not the columns
// passed in.
void CDDEListBlock::ApplyColumns(const CGridFieldArray& columns)
{
    ShowColumns(columns);
    // A file that cannot be written leaves the new columns in use for this
    // run; the user is told they are not kept.
    SaveChosenColumns(GetColumnFilePath(), m_fields, this);
}

void CDDEListBlock::FollowColumnFile(const StoreChange& change)
{
    // This list's own write is skipped, since ApplyColumns has already shown those columns. The
    // key is compared with the whole path, so a file for another screen width changes nothing
    // here.
    if (change.pFrom == this || change.strKey != GetColumnFilePath()) return;
    CGridFieldArray fields;
    LoadGridFieldFile(change.strKey, fields);
    if (fields.empty()) AddDefaultDdeColumns(fields);
    ShowColumns(fields);
    ClearGridFields(fields);
}
