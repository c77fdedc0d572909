// The category tab strip at the bottom of the quote list, its two arrows and
// the popup menus of the sector categories.
#include <cstdlib>

#include "blocks/BlockHost.h"
#include "blocks/QuoteListBlock.h"
#include "blocks/QuoteCell.h"
#include "blocks/TabScrollButton.h"
#include "controls/ColorTable.h"
#include "platform/Dc.h"
#include "platform/SystemPath.h"

namespace {

constexpr COLORREF kSelectedTab = RGB(17, 17, 17);
// Entries numbered this high are never taken by the numbered order.
constexpr long kUnorderedNumber = 99999;

const char* const kMarketItems[] = {"沪深股票", "沪深A股", "沪深B股", "沪深基金", "沪深债券", "沪深指数"};
const char* const kShanghaiItems[] = {"沪市股票", "沪市指数", "沪A股", "沪B股", "沪债券", "沪基金", "沪权证"};
const char* const kShenzhenItems[] = {"深市股票", "深市指数", "深A股", "深B股", "深债券", "深基金", "深权证", "中小板", "创业板"};

// The number an entry's name starts with; 0 without digits.
long LeadingNumber(const CString& strName)
{
    long n = 0;
    for (int i = 0; i < strName.GetLength() && strName[i] >= '0' && strName[i] <= '9'; ++i) {
        n = n * 10 + (strName[i] - '0');
        if (n >= kUnorderedNumber) return kUnorderedNumber;
    }
    return n;
}

// The name without its first three characters (a double-byte character
// counts as one).
CString DropOrderingNumber(const CString& strName)
{
    int i = 0;
    for (int n = 0; n < 3 && i < strName.GetLength(); ++n)
        i += static_cast<unsigned char>(strName[i]) >= 0x81 && i + 1 < strName.GetLength() ? 2 : 1;
    return strName.Mid(i);
}

CString UpperRight3(const CString& s)
{
    CString r = s.Right(3);
    r.MakeUpper();
    return r;
}

// The drop-down sign of a tab that opens a menu.
// The room a tab with a menu keeps left of its caption for its ▾.
constexpr int kDropSignRoom = QUOTE_TAB_SIGN_LEFT + QUOTE_TAB_SIGN_WIDTH + 2;

void DrawDropSign(CDC* pDC, int x, int y)
{
    POINT pts[3] = {{x, y}, {x + QUOTE_TAB_SIGN_WIDTH, y}, {x + QUOTE_TAB_SIGN_WIDTH / 2, y + QUOTE_TAB_SIGN_WIDTH / 2}};
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    CBrush brush(RGB(255, 255, 255));
    CPen* pOldPen = pDC->SelectObject(&pen);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    pDC->Polygon(pts, 3);
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
}

// The sign where tabs are left out of the strip: three dots in the strip's
// middle, kLeftOutRoom wide.
constexpr int kLeftOutRoom = 14;

void DrawLeftOutSign(CDC* pDC, int x, const CRect& rcStrip)
{
    const int y = (rcStrip.top + rcStrip.bottom) / 2 - 1;
    for (int k = 0; k < 3; ++k) pDC->FillSolidRect(x + 2 + 4 * k, y, 2, 2, RGB(255, 255, 255));
}

}  // namespace

std::vector<CString> OrderMenuEntries(const std::vector<CString>& names)
{
    std::vector<CString> ordered;
    std::vector<bool> taken(names.size(), false);
    // Repeatedly the smallest number left; the first found wins a tie.
    for (;;) {
        int nBest = -1;
        long nBestNumber = kUnorderedNumber;
        for (size_t i = 0; i < names.size(); ++i) {
            if (taken[i]) continue;
            const long n = LeadingNumber(names[i]);
            if (n < nBestNumber) {
                nBestNumber = n;
                nBest = static_cast<int>(i);
            }
        }
        if (nBest < 0) break;
        taken[static_cast<size_t>(nBest)] = true;
        ordered.push_back(names[static_cast<size_t>(nBest)]);
    }
    // Entries numbered 99999 or more follow, as found.
    for (size_t i = 0; i < names.size(); ++i)
        if (!taken[i]) ordered.push_back(names[i]);
    return ordered;
}

// -- the strip

void CQuoteListBlock::MeasureTabs(CDC* pDC)
{
    m_arTabWidths.assign(m_tabNames.size(), 0);
    CFont* pOld = nullptr;
    if (CFont* pFont = GetViewFont(VIEW_FONT_TAB)) pOld = pDC->SelectObject(pFont);
    for (size_t j = 0; j < m_tabNames.size(); ++j)
        m_arTabWidths[j] = pDC->GetTextExtent(m_tabNames[j] + "留字").cx;
    if (pOld) pDC->SelectObject(pOld);
}

