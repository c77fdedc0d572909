#include "platform/Picture.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <atomic>
#include <map>
#include <mutex>
#include <set>

#include "platform/DcState.h"
#include "platform/TextRecord.h"

namespace {

QString PathOf(UINT nId, const char* pszExt)
{
    return QStringLiteral(":/img/%1.%2").arg(nId).arg(QLatin1String(pszExt));
}

qreal PixelRatio()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? std::max<qreal>(1.0, s->devicePixelRatio()) : 1.0;
}

// The size in logical pixels of an image of these device pixels.
QSize LogicalSize(const QSize& pixels, qreal ratio)
{
    return (QSizeF(pixels) / ratio).toSize();
}

std::atomic<int> g_nDecodes{0};

}  // namespace

namespace picture_detail {

// One resource picture, shared by every picture of its id: its size is read
// from the header (the parsed document of an SVG, kept for the render), its
// pixels are decoded once on first need. Pictures are drawn from more than
// one thread, so both go under the lock; once decoded the image never
// changes and is read without it.
class Source
{
public:
    Source(QString strPath, bool bSvg) : m_strPath(std::move(strPath)), m_bSvg(bSvg) {}

    QSize Size()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_bDecoded.load(std::memory_order_relaxed))
            return LogicalSize(m_image.size(), m_image.isNull() ? 1.0 : m_image.devicePixelRatio());
        if (!m_bSized) {
            m_size = QSize(0, 0);
            if (m_bSvg) {
                // Rendered at the same ratio, so the image has exactly this
                // logical size.
                if (const QSize root = RootSize(); !root.isEmpty())
                    m_size = LogicalSize(root * Ratio(), Ratio());
                else if (QSvgRenderer* pRenderer = Parsed(); pRenderer && !pRenderer->defaultSize().isEmpty())
                    m_size = LogicalSize(pRenderer->defaultSize() * Ratio(), Ratio());
            } else {
                QImageReader reader(m_strPath, "png");
                ReadAsPng(reader);
                const QSize size = reader.size();
                if (size.isValid()) m_size = size;
            }
            m_bSized = true;
        }
        return m_size;
    }

    const QImage* Image()
    {
        if (!m_bDecoded.load(std::memory_order_acquire)) {
            std::lock_guard<std::mutex> guard(m_lock);
            if (!m_bDecoded.load(std::memory_order_relaxed)) Decode();
        }
        return m_image.isNull() ? nullptr : &m_image;
    }

private:
    // Under the lock.
    void Decode()
    {
        if (m_bSvg) {
            QSvgRenderer* pRenderer = Parsed();
            if (pRenderer && !pRenderer->defaultSize().isEmpty()) {
                const qreal ratio = Ratio();
                QImage image(pRenderer->defaultSize() * ratio, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter p(&image);
                pRenderer->render(&p);
                p.end();
                image.setDevicePixelRatio(ratio);
                m_image = std::move(image);
            }
            m_pRenderer.reset();
        } else {
            QImageReader reader(m_strPath, "png");
            ReadAsPng(reader);
            const QImage png = reader.read();
            if (!png.isNull()) m_image = png.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        ++g_nDecodes;
        m_bDecoded.store(true, std::memory_order_release);
    }

    // Read as the PNG it is: left to detect the format, the image library
    // loads every image format plug-in to ask each whether it reads the file.
    static void ReadAsPng(QImageReader& reader) { reader.setAutoDetectImageFormat(false); }

    // The size the root element states in whole pixels (width="24"
    // height="24"), which is the document's default size; empty when it
    // states none so plainly, and the document is parsed instead. Reading
    // it costs no parse of a strip of dozens of images.
    QSize RootSize() const
    {
        QFile file(m_strPath);
        if (!file.open(QIODevice::ReadOnly)) return QSize();
        const QByteArray head = file.read(512);
        const qsizetype nOpen = head.indexOf("<svg");
        const qsizetype nClose = nOpen < 0 ? -1 : head.indexOf('>', nOpen);
        if (nClose < 0) return QSize();
        const QByteArray tag = head.mid(nOpen, nClose - nOpen);
        auto attribute = [&tag](const char* pszName) {
            const QByteArray key = QByteArray(" ") + pszName + "=\"";
            const qsizetype nAt = tag.indexOf(key);
            if (nAt < 0) return 0;
            const qsizetype nFrom = nAt + key.size();
            const qsizetype nEnd = tag.indexOf('"', nFrom);
            if (nEnd <= nFrom || nEnd - nFrom > 5) return 0;
            int n = 0;
            for (qsizetype i = nFrom; i < nEnd; ++i) {
                if (tag[i] < '0' || tag[i] > '9') return 0;
                n = n * 10 + (tag[i] - '0');
            }
            return n;
        };
        const int w = attribute("width"), h = attribute("height");
        return w > 0 && h > 0 ? QSize(w, h) : QSize();
    }

    // The parsed document, NULL when it does not parse. Under the lock.
    QSvgRenderer* Parsed()
    {
        if (!m_pRenderer) m_pRenderer = std::make_unique<QSvgRenderer>(m_strPath);
        return m_pRenderer->isValid() ? m_pRenderer.get() : nullptr;
    }

    // The pixel ratio the size was read at is the one the picture is drawn
    // at. Under the lock.
    qreal Ratio()
    {
        if (m_dRatio <= 0) m_dRatio = PixelRatio();
        return m_dRatio;
    }

    const QString m_strPath;
    const bool m_bSvg;
    std::mutex m_lock;
    std::unique_ptr<QSvgRenderer> m_pRenderer;
    qreal m_dRatio = 0;
    bool m_bSized = false;
    QSize m_size;
    std::atomic<bool> m_bDecoded{false};
    QImage m_image;
};

// A picture added to an image list: cut into the list's images once, when
// the first of them is needed.
struct Strip
{
    Strip(const CPicture& picture, CSize size, int nCount) : picture(picture), size(size), nCount(nCount) {}

    const QImage* Image(int nImage)
    {
        std::call_once(cut, [this] { Cut(); });
        return nImage >= 0 && nImage < static_cast<int>(images.size()) ? &images[static_cast<size_t>(nImage)] : nullptr;
    }

    void Cut()
    {
        const QImage* pImage = picture.GetImage();
        if (!pImage) return;
        const qreal ratio = pImage->devicePixelRatio();
        for (int i = 0; i < nCount; ++i) {
            QImage part = pImage->copy(QRect(QPoint(static_cast<int>(i * size.cx * ratio), 0),
                                             QSize(static_cast<int>(size.cx * ratio), static_cast<int>(size.cy * ratio))));
            part.setDevicePixelRatio(ratio);
            images.push_back(std::move(part));
        }
    }

    const CPicture picture;
    const CSize size;
    const int nCount;
    std::once_flag cut;
    std::vector<QImage> images;
};

}  // namespace picture_detail

