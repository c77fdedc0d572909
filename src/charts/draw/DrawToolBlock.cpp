/*
 * Manages the drawing tools laid over a stock's chart: it loads and saves them, draws them in
 * drawing mode, and turns mouse input and commands into new, moved or deleted tools. ButtonDown
 * starts either a new tool in m_pNewTool or a drag of an existing one through m_tracker, MouseMove
 * feeds whichever is active, and ButtonUp finishes it and saves the file. m_tools owns the tools,
 * while m_tracker.m_pTool merely points into it and must be cleared before its tool goes. A saved
 * change is announced, so that another block showing the same file loads it again.
 */
#include "charts/draw/DrawToolBlock.h"

#include <cstring>

#include "blocks/BlockHost.h"
#include "blocks/MenuEx.h"
#include "blocks/QuoteListBlock.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "net/AppSession.h"
#include "platform/CmdUI.h"
#include "platform/Dc.h"
#include "platform/File.h"
#include "platform/MessageBox.h"

const char* const DRAW_TOOL_MAGIC = "Stock_DrawTool_VERSION1";

namespace {

constexpr int TOOL_HEADER_BYTES = 100;
// A record is the 20-byte name followed by TOOL_FIELD_AREA, 80 bytes, of fields.
constexpr int TOOL_RECORD_BYTES = 100;
constexpr int TOOL_NAME_BYTES = 20;

// The last tool is a line the parallel-line command can copy.
BOOL IsCopyableLine(const std::vector<std::unique_ptr<BoxTool>>& tools)
{
    if (tools.empty()) return FALSE;
    const CString s = tools.back()->GetName();
    // Compares exact names, so other classes derived from LineTool are not copied.
    return s == "LineTool" || s == "QSLineTool";
}

}  // namespace

// Returns an empty list for a file that is refused and for one with a header alone. The tools come
// back without an owner, which LoadTools sets.
std::vector<std::unique_ptr<BoxTool>> ParseToolFile(const BYTE* p, size_t nLength)
{
    std::vector<std::unique_ptr<BoxTool>> tools;
    if (!p || nLength <= TOOL_HEADER_BYTES) return tools;
    char header[TOOL_HEADER_BYTES];
    std::memcpy(header, p, TOOL_HEADER_BYTES);
    // Ends the text within the buffer, so strcmp cannot run past it whatever the file holds.
    header[TOOL_HEADER_BYTES - 1] = 0;
    if (std::strcmp(header, DRAW_TOOL_MAGIC) != 0) return tools;
    // A size that does not fit whole records refuses the whole file: 350 bytes leave 50 over after
    // the header and two records.
    if ((nLength - TOOL_HEADER_BYTES) % TOOL_RECORD_BYTES != 0) return tools;
    for (size_t off = TOOL_HEADER_BYTES; off + TOOL_RECORD_BYTES <= nLength; off += TOOL_RECORD_BYTES) {
        char name[TOOL_NAME_BYTES];
        std::memcpy(name, p + off, TOOL_NAME_BYTES);
        name[TOOL_NAME_BYTES - 1] = 0;
        std::unique_ptr<BoxTool> pTool = CreateToolByName(name);
        // An unknown name or a failed Load drops that one record, and the next is still found at
        // its fixed offset.
        if (!pTool) continue;
        if (pTool->Load(p + off + TOOL_NAME_BYTES, TOOL_FIELD_AREA) <= 0) continue;
        tools.push_back(std::move(pTool));
    }
    return tools;
}

