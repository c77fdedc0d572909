#include "platform/Picture.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <map>
#include <mutex>

#include "platform/DcState.h"

namespace {

struct Cache
{
    std::mutex lock;
    std::map<UINT, std::shared_ptr<const QImage>> images;
    std::map<UINT, bool> missing;
    int nDecodes = 0;
};

Cache& TheCache()
{
    static Cache c;
    return c;
}

QString PathOf(UINT nId, const char* pszExt)
{
    return QStringLiteral(":/img/%1.%2").arg(nId).arg(QLatin1String(pszExt));
}

qreal PixelRatio()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? std::max<qreal>(1.0, s->devicePixelRatio()) : 1.0;
}

std::shared_ptr<const QImage> Decode(UINT nId)
{
    const QString svg = PathOf(nId, "svg");
    if (QFile::exists(svg)) {
        QSvgRenderer renderer(svg);
        if (!renderer.isValid()) return nullptr;
        const QSize size = renderer.defaultSize();
        if (size.isEmpty()) return nullptr;
        const qreal ratio = PixelRatio();
        QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        renderer.render(&p);
        p.end();
        image.setDevicePixelRatio(ratio);
        return std::make_shared<const QImage>(std::move(image));
    }
    QImage png(PathOf(nId, "png"));
    if (png.isNull()) return nullptr;
    return std::make_shared<const QImage>(png.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

std::shared_ptr<const QImage> Find(UINT nId)
{
    Cache& c = TheCache();
    std::lock_guard<std::mutex> guard(c.lock);
    auto it = c.images.find(nId);
    if (it != c.images.end()) return it->second;
    if (c.missing.count(nId)) return nullptr;
    std::shared_ptr<const QImage> p = Decode(nId);
    ++c.nDecodes;
    if (p)
        c.images[nId] = p;
    else
        c.missing[nId] = true;
    return p;
}

QSize LogicalSize(const QImage& image)
{
    return (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
}

}  // namespace

BOOL CPicture::LoadResource(UINT nId)
{
    std::shared_ptr<const QImage> p = nId ? Find(nId) : nullptr;
    if (!p) return FALSE;
    m_pImage = std::move(p);
    m_nId = nId;
    return TRUE;
}

int CPicture::GetWidth() const
{
    return m_pImage ? LogicalSize(*m_pImage).width() : 0;
}

int CPicture::GetHeight() const
{
    return m_pImage ? LogicalSize(*m_pImage).height() : 0;
}

BOOL CPicture::Draw(CDC* pDC, int x, int y) const
{
    if (!m_pImage) return FALSE;
    return Draw(pDC, CRect(x, y, x + GetWidth(), y + GetHeight()));
}

BOOL CPicture::Draw(CDC* pDC, const RECT& rc) const
{
    gdi_detail::DcState* pState = gdi_detail::StateOf(pDC);
    if (!m_pImage || !pState || rc.right <= rc.left || rc.bottom <= rc.top) return FALSE;
    QPainter* p = pState->Painter();
    if (!p) return FALSE;
    const QRect target(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    p->drawImage(target, *m_pImage);
    p->restore();
    pState->TouchLogical(target);
    return TRUE;
}

BOOL CPicture::HasResource(UINT nId)
{
    return Find(nId) != nullptr;
}

int CPicture::GetDecodeCount()
{
    Cache& c = TheCache();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.nDecodes;
}

BOOL CImageList::Create(int cx, int cy)
{
    if (cx <= 0 || cy <= 0) return FALSE;
    m_size = CSize(cx, cy);
    m_images.clear();
    return TRUE;
}

int CImageList::Add(const CPicture& strip)
{
    if (!strip.m_pImage || m_size.cx <= 0) return -1;
    const QImage& image = *strip.m_pImage;
    const qreal ratio = image.devicePixelRatio();
    const int nCount = strip.GetWidth() / m_size.cx;
    if (nCount <= 0) return -1;
    const int nFirst = GetImageCount();
    for (int i = 0; i < nCount; ++i) {
        QImage part = image.copy(QRect(QPoint(static_cast<int>(i * m_size.cx * ratio), 0),
                                       QSize(static_cast<int>(m_size.cx * ratio), static_cast<int>(m_size.cy * ratio))));
        part.setDevicePixelRatio(ratio);
        CPicture picture;
        picture.m_pImage = std::make_shared<const QImage>(std::move(part));
        picture.m_nId = strip.m_nId;
        m_images.push_back(std::move(picture));
    }
    return nFirst;
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt) const
{
    if (nImage < 0 || nImage >= GetImageCount()) return FALSE;
    return m_images[static_cast<size_t>(nImage)].Draw(pDC, CRect(pt.x, pt.y, pt.x + m_size.cx, pt.y + m_size.cy));
}
