/*
 * Creates pens, brushes, fonts and bitmaps as wrappers around shared data blocks, and supplies the
 * stock objects and system colours. A Create method checks its arguments, builds a new data block
 * and hands it to SetData; the getters go back through the block's kind to fill the matching
 * structure. Stock data sits in a table built once, and stock wrappers take shares of it through
 * CreateStockObject. Fonts keep just the logical description here, and the Qt font is made from it
 * on first use.
 */
#include "platform/GdiObjects.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/DcState.h"

using namespace gdi_detail;

namespace {

// The zeroed structure and the limit of LF_FACESIZE - 1 bytes keep the face name terminated even
// when it is cut.
LOGFONT MakeLogFont(int nHeight, int nWeight, BYTE nCharSet, const char* face)
{
    LOGFONT lf{};
    lf.lfHeight = nHeight;
    lf.lfWeight = nWeight;
    lf.lfCharSet = nCharSet;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// The sign of a font height matters to MakeQFont: 16 asks for a cell (ascent plus descent) of 16
// pixels, -12 for an em of 12 pixels. An index without a stock object gives null, which the tables
// keep as an empty entry.
std::shared_ptr<ObjectData> MakeStockData(int nIndex)
{
    switch (nIndex) {
    case WHITE_BRUSH: return std::make_shared<BrushData>(BS_SOLID, RGB(255, 255, 255));
    case LTGRAY_BRUSH: return std::make_shared<BrushData>(BS_SOLID, RGB(192, 192, 192));
    case GRAY_BRUSH: return std::make_shared<BrushData>(BS_SOLID, RGB(128, 128, 128));
    case DKGRAY_BRUSH: return std::make_shared<BrushData>(BS_SOLID, RGB(64, 64, 64));
    case BLACK_BRUSH: return std::make_shared<BrushData>(BS_SOLID, RGB(0, 0, 0));
    case NULL_BRUSH: return std::make_shared<BrushData>(BS_NULL, RGB(0, 0, 0));
    case WHITE_PEN: return std::make_shared<PenData>(PS_SOLID, 0, RGB(255, 255, 255));
    case BLACK_PEN: return std::make_shared<PenData>(PS_SOLID, 0, RGB(0, 0, 0));
    case NULL_PEN: return std::make_shared<PenData>(PS_NULL, 0, RGB(0, 0, 0));
    // The fonts of a Chinese desktop: the bold System font, 宋体 for dialogs
    // and 新宋体 where a fixed pitch is asked for.
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: return std::make_shared<FontData>(MakeLogFont(16, FW_BOLD, GB2312_CHARSET, "System"));
    case DEFAULT_GUI_FONT:
    case ANSI_VAR_FONT: return std::make_shared<FontData>(MakeLogFont(-12, FW_NORMAL, GB2312_CHARSET, "宋体"));
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: return std::make_shared<FontData>(MakeLogFont(16, FW_NORMAL, GB2312_CHARSET, "新宋体"));
    default: return nullptr;
    }
}

// Wrapper objects for the stock objects, so that a context can hand one back
// from SelectObject.
class StockPen : public CPen
{
public:
    explicit StockPen(int n) { CreateStockObject(n); }
};
class StockBrush : public CBrush
{
public:
    explicit StockBrush(int n) { CreateStockObject(n); }
};
class StockFont : public CFont
{
public:
    explicit StockFont(int n) { CreateStockObject(n); }
};

// Sizes both stock tables, so a stock object with an index above DEFAULT_GUI_FONT would need a
// larger count to be reachable.
constexpr int kStockCount = DEFAULT_GUI_FONT + 1;

// The kind is fixed by the constructor of each data type, so it tells which cast is valid. The
// pointer is borrowed: it lasts no longer than the shared data behind it.
template <class T>
T* Typed(const std::shared_ptr<ObjectData>& d, Kind k)
{
    return d && d->kind == k ? static_cast<T*>(d.get()) : nullptr;
}

}  // namespace

namespace gdi_detail {

std::shared_ptr<ObjectData> StockData(int nIndex)
{
    // Made once, whichever thread asks first.
    static const std::vector<std::shared_ptr<ObjectData>> table = [] {
        std::vector<std::shared_ptr<ObjectData>> t(kStockCount);
        for (int i = 0; i < kStockCount; ++i) t[i] = MakeStockData(i);
        return t;
    }();
    return nIndex >= 0 && nIndex < kStockCount ? table[nIndex] : nullptr;
}

// Building this table calls StockData through the wrappers' constructors, so StockData must not
// call back here: re-entering a static's initialisation is undefined. Indices without data stay
// null.
CGdiObject* StockObject(int nIndex)
{
    // One wrapper per stock object for the life of the program.
    static const std::vector<std::unique_ptr<CGdiObject>> table = [] {
        std::vector<std::unique_ptr<CGdiObject>> t(kStockCount);
        for (int i = 0; i < kStockCount; ++i) {
            const std::shared_ptr<ObjectData> data = StockData(i);
            if (!data) continue;
            switch (data->kind) {
            case Kind::Pen: t[i] = std::make_unique<StockPen>(i); break;
            case Kind::Brush: t[i] = std::make_unique<StockBrush>(i); break;
            case Kind::Font: t[i] = std::make_unique<StockFont>(i); break;
            default: break;
            }
        }
        return t;
    }();
    return nIndex >= 0 && nIndex < kStockCount ? table[nIndex].get() : nullptr;
}

CBitmap* DefaultBitmap()
{
    static CBitmap bitmap;
    static const bool created = bitmap.CreateBitmap(1, 1);
    (void)created;
    return &bitmap;
}

int RegionKind(const QRegion& r)
{
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BitmapData::~BitmapData()
{
    // A painter has to end before its image is destroyed, and the image member goes right after
    // this body.
    StopPainting();
}

}  // namespace gdi_detail

COLORREF GetSysColor(int nIndex)
{
    // The position in the table is the index, so entries must keep their order: index 5 is the
    // white window colour, 13 the blue highlight. An index outside the table gives black.
    static const COLORREF colours[] = {
        RGB(200, 200, 200),  // COLOR_SCROLLBAR
        RGB(0, 0, 0),        // COLOR_BACKGROUND
        RGB(153, 180, 209),  // COLOR_ACTIVECAPTION
        RGB(191, 205, 219),  // COLOR_INACTIVECAPTION
        RGB(240, 240, 240),  // COLOR_MENU
        RGB(255, 255, 255),  // COLOR_WINDOW
        RGB(100, 100, 100),  // COLOR_WINDOWFRAME
        RGB(0, 0, 0),        // COLOR_MENUTEXT
        RGB(0, 0, 0),        // COLOR_WINDOWTEXT
        RGB(0, 0, 0),        // COLOR_CAPTIONTEXT
        RGB(180, 180, 180),  // COLOR_ACTIVEBORDER
        RGB(244, 247, 252),  // COLOR_INACTIVEBORDER
        RGB(171, 171, 171),  // COLOR_APPWORKSPACE
        RGB(0, 120, 215),    // COLOR_HIGHLIGHT
        RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
        RGB(240, 240, 240),  // COLOR_BTNFACE
        RGB(160, 160, 160),  // COLOR_BTNSHADOW
        RGB(109, 109, 109),  // COLOR_GRAYTEXT
        RGB(0, 0, 0),        // COLOR_BTNTEXT
        RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
        RGB(105, 105, 105),  // COLOR_3DDKSHADOW
        RGB(227, 227, 227),  // COLOR_3DLIGHT
        RGB(0, 0, 0),        // COLOR_INFOTEXT
        RGB(255, 255, 225),  // COLOR_INFOBK
    };
    if (nIndex < 0 || nIndex >= static_cast<int>(sizeof colours / sizeof colours[0])) return RGB(0, 0, 0);
    return colours[nIndex];
}

// ---- CGdiObject

CGdiObject::~CGdiObject() = default;

BOOL CGdiObject::DeleteObject()
{
    // Drops this object's share; the data itself lives on while another holder, such as the stock
    // table, still has one. FALSE when there was nothing to drop.
    if (!m_data) return FALSE;
    m_data.reset();
    return TRUE;
}

BOOL CGdiObject::CreateStockObject(int nIndex)
{
    std::shared_ptr<ObjectData> data = StockData(nIndex);
    if (!data) return FALSE;
    m_data = std::move(data);
    return TRUE;
}

// Returns the number of bytes copied. A buffer smaller than the whole structure gets nothing and
// gives 0, as do an empty object, a null pointer and a region.
int CGdiObject::GetObject(int nCount, void* pObject) const
{
    if (!m_data || !pObject) return 0;
    auto copy = [&](const auto& value) -> int {
        if (nCount < static_cast<int>(sizeof value)) return 0;
        std::memcpy(pObject, &value, sizeof value);
        return static_cast<int>(sizeof value);
    };
    switch (m_data->kind) {
    case Kind::Pen: {
        const auto& p = static_cast<const PenData&>(*m_data);
        return copy(LOGPEN{static_cast<UINT>(p.style), POINT{p.width, 0}, p.color});
    }
    case Kind::Brush: {
        const auto& b = static_cast<const BrushData&>(*m_data);
        return copy(LOGBRUSH{b.style, b.color, 0});
    }
    case Kind::Font: return copy(static_cast<const FontData&>(*m_data).lf);
    case Kind::Bitmap: {
        const QImage& img = static_cast<const BitmapData&>(*m_data).image;
        // One plane of 32 bits matches kImageFormat. The bits pointer stays null; the pixels are
        // reached through GetImage.
        return copy(BITMAP{0, img.width(), img.height(), static_cast<LONG>(img.bytesPerLine()), 1, 32, nullptr});
    }
    default: return 0;
    }
}

// ---- CPen

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    if (nPenStyle < PS_SOLID || nPenStyle > PS_INSIDEFRAME) return FALSE;
    // A negative width is stored as 0, and the mask keeps the three colour bytes and drops the top
    // one.
    SetData(std::make_shared<PenData>(nPenStyle, std::max(nWidth, 0), crColor & 0xFFFFFF));
    return TRUE;
}

BOOL CPen::CreatePenIndirect(const LOGPEN* pLogPen)
{
    return pLogPen && CreatePen(static_cast<int>(pLogPen->lopnStyle), pLogPen->lopnWidth.x, pLogPen->lopnColor);
}

int CPen::GetLogPen(LOGPEN* pLogPen) const
{
    // The kind is checked first because GetObject fills whatever structure the data calls for, not
    // the one the caller expects.
    return Typed<PenData>(Data(), Kind::Pen) ? GetObject(sizeof(LOGPEN), pLogPen) : 0;
}

// ---- CBrush

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    SetData(std::make_shared<BrushData>(BS_SOLID, crColor & 0xFFFFFF));
    return TRUE;
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* pLogBrush)
{
    // Solid and null are the styles taken; a hatched or pattern brush is refused before SetData is
    // reached.
    if (!pLogBrush || (pLogBrush->lbStyle != BS_SOLID && pLogBrush->lbStyle != BS_NULL)) return FALSE;
    SetData(std::make_shared<BrushData>(pLogBrush->lbStyle, pLogBrush->lbColor & 0xFFFFFF));
    return TRUE;
}