std::string BuildToolFile(const std::vector<std::unique_ptr<BoxTool>>& tools)
{
    // The zero filling ends the magic and the names, and makes an empty list a valid file of 100
    // bytes.
    std::string out(TOOL_HEADER_BYTES + TOOL_RECORD_BYTES * tools.size(), '\0');
    std::memcpy(out.data(), DRAW_TOOL_MAGIC, std::strlen(DRAW_TOOL_MAGIC));
    size_t off = TOOL_HEADER_BYTES;
    for (const auto& pTool : tools) {
        BYTE* rec = reinterpret_cast<BYTE*>(out.data() + off);
        const CString name = pTool->GetName();
        std::memcpy(rec, static_cast<LPCSTR>(name), std::min<size_t>(name.GetLength(), TOOL_NAME_BYTES));
        // Cleared for each tool, so bytes Save does not write are stored as zeros; the base tool
        // uses 20 of the 80.
        BYTE area[TOOL_FIELD_AREA] = {};
        const int n = pTool->Save(area);
        std::memcpy(rec + TOOL_NAME_BYTES, area, static_cast<size_t>(std::min(n, TOOL_FIELD_AREA)));
        off += TOOL_RECORD_BYTES;
    }
    return out;
}

CDrawToolBlock::CDrawToolBlock()
    : m_toolWatch(STORED_DRAW_TOOLS, [this](const StoreChange& change) { FollowToolFile(change); })
{
}

void CDrawToolBlock::Draw(CDC* pDC, BOOL)
{
    if (!pDC || !IsDrawMode()) return;
    DrawTools(pDC);
    // The handles are inverted over the finished tools, so that ClearSelection can remove them by
    // inverting again.
    if (m_tracker.m_pTool) m_tracker.m_pTool->DrawHandles(pDC);
}

void CDrawToolBlock::DrawTools(CDC* pDC)
{
    for (auto& pTool : m_tools) pTool->Draw(pDC, FALSE);
}

BoxTool* CDrawToolBlock::HitTestTools(int x, int y, int* pPart)
{
    // Runs from the last tool to the first, so where figures cross, the one drawn on top is
    // picked.
    for (auto it = m_tools.rbegin(); it != m_tools.rend(); ++it) {
        const int n = (*it)->HitTestHandle(x, y);
        if (n > 0) {
            if (pPart) *pPart = n;
            return it->get();
        }
    }
    if (pPart) *pPart = 0;
    return nullptr;
}

void CDrawToolBlock::RemoveTool(BoxTool* pTool)
{
    for (auto it = m_tools.begin(); it != m_tools.end(); ++it) {
        if (it->get() == pTool) {
            // The selection is dropped before erase destroys the tool it points to.
            if (m_tracker.m_pTool == pTool) m_tracker.m_pTool = nullptr;
            m_tools.erase(it);
            return;
        }
    }
}

// FALSE means nothing was selected, which OnCommand uses to offer deleting all the tools.
BOOL CDrawToolBlock::RemoveSelectedTool()
{
    if (!m_tracker.m_pTool) return FALSE;
    RemoveTool(m_tracker.m_pTool);
    m_tracker.m_pTool = nullptr;
    m_tracker.m_nPart = 0;
    SaveTools();
    RedrawBlock(this);
    return TRUE;
}

// Empties the list in memory and leaves the file alone: LoadTools relies on that, and a caller
// that means to delete for good has to save afterwards.
void CDrawToolBlock::DeleteAllTools()
{
    m_tracker.m_pTool = nullptr;
    m_tracker.m_nPart = 0;
    m_tools.clear();
}

void CDrawToolBlock::ClearSelection()
{
    if (!m_tracker.m_pTool) return;
    // The handles are drawn in XOR and only in drawing mode: drawn again
    // they go, but drawn over a chart that does not show them they would
    // stay as a stray square.
    if (IsDrawMode()) {
        CBlockDC dc;
        if (dc) m_tracker.m_pTool->DrawHandles(dc);
    }
    m_tracker.m_pTool = nullptr;
    m_tracker.m_nPart = 0;
}

CString CDrawToolBlock::GetToolFile()
{
    const CGoods* pStock = GetDataTables().FindStock(m_nStockId);
    // An unknown stock gives an empty path, with which LoadTools shows no tools and SaveTools
    // writes nothing.
    return pStock ? pStock->GetToolFilePath(GetToolFileIndex()) : CString();
}

