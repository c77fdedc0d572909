#include "platform/BackingImage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QPainter>
#include <algorithm>
#include <cstdint>

#include "platform/Dc.h"
#include "platform/DcState.h"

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
    QImage next(cx, cy, kImageFormat);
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