void CQuoteListBlock::DrawTabs(CDC* pDC)
{
    if (!pDC || !GetBlockHost() || m_bHide) return;
    KeepListedTabInView(pDC);
    LayTabs(pDC);
}

void CQuoteListBlock::KeepListedTabInView(CDC* pDC)
{
    const int nListed = m_nListSource;
    if (m_bTabMenuOpen || nListed < 0 || nListed >= static_cast<int>(m_tabNames.size())) return;
    const CString& strName = m_tabNames[static_cast<size_t>(nListed)];
    // Only when what is listed, its caption or the strip changed: the arrows
    // may show other tabs meanwhile.
    if (nListed == m_nTabsInViewFor && strName == m_strTabsInViewName && m_nTabsRight == m_nTabsInViewRight) return;
    m_nTabsInViewFor = nListed;
    m_strTabsInViewName = strName;
    m_nTabsInViewRight = m_nTabsRight;
    // The tabs are laid out on a scratch bitmap, from the strip's first tab
    // on, until the listed one is among them: a strip that grew shows the
    // tabs it scrolled away for a narrower one.
    CDC scratch;
    CBitmap bitmap;
    if (!scratch.CreateCompatibleDC(pDC) || !bitmap.CreateCompatibleBitmap(pDC, 1, 1)) return;
    CBitmap* pOld = scratch.SelectObject(&bitmap);
    const int nFirst = m_nFirstTab;
    for (int f = 0; f <= nListed; ++f) {
        m_nFirstTab = f;
        LayTabs(&scratch);
        if (m_abTabShown[static_cast<size_t>(nListed)]) break;
    }
    // A strip too narrow for the tab at all keeps where it was.
    if (!m_abTabShown[static_cast<size_t>(nListed)]) m_nFirstTab = nFirst;
    scratch.SelectObject(pOld);
}

void CQuoteListBlock::LayTabs(CDC* pDC)
{
    CBlockHost* pHost = GetBlockHost();
    if (!pDC || !pHost) return;
    m_abTabShown.assign(m_tabNames.size(), 0);
    if (m_arTabWidths.size() < m_tabNames.size()) m_arTabWidths.resize(m_tabNames.size(), 0);
    CFont* pOld = nullptr;
    if (CFont* pFont = GetViewFont(VIEW_FONT_TAB)) pOld = pDC->SelectObject(pFont);
    int x = m_rcTabs.left + 1;
    int nLeft = m_rcTabs.left;
    // Tabs before the first are left out; so is a tab with no room.
    BOOL bLeftOut = m_nFirstTab > 0;
    for (int j = m_nFirstTab; j < static_cast<int>(m_tabNames.size()); ++j) {
        const CString& strText = m_tabNames[static_cast<size_t>(j)];
        const int nSign = bLeftOut ? kLeftOutRoom : 0;
        if (x + nSign + pDC->GetTextExtent(strText).cx + 50 > m_nTabsRight) {
            bLeftOut = TRUE;
            continue;
        }
        if (bLeftOut) DrawLeftOutSign(pDC, x, m_rcTabs);
        x += nSign;
        bLeftOut = FALSE;
        m_abTabShown[static_cast<size_t>(j)] = 1;
        const BOOL bSelected = j == m_nListSource;
        const BOOL bMenu = j < 3 || j > 5;
        const CRect rc = pHost->DrawTabButton(pDC, bSelected, x, m_rcTabs.top - 1, strText, RGB(255, 255, 255),
                                              bSelected ? kSelectedTab : g_colorTable[COLORIDX_BACKGROUND], m_rcTabs,
                                              g_colorTable[COLORIDX_LIST_FRAME], bMenu ? kDropSignRoom : 0);
        if (bMenu) DrawDropSign(pDC, rc.left + QUOTE_TAB_SIGN_LEFT, rc.top + 10);
        // Clicks find the tabs as drawn, which the ▾ may have widened (a
        // sign before a tab counts as its own).
        m_arTabWidths[static_cast<size_t>(j)] = rc.right - nLeft;
        nLeft = x = rc.right;
    }
    if (bLeftOut && x + kLeftOutRoom <= m_nTabsRight) DrawLeftOutSign(pDC, x, m_rcTabs);
    if (pOld) pDC->SelectObject(pOld);
}

int CQuoteListBlock::HitTestTab(int x) const
{
    int left = m_rcTabs.left;
    for (int j = m_nFirstTab; j < static_cast<int>(m_tabNames.size()); ++j) {
        if (j >= static_cast<int>(m_abTabShown.size()) || !m_abTabShown[static_cast<size_t>(j)]) continue;
        const int w = j < static_cast<int>(m_arTabWidths.size()) ? m_arTabWidths[static_cast<size_t>(j)] : 0;
        if (x > left && x <= left + w) return j;
        left += w;
    }
    return -1;
}