void CDrawToolBlock::LoadTools()
{
    // Cleared before the file is read, so a stock without a readable file does not keep the tools
    // of the one before.
    DeleteAllTools();
    const CString strPath = GetToolFile();
    std::string bytes;
    if (strPath.IsEmpty() || !ReadWholeFile(strPath, bytes)) return;
    m_tools = ParseToolFile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
    // Without the owner a tool can neither convert its points nor find the price pane.
    for (auto& pTool : m_tools) pTool->m_pOwner = this;
}

// On FALSE the list has been loaded again from the file, so every tool pointer taken before the
// call is dead. Without a path the answer is TRUE and the tools stay in memory.
BOOL CDrawToolBlock::SaveTools()
{
    const CString strPath = GetToolFile();
    if (strPath.IsEmpty()) return TRUE;
    // A lost write keeps the previous file whole rather than half of it.
    if (SaveFileAtomically(strPath, BuildToolFile(m_tools))) {
        // Passing this lets FollowToolFile pass over the block's own change.
        AnnounceStoreChange(STORED_DRAW_TOOLS, strPath, this);
        return TRUE;
    }
    ReportSaveFailure("画线文件");
    // The chart shows the lines the file holds, not one that would be gone
    // at the next start.
    LoadTools();
    RedrawBlock(this);
    return FALSE;
}

void CDrawToolBlock::FollowToolFile(const StoreChange& change)
{
    // The empty key is turned away separately, because GetToolFile is empty too when the stock is
    // unknown and the two would match.
    if (change.pFrom == this || change.strKey.IsEmpty() || change.strKey != GetToolFile()) return;
    // A tool being drawn is not in the list yet and stays.
    LoadTools();
    RedrawBlock(this);
}

// In select mode a hit tool is drawn in its inverse colour and dragged by the part that was hit.
// With a tool command a new tool is started, and with TOOL_CMD_OFF a plain BoxTool serves as the
// rubber band for choosing a range.
void CDrawToolBlock::ButtonDown(CPoint pt)
{
    m_pNewTool.reset();
    ClearSelection();
    if (m_nToolCmd == ID_TOOL_SELECT) {
        int nPart = 0;
        if (BoxTool* pTool = HitTestTools(pt.x, pt.y, &nPart)) {
            m_tracker.m_pTool = pTool;
            m_tracker.m_nPart = nPart;
            {
                CBlockDC dc;
                if (dc) pTool->Draw(dc, TRUE);
            }
            m_tracker.BeginTrack(pt.x, pt.y);
            BeginDrag();
        }
    } else {
        std::unique_ptr<BoxTool> pTool =
            m_nToolCmd == TOOL_CMD_OFF ? std::make_unique<BoxTool>() : CreateToolForCommand(m_nToolCmd);
        if (pTool && m_nToolCmd == ID_TOOL_PARALLEL) {
            if (IsCopyableLine(m_tools)) {
                // Made by name so the copy has the same class as the last line; IsCopyableLine has
                // just limited that to names the factory knows.
                std::unique_ptr<BoxTool> pCopy = CreateToolByName(m_tools.back()->GetName());
                pCopy->CopyFrom(m_tools.back().get());
                pCopy->m_pOwner = this;
                auto* pParallel = static_cast<PXLineTool*>(pTool.get());
                pParallel->m_rcCopy = pCopy->m_rect;
                // The parallel tool holds the copy as a raw pointer until ButtonUp takes it back
                // into a unique_ptr.
                pParallel->m_pCopy = pCopy.release();
            } else {
                // With no line to copy there is no new tool, and the press starts no drag.
                pTool.reset();
            }
        }
        if (pTool) {
            pTool->m_pOwner = this;
            // Remembered apart from m_nToolCmd, which a command can change while the drag runs.
            m_nNewToolCmd = m_nToolCmd;
            m_pNewTool = std::move(pTool);
            m_pNewTool->BeginTrack(pt.x, pt.y);
            BeginDrag();
        }
    }
    if (CBlockHost* pHost = GetBlockHost()) pHost->SetCaptureBlock(this);
}

