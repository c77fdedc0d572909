#include "platform/BackingImage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "platform/Dc.h"
#include "platform/DcState.h"
#include "platform/HugePages.h"

using namespace gdi_detail;

namespace {

// The image is painted whole at once: its memory is made present in one call
// rather than by one page fault per page as the painting first touches it.
// Where the system cannot, the faults do it as before.
void MakePresent(uchar* pBits, qsizetype nBytes)
{
#ifdef MADV_POPULATE_WRITE
    const long nPage = ::sysconf(_SC_PAGESIZE);
    if (!pBits || nBytes <= 0 || nPage <= 0) return;
    const auto nFirst = (reinterpret_cast<std::uintptr_t>(pBits) + static_cast<std::uintptr_t>(nPage) - 1) &
                        ~(static_cast<std::uintptr_t>(nPage) - 1);
    const auto nEnd = (reinterpret_cast<std::uintptr_t>(pBits) + static_cast<std::uintptr_t>(nBytes)) &
                      ~(static_cast<std::uintptr_t>(nPage) - 1);
    if (nEnd > nFirst) ::madvise(reinterpret_cast<void*>(nFirst), nEnd - nFirst, MADV_POPULATE_WRITE);
#else
    (void)pBits;
    (void)nBytes;
#endif
}

// A window's pixels from at least this size on sit in huge-page blocks (see
// HugePages.h); a smaller image stays in the ordinary heap.
constexpr qsizetype kHugeImageBytes = qsizetype(1) << 20;

// What the image's clean-up gives back.
struct HugeImageMapping
{
    void* pBits;
    std::size_t nBytes;
};

void UnmapImage(void* pInfo)
{
    const std::unique_ptr<HugeImageMapping> mapping(static_cast<HugeImageMapping*>(pInfo));
    UnmapHugeBlocks(mapping->pBits, mapping->nBytes);
}

// An image of cx by cy pixels whose memory starts on a huge-page boundary.
// The mapping is rounded up to whole blocks where that adds little (an
// 800x600 image is 1.92 MB: one huge page), so that even its last part is a
// single page fault. A null image when the memory cannot be had or the size
// is too small to gain anything.
QImage MakeHugePageImage(int cx, int cy)
{
    const qsizetype nLine = qsizetype(cx) * 4;
    if (cy <= 0 || nLine <= 0 || nLine > std::numeric_limits<qsizetype>::max() / cy) return QImage();
    const qsizetype nPixels = nLine * cy;
    if (nPixels < kHugeImageBytes) return QImage();
    std::size_t nBytes = static_cast<std::size_t>(nPixels);
    const std::size_t nBlocks = HugeBlocksSize(nBytes);
    if (nBlocks && nBlocks - nBytes <= nBytes / 8) nBytes = nBlocks;
    void* pBits = MapHugeBlocks(nBytes);
    if (!pBits) return QImage();
    auto* pMapping = new HugeImageMapping{pBits, nBytes};
    QImage image(static_cast<uchar*>(pBits), cx, cy, nLine, kImageFormat, UnmapImage, pMapping);
    if (image.isNull()) UnmapImage(pMapping);
    return image;
}

}  // namespace

CBackingImage::CBackingImage() : m_surface(std::make_shared<BitmapData>(QImage())) {}

CBackingImage::CBackingImage(int cx, int cy) : CBackingImage()
{
    SetSize(cx, cy);
}

CBackingImage::~CBackingImage()
{
    m_dcs.clear();
}

void CBackingImage::SetTouchedCallback(TouchedCallback callback)
{
    m_callback = std::move(callback);
}

BOOL CBackingImage::SetSize(int cx, int cy)
{
    m_surface->StopPainting();
    QImage& current = m_surface->image;
    if (cx <= 0 || cy <= 0) {
        current = QImage();
        return TRUE;
    }
    if (current.width() == cx && current.height() == cy) return TRUE;
    QImage next = MakeHugePageImage(cx, cy);
    if (next.isNull()) next = QImage(cx, cy, kImageFormat);
    if (next.isNull()) return FALSE;
    MakePresent(next.bits(), next.sizeInBytes());
    next.fill(QColor(0, 0, 0));
    if (!current.isNull()) {
        QPainter p(&next);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, current);
    }
    current = std::move(next);
    return TRUE;
}

CSize CBackingImage::GetSize() const
{
    return CSize(m_surface->image.width(), m_surface->image.height());
}

const QImage& CBackingImage::GetImage() const
{
    return m_surface->image;
}

CDC* CBackingImage::GetDC()
{
    auto dc = std::make_unique<CDC>();
    if (!dc->CreateOnSurface(m_surface)) return nullptr;
    m_dcs.push_back(std::move(dc));
    return m_dcs.back().get();
}

int CBackingImage::ReleaseDC(CDC* pDC)
{
    auto it = std::find_if(m_dcs.begin(), m_dcs.end(), [&](const std::unique_ptr<CDC>& dc) { return dc.get() == pDC; });
    if (it == m_dcs.end()) return 0;
    const QRect touched = (*it)->m_hDC ? (*it)->m_hDC->TakeTouched() : QRect();
    m_dcs.erase(it);
    if (!touched.isEmpty()) Report(FromQRect(touched));
    return 1;
}

void CBackingImage::FlushTouched()
{
    QRect all;
    for (const auto& dc : m_dcs)
        if (dc->m_hDC) all = all.united(dc->m_hDC->TakeTouched());
    if (!all.isEmpty()) Report(FromQRect(all));
}

void CBackingImage::Report(const CRect& rc) const
{
    if (m_callback) m_callback(rc);
}