void CQuoteListBlock::ScrollTabs(UINT nCommand)
{
    const int nOld = m_nFirstTab;
    if (nCommand == CMD_TABS_FORWARD && m_nFirstTab < QUOTE_CATEGORY_COUNT - 1) ++m_nFirstTab;
    else if (nCommand == CMD_TABS_BACK && m_nFirstTab > 0) --m_nFirstTab;
    if (m_nFirstTab != nOld)
        if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(nullptr);
}

UINT CQuoteListBlock::TrackMenu(CMenuEx& menu, CPoint pt)
{
    if (menu.GetMenuItemCount() <= 0) return 0;
    CBlockHost* pHost = GetBlockHost();
    const CPoint ptScreen = pHost ? pHost->ClientToScreen(pt) : pt;
    m_bTabMenuOpen = TRUE;
    const UINT nID = menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, ptScreen.x, ptScreen.y);
    m_bTabMenuOpen = FALSE;
    if (nID) OnContextCommand(nID);
    return nID;
}

void CQuoteListBlock::OnTabClick(CPoint pt)
{
    const int h = HitTestTab(pt.x);
    if (h < 0) return;
    // A tab with a menu is the list's source only once an entry is chosen:
    // a dismissed or empty menu leaves the list and its tab as they were.
    const int nOld = m_nListSource;
    m_nListSource = h;
    auto tracked = [&](SectorMenu& target) {
        if (!target.bBuilt || !TrackMenu(target.menu, pt)) m_nListSource = nOld;
    };
    switch (h) {
    case 0:
    case 1:
    case 2: {
        CMenuEx menu;
        menu.CreatePopupMenu();
        const char* const* pItems = h == 0 ? kMarketItems : (h == 1 ? kShanghaiItems : kShenzhenItems);
        const int nItems = h == 0 ? 6 : (h == 1 ? 7 : 9);
        const UINT nBase = h == 0 ? CMD_MENU_MARKET : (h == 1 ? CMD_MENU_SHANGHAI : CMD_MENU_SHENZHEN);
        for (int i = 0; i < nItems; ++i) menu.AppendOwnerDrawItem(MF_STRING, nBase + static_cast<UINT>(i), pItems[i]);
        if (!TrackMenu(menu, pt)) m_nListSource = nOld;
        return;
    }
    case 3:
    case 4:
    case 5:
        SwitchToSystemGroup(h == 3 ? 9 : (h == 4 ? 14 : 11));
        Redraw(TRUE);
        return;
    case 10: {
        m_nFirstRow = 0;
        m_nSel = 0;
        std::vector<CString> sectors;
        ListGroups(GetUserGroupClass(), sectors);
        if (sectors.empty()) {
            // No sector of the user's own yet: the tab shows his 自选股.
            OnContextCommand(CMD_MENU_SELF);
            Redraw(TRUE);
            return;
        }
        CMenuEx menu;
        menu.CreatePopupMenu();
        const int nCount = static_cast<int>(sectors.size());
        BOOL bBroken = FALSE;
        for (int i = 0; i < nCount; ++i) {
            UINT nFlags = MF_STRING;
            if (!bBroken && i > nCount / 2) {
                nFlags |= MF_MENUBREAK;
                bBroken = TRUE;
            }
            menu.AppendOwnerDrawItem(nFlags, CMD_MENU_SELF + static_cast<UINT>(i), sectors[static_cast<size_t>(i)]);
        }
        if (!TrackMenu(menu, pt)) m_nListSource = nOld;
        Redraw(TRUE);
        return;
    }
    case 6: BuildSectorIndexMenu(); tracked(m_menuSectorIndex); return;
    case 7: BuildIndustryMenu(); tracked(m_menuIndustry); return;
    case 8: BuildRegionMenu(); tracked(m_menuRegion); return;
    case 9: BuildConceptMenu(); tracked(m_menuConcept); return;
    default: m_nListSource = nOld; return;
    }
}

// -- sector menus