void CDrawToolBlock::LButtonDown(CPoint pt) { ButtonDown(pt); }
void CDrawToolBlock::RButtonDown(CPoint pt) { ButtonDown(pt); }

void CDrawToolBlock::MouseMove(CPoint pt)
{
    if (CBlockHost* pHost = GetBlockHost()) pHost->SetMouseCursor(GetToolCursor(pt.x, pt.y));
    // A finished drag leaves its tool selected with part 0, so moving the mouse afterwards does
    // not move the tool.
    if (m_pNewTool) m_pNewTool->TrackMove(pt.x, pt.y);
    else if (m_tracker.m_pTool && m_tracker.m_nPart) m_tracker.TrackMove(pt.x, pt.y);
}

// Ends one of three things: the placing of a new tool, the drag of an existing one, or a plain
// click. The mouse capture set by ButtonDown is given back at the end.
void CDrawToolBlock::ButtonUp(CPoint pt, BOOL bRight)
{
    CBlockHost* pHost = GetBlockHost();
    if (pHost) pHost->SetMouseCursor(TOOL_CURSOR_ARROW);
    if (m_pNewTool) {
        const unsigned int nCmd = m_nNewToolCmd;
        // Must come before m_rect and HasMoved are read, since it erases the band and settles the
        // points.
        m_pNewTool->EndTrack();
        if (nCmd == TOOL_CMD_OFF) m_rcDragged = m_pNewTool->m_rect;
        m_tracker.m_pTool = nullptr;
        m_tracker.m_nPart = 0;
        std::unique_ptr<BoxTool> pAdd;
        // A drag too short to count adds nothing and leaves the command chosen, so the user can
        // try again at once.
        if (nCmd != TOOL_CMD_OFF && m_pNewTool->HasMoved()) {
            if (nCmd == ID_TOOL_PARALLEL) {
                auto* pParallel = static_cast<PXLineTool*>(m_pNewTool.get());
                pAdd.reset(pParallel->m_pCopy);
                // Cleared so that the copy has pAdd as its one owner.
                pParallel->m_pCopy = nullptr;
            } else if (nCmd == ID_TOOL_TEXT) {
                CString strText;
                const CPoint ptScreen =
                    pHost ? pHost->ClientToScreen(m_pNewTool->m_rect.BottomRight()) : m_pNewTool->m_rect.BottomRight();
                // If no text is entered, pAdd stays empty and the text tool is discarded below.
                if (pHost && pHost->InputToolText(ptScreen, strText)) {
                    static_cast<TextTool*>(m_pNewTool.get())->m_strText = strText;
                    pAdd = std::move(m_pNewTool);
                }
            } else {
                pAdd = std::move(m_pNewTool);
            }
            if (pAdd) {
                m_tools.push_back(std::move(pAdd));
                BoxTool* pTool = m_tools.back().get();
                m_tracker.m_pTool = pTool;
                // pTool may be used only after TRUE, because a failed save replaces the whole
                // list. After success the new tool is drawn straight onto the chart without a full
                // redraw.
                if (SaveTools()) {
                    CBlockDC dc;
                    if (dc) {
                        pTool->Draw(dc, FALSE);
                        pTool->DrawHandles(dc);
                    }
                }
            }
            // A tool chosen during the drag stays chosen.
            if (m_nToolCmd == nCmd) m_nToolCmd = ID_TOOL_SELECT;
        }
        m_pNewTool.reset();
        EndDrag();
        if (nCmd == TOOL_CMD_OFF) {
            const int w = m_rcDragged.right - m_rcDragged.left;
            // Up to 10 pixels either way counts as a click, which asks for the menu on the right
            // button. The width is signed because the rectangle is not normalised: from 200 to 185
            // it is -15 and shows the statistics.
            if (w >= -10 && w <= 10) {
                if (bRight && pHost) pHost->RequestBlockMenu();
            } else {
                ShowRangeStat(&m_rcDragged);
            }
        }
    } else if (m_tracker.m_pTool && m_tracker.m_nPart) {
        m_tracker.EndTrack();
        SaveTools();
        // Set by hand instead of through EndDrag, as the redraw below is made in any case and a
        // pending one would draw the chart twice.
        m_bRedrawAllowed = 1;
        m_bRedrawPending = 0;
        RedrawBlock(this);
        m_tracker.m_nPart = 0;
    } else if (!bRight) {
        const unsigned int nCmd = m_nToolCmd;
        // The zero makes LButtonUp of this class return at once; with the command left in place it
        // would call ButtonUp again without end. The command is put back afterwards.
        m_nToolCmd = 0;
        LButtonUp(pt);
        m_nToolCmd = nCmd;
    }
    if (pHost) pHost->SetCaptureBlock(nullptr);
}