int CBrush::GetLogBrush(LOGBRUSH* pLogBrush) const
{
    return Typed<BrushData>(Data(), Kind::Brush) ? GetObject(sizeof(LOGBRUSH), pLogBrush) : 0;
}

// ---- CFont

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename)
{
    // MakeQFont reads the height, width, weight, style flags, quality and face; the remaining
    // fields are kept in the description and come back from GetLogFont.
    LOGFONT lf{};
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = bItalic;
    lf.lfUnderline = bUnderline;
    lf.lfStrikeOut = cStrikeOut;
    lf.lfCharSet = nCharSet;
    lf.lfOutPrecision = nOutPrecision;
    lf.lfClipPrecision = nClipPrecision;
    lf.lfQuality = nQuality;
    lf.lfPitchAndFamily = nPitchAndFamily;
    if (lpszFacename) std::strncpy(lf.lfFaceName, lpszFacename, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont)
{
    if (!lpLogFont) return FALSE;
    LOGFONT lf = *lpLogFont;
    // The caller's face name may fill the whole array, so the copy is terminated here.
    lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    SetData(std::make_shared<FontData>(lf));
    return TRUE;
}

BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC)
{
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = nPointSize;
    if (lpszFaceName) std::strncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* /*pDC*/)
{
    if (!lpLogFont) return FALSE;
    LOGFONT lf = *lpLogFont;
    // Tenths of a point at 96 pixels per inch, rounded; a character height.
    const long tenths = lf.lfHeight < 0 ? -static_cast<long>(lf.lfHeight) : lf.lfHeight;
    // One point is 96/72 pixel, so tenths are scaled by 96/720, and adding 360 rounds to the
    // nearest pixel: 90 (9 points) gives 9000/720 = 12, stored as -12. The minus sign makes it an
    // em height. A height of 0 stays 0, for which MakeQFont takes its default size.
    lf.lfHeight = -static_cast<LONG>((tenths * 96 + 360) / 720);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* pLogFont) const
{
    return Typed<FontData>(Data(), Kind::Font) ? GetObject(sizeof(LOGFONT), pLogFont) : 0;
}