namespace {

using picture_detail::Source;

struct Cache
{
    std::mutex lock;
    std::map<UINT, std::shared_ptr<Source>> sources;
    std::set<UINT> missing;
};

Cache& TheCache()
{
    static Cache c;
    return c;
}

// The shared picture of a resource, NULL when there is no such resource.
std::shared_ptr<Source> Find(UINT nId)
{
    if (!nId) return nullptr;
    Cache& c = TheCache();
    std::lock_guard<std::mutex> guard(c.lock);
    auto it = c.sources.find(nId);
    if (it != c.sources.end()) return it->second;
    if (c.missing.count(nId)) return nullptr;
    std::shared_ptr<Source> p;
    if (const QString svg = PathOf(nId, "svg"); QFile::exists(svg))
        p = std::make_shared<Source>(svg, true);
    else if (const QString png = PathOf(nId, "png"); QFile::exists(png))
        p = std::make_shared<Source>(png, false);
    if (p)
        c.sources[nId] = p;
    else
        c.missing.insert(nId);
    return p;
}

// Draws the image into the rectangle; the image is asked for (and so
// decoded) only once there is somewhere to draw it.
template <typename ImageOf>
BOOL DrawInto(CDC* pDC, const RECT& rc, ImageOf imageOf)
{
    gdi_detail::DcState* pState = gdi_detail::StateOf(pDC);
    if (!pState || rc.right <= rc.left || rc.bottom <= rc.top) return FALSE;
    QPainter* p = pState->Painter();
    if (!p) return FALSE;
    const QImage* pImage = imageOf();
    if (!pImage) return FALSE;
    const QRect target(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    p->drawImage(target, *pImage);
    p->restore();
    pState->TouchLogical(target);
    if (text_record::detail::g_bOn) text_record::detail::Picture(*pState, target);
    return TRUE;
}

}  // namespace

BOOL CPicture::LoadResource(UINT nId)
{
    std::shared_ptr<Source> p = Find(nId);
    if (!p) return FALSE;
    m_pSource = std::move(p);
    m_nId = nId;
    return TRUE;
}

int CPicture::GetWidth() const
{
    return m_pSource ? m_pSource->Size().width() : 0;
}

int CPicture::GetHeight() const
{
    return m_pSource ? m_pSource->Size().height() : 0;
}

const QImage* CPicture::GetImage() const
{
    return m_pSource ? m_pSource->Image() : nullptr;
}

BOOL CPicture::Draw(CDC* pDC, int x, int y) const
{
    if (!m_pSource) return FALSE;
    const QSize size = m_pSource->Size();
    return Draw(pDC, CRect(x, y, x + size.width(), y + size.height()));
}

BOOL CPicture::Draw(CDC* pDC, const RECT& rc) const
{
    if (!m_pSource) return FALSE;
    return DrawInto(pDC, rc, [this] { return m_pSource->Image(); });
}

BOOL CPicture::HasResource(UINT nId)
{
    CPicture picture;
    return picture.LoadResource(nId) && picture.GetImage() != nullptr;
}

int CPicture::GetDecodeCount()
{
    return g_nDecodes.load();
}

BOOL CImageList::Create(int cx, int cy)
{
    if (cx <= 0 || cy <= 0) return FALSE;
    m_size = CSize(cx, cy);
    DeleteImageList();
    return TRUE;
}

int CImageList::Add(const CPicture& strip)
{
    if (!strip.m_pSource || m_size.cx <= 0) return -1;
    const int nCount = strip.GetWidth() / m_size.cx;
    if (nCount <= 0) return -1;
    const int nFirst = m_nCount;
    m_strips.push_back(std::make_shared<picture_detail::Strip>(strip, m_size, nCount));
    m_nCount += nCount;
    return nFirst;
}

const QImage* CImageList::GetPicture(int nImage) const
{
    if (nImage < 0 || nImage >= m_nCount) return nullptr;
    for (const auto& pStrip : m_strips) {
        if (nImage < pStrip->nCount) return pStrip->Image(nImage);
        nImage -= pStrip->nCount;
    }
    return nullptr;
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt) const
{
    if (nImage < 0 || nImage >= m_nCount) return FALSE;
    return DrawInto(pDC, CRect(pt.x, pt.y, pt.x + m_size.cx, pt.y + m_size.cy), [&] { return GetPicture(nImage); });
}