void CDrawToolBlock::LButtonUp(CPoint pt)
{
    // m_nToolCmd 0: the host hands a plain click to the chart, which has
    // nothing more to do at this level.
    if (m_nToolCmd == 0) return;
    ButtonUp(pt, FALSE);
}

void CDrawToolBlock::RButtonUp(CPoint pt) { ButtonUp(pt, TRUE); }

int CDrawToolBlock::GetToolCursor(int x, int y)
{
    // With nothing selected and another command than select, the cursor depends on the command
    // alone, not on what lies under the mouse.
    if (!m_tracker.m_pTool && m_nToolCmd != ID_TOOL_SELECT)
        return m_nToolCmd > ID_TOOL_SELECT && m_nToolCmd <= ID_TOOL_DELETE ? TOOL_CURSOR_PENCIL : TOOL_CURSOR_ARROW;
    // During a drag the cursor follows the part that was grabbed, even when the mouse runs ahead
    // of the figure.
    if (m_tracker.m_pTool && m_tracker.m_nPart)
        return m_tracker.m_nPart == 1 || m_tracker.m_nPart == 2 ? TOOL_CURSOR_SIZE : TOOL_CURSOR_MOVE;
    int nPart = 0;
    if (!HitTestTools(x, y, &nPart)) return TOOL_CURSOR_ARROW;
    return nPart == 1 || nPart == 2 ? TOOL_CURSOR_SIZE : TOOL_CURSOR_MOVE;
}

void CDrawToolBlock::AppendContextMenu(CMenuEx* pMenu, CPoint)
{
    if (!pMenu) return;
    pMenu->AppendOwnerDrawItem(MF_SEPARATOR, 0u, CString());
    pMenu->AppendOwnerDrawItem(0, ID_DRAW_TOOLBAR, "画线工具");
}

BOOL CDrawToolBlock::ToolCommandsAllowed() const
{
    CString strUser = GetAppSession().m_strUser;
    // Upper case makes the comparison ignore case, so "Guest" is refused as well.
    strUser.MakeUpper();
    return strUser != "GUEST";
}

int CDrawToolBlock::OnCommand(UINT nID)
{
    CBlockHost* pHost = GetBlockHost();
    switch (nID) {
    case ID_DRAW_TOOLBAR:
        if (pHost && pHost->IsDrawToolBarVisible()) {
            // Closing the bar leaves drawing mode: the chart's own right
            // button and drags come back.
            pHost->ShowDrawToolBar(FALSE);
            return OnCommand(ID_DRAW_MODE_OFF);
        } else {
            if (pHost) pHost->ShowDrawToolBar(TRUE);
            m_nToolCmd = ID_TOOL_SELECT;
            RedrawBlock(this);
        }
        return TRUE;
    case ID_DRAW_MODE_OFF:
        // The chart is drawn again without its tools, and with them go the
        // selected tool's handles.
        m_tracker.m_pTool = nullptr;
        m_tracker.m_nPart = 0;
        m_nToolCmd = TOOL_CMD_OFF;
        RedrawBlock(this);
        return TRUE;
    case ID_SECTORS_OF_STOCK:
        CQuoteListBlock::OpenSectorOfStock(m_nStockId);
        return TRUE;
    case ID_TOOL_DELETE:
        if (m_tools.empty()) return TRUE;
        // The question about all tools comes up only when no tool was selected; RemoveSelectedTool
        // has otherwise deleted and saved already.
        if (!RemoveSelectedTool() && AfxMessageBox("是否删除所有画线?", MB_YESNO) == IDYES) {
            DeleteAllTools();
            SaveTools();
            RedrawBlock(this);
        }
        m_nToolCmd = ID_TOOL_SELECT;
        return TRUE;
    default:
        if (nID >= ID_TOOL_SELECT && nID < ID_TOOL_DELETE) {
            m_nToolCmd = nID;
            return TRUE;
        }
        return CBlockBase::OnCommand(nID);
    }
}