// ---- CBitmap

BOOL CBitmap::CreateCompatibleBitmap(CDC* /*pDC*/, int nWidth, int nHeight)
{
    return CreateBitmap(nWidth, nHeight);
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight)
{
    // Above this the system asks for something it never draws; refuse it
    // rather than allocate gigabytes.
    constexpr long long kMaxPixels = 64LL * 1024 * 1024;
    // The product is taken in 64 bits because 65536 x 65536 would overflow an int. 8192 x 8192 is
    // exactly the limit and still passes; at four bytes a pixel that is 256 MB.
    if (nWidth <= 0 || nHeight <= 0 || static_cast<long long>(nWidth) * nHeight > kMaxPixels) return FALSE;
    QImage img(nWidth, nHeight, kImageFormat);
    if (img.isNull()) return FALSE;
    // A new QImage has uninitialised pixels, so it is filled to start black.
    img.fill(QColor(0, 0, 0));
    SetData(std::make_shared<BitmapData>(std::move(img)));
    return TRUE;
}

BOOL CBitmap::CreateFromImage(const QImage& image)
{
    if (image.isNull()) return FALSE;
    // Other bitmap code counts on the one pixel format. An image already in it shares its pixels
    // with the source until one of them is changed.
    QImage img = image.convertToFormat(kImageFormat);
    if (img.isNull()) return FALSE;
    SetData(std::make_shared<BitmapData>(std::move(img)));
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const
{
    return Typed<BitmapData>(Data(), Kind::Bitmap) ? GetObject(sizeof(BITMAP), pBitMap) : 0;
}

CSize CBitmap::GetSize() const
{
    const BitmapData* b = Typed<BitmapData>(Data(), Kind::Bitmap);
    return b ? CSize(b->image.width(), b->image.height()) : CSize(0, 0);
}

// The pointer leads into the bitmap's own data, so it must not be used after the bitmap is deleted
// or created anew. Null when there is no bitmap.
QImage* CBitmap::GetImage() const
{
    BitmapData* b = Typed<BitmapData>(Data(), Kind::Bitmap);
    if (!b) return nullptr;
    // The caller may change the pixels: no context may hold a painter then.
    b->StopPainting();
    return &b->image;
}