namespace {

// Adds the items of one folder to a menu; sub-folders become popups built the
// same way with the same path array.
void AddFolderItems(CMenuEx& menu, std::vector<CString>& paths, const CString& strFolder, BOOL bIndexSectors,
                    UINT nBase)
{
    const CString strKind = bIndexSectors ? "BIL" : "BLK";
    std::vector<CString> entries;
    for (const CString& name : ListFolder(strFolder, "*.*", LIST_FILES | LIST_FOLDERS)) {
        if (!bIndexSectors && !FolderExists(strFolder + "\\" + name) && UpperRight3(name) == "BIL") continue;
        entries.push_back(name);
    }
    for (const CString& name : OrderMenuEntries(entries)) {
        CString d = DropOrderingNumber(name);
        const CString strPath = strFolder + "\\" + name;
        if (UpperRight3(d) != strKind) {
            if (!FolderExists(strPath)) continue;
            auto* pSub = new CMenuEx;
            pSub->CreatePopupMenu();
            AddFolderItems(*pSub, paths, strPath, bIndexSectors, nBase);
            menu.AppendOwnerDrawItem(MF_POPUP, pSub, d);
            continue;
        }
        d = d.Left(d.GetLength() - (bIndexSectors ? 4 : 10));
        const UINT nID = nBase + static_cast<UINT>(paths.size());
        if (d.GetLength() > 0 && d[0] == '_') {
            menu.AppendOwnerDrawItem(MF_STRING, nID, "<" + d.Mid(1) + ">");
            menu.AppendOwnerDrawItem(MF_SEPARATOR, 0U, CString());
        } else {
            menu.AppendOwnerDrawItem(MF_STRING, nID, d);
        }
        paths.push_back(strPath);
    }
}

}  // namespace

void CQuoteListBlock::BuildFolderMenu(SectorMenu& target, const CString& strFolder, BOOL bIndexSectors)
{
    if (target.bBuilt) return;
    target.menu.DestroyOwnerDrawMenu();
    if (!target.menu.CreatePopupMenu()) return;
    target.paths.clear();
    AddFolderItems(target.menu, target.paths, GetAppFolder() + strFolder, bIndexSectors,
                   bIndexSectors ? CMD_MENU_SECTOR_INDEX : CMD_MENU_INDUSTRY);
    target.bBuilt = TRUE;
}

void CQuoteListBlock::BuildFlatMenu(SectorMenu& target, const CString& strFolder)
{
    if (target.bBuilt) return;
    target.menu.DestroyOwnerDrawMenu();
    if (!target.menu.CreatePopupMenu()) return;
    target.paths.clear();
    const UINT nBase = &target == &m_menuRegion ? CMD_MENU_REGION : CMD_MENU_CONCEPT;
    const CString strFull = GetAppFolder() + strFolder;
    std::vector<CString> files;
    for (const CString& name : ListFolder(strFull, "*.*", LIST_FILES))
        if (UpperRight3(name) == "BLK") files.push_back(name);
    const std::vector<CString> ordered = OrderMenuEntries(files);
    const int nCount = static_cast<int>(ordered.size());
    BOOL bBroken = FALSE;
    for (int i = 0; i < nCount; ++i) {
        const CString& name = ordered[static_cast<size_t>(i)];
        CString d = DropOrderingNumber(name);
        d = d.Left(d.GetLength() - 10);
        UINT nFlags = MF_STRING;
        if (!bBroken && i > nCount / 2) {
            nFlags |= MF_MENUBREAK;
            bBroken = TRUE;
        }
        const UINT nID = nBase + static_cast<UINT>(target.paths.size());
        if (d.GetLength() > 0 && d[0] == '_') {
            target.menu.AppendOwnerDrawItem(nFlags, nID, "<" + d.Mid(1) + ">");
            target.menu.AppendOwnerDrawItem(MF_SEPARATOR, 0U, CString());
        } else {
            target.menu.AppendOwnerDrawItem(nFlags, nID, d);
        }
        target.paths.push_back(strFull + "\\" + name);
    }
    target.bBuilt = TRUE;
}

void CQuoteListBlock::BuildIndustryMenu()
{
    BuildFolderMenu(m_menuIndustry, "Group\\001行业板块", FALSE);
}

void CQuoteListBlock::BuildSectorIndexMenu()
{
    BuildFolderMenu(m_menuSectorIndex, "Group\\板块指数", TRUE);
}

void CQuoteListBlock::BuildRegionMenu()
{
    BuildFlatMenu(m_menuRegion, "Group\\002地域板块");
}

void CQuoteListBlock::BuildConceptMenu()
{
    BuildFlatMenu(m_menuConcept, "Group\\003概念板块");
}

CMenuEx* CQuoteListBlock::BuildIndustrySubMenu(const CString& strFolder)
{
    auto* pMenu = new CMenuEx;
    pMenu->CreatePopupMenu();
    AddFolderItems(*pMenu, m_menuIndustry.paths, strFolder, FALSE, CMD_MENU_INDUSTRY);
    return pMenu;
}

CMenuEx* CQuoteListBlock::BuildSectorIndexSubMenu(const CString& strFolder)
{
    auto* pMenu = new CMenuEx;
    pMenu->CreatePopupMenu();
    AddFolderItems(*pMenu, m_menuSectorIndex.paths, strFolder, TRUE, CMD_MENU_SECTOR_INDEX);
    return pMenu;
}