int CDrawToolBlock::OnUpdateCommand(CCmdUI* pCmdUI)
{
    const UINT nID = pCmdUI->m_nID;
    CBlockHost* pHost = GetBlockHost();
    if (nID == ID_DRAW_TOOLBAR) {
        pCmdUI->Enable(ToolCommandsAllowed());
        pCmdUI->SetCheck(pHost && pHost->IsDrawToolBarVisible() ? 1 : 0);
        return TRUE;
    }
    if (nID == ID_DRAW_MODE_OFF) {
        pCmdUI->Enable(TRUE);
        return TRUE;
    }
    if (nID == ID_SECTORS_OF_STOCK) {
        pCmdUI->Enable(ToolCommandsAllowed());
        return TRUE;
    }
    if (nID >= ID_TOOL_SELECT && nID <= ID_TOOL_DELETE) {
        BOOL bOn = ToolCommandsAllowed();
        // The same test as in ButtonDown, so the command is offered just when a press can start a
        // parallel line.
        if (nID == ID_TOOL_PARALLEL) bOn = bOn && IsCopyableLine(m_tools);
        if (nID == ID_TOOL_DELETE) bOn = bOn && !m_tools.empty();
        pCmdUI->Enable(bOn);
        pCmdUI->SetCheck(bOn && nID == m_nToolCmd ? 1 : 0);
        return TRUE;
    }
    return CBlockBase::OnUpdateCommand(pCmdUI);
}

// However many redraws were held back during the drag, one is made here.
void CDrawToolBlock::EndDrag()
{
    m_bRedrawAllowed = 1;
    if (m_bRedrawPending) {
        m_bRedrawPending = 0;
        RedrawBlock(this);
    }
}

void CDrawToolBlock::HideCursorTips()
{
    // The view's tip 1 is the time or date label, tip 2 the value label.
    if (CBlockHost* pHost = GetBlockHost()) {
        pHost->HideTip(1);
        pHost->HideTip(2);
    }
}

// TRUE lets the caller draw now; FALSE notes the wish for EndDrag. A full redraw during a drag
// would wipe the XOR band, and the next erasing pass would then paint it instead.
BOOL CDrawToolBlock::RequestFullRedraw()
{
    if (m_bRedrawAllowed) return TRUE;
    m_bRedrawPending = 1;
    return FALSE;
}

// Cuts the strip for the tool bar off the right of rcChart and returns it. For another kind of
// chart, or with the bar hidden, rcChart is unchanged and the result is empty.
CRect TakeDrawToolStrip(const CBlockBase* pChart, CRect& rcChart)
{
    CBlockHost* pHost = GetBlockHost();
    if (!dynamic_cast<const CDrawToolBlock*>(pChart) || !pHost || !pHost->IsDrawToolBarVisible()) return CRect(0, 0, 0, 0);
    const CRect rcStrip = FloatingBarStripIn(rcChart, pHost->GetDrawToolBarSize());
    if (!rcStrip.IsRectEmpty()) rcChart.right = rcStrip.left;
    return rcStrip;
}

void RedrawBlock(CBlockBase* pBlock)
{
    // A chart of a page kept in the back history (a rename reaches every
    // live chart) must not draw over the screen in front.
    if (!pBlock || pBlock->m_bHide || !IsBlockShown(pBlock)) return;
    CBlockDC dc;
    if (dc) pBlock->Draw(dc, TRUE);
}
