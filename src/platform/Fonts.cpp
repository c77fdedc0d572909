#include "platform/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string_view>

#include "platform/Gbk.h"
#include "platform/GdiData.h"

namespace {

const QString& FallbackFamily()
{
    static const QString family = QStringLiteral("WenQuanYi Micro Hei");
    return family;
}

// The em height in pixels that gives a font the cell height (ascent plus
// descent) asked for.
int EmForCellHeight(const QFont& font, int cellHeight)
{
    QFont probe(font);
    probe.setPixelSize(100);
    const QFontMetricsF m(probe);
    const double cell = m.ascent() + m.descent();
    if (cell <= 0) return cellHeight;
    return std::max(1, static_cast<int>(std::lround(cellHeight * 100.0 / cell)));
}

}  // namespace

void InstallFontSubstitutions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct Mapping
        {
            const char* face;  // GBK, as the system names it
            const char* family;
        };
        static const Mapping mappings[] = {
            {"宋体", "AR PL UMing CN"},
            {"新宋体", "AR PL UMing CN"},
            {"楷体_GB2312", "AR PL UKai CN"},
            {"Arial", "Liberation Sans"},
            {"Times New Roman", "Liberation Serif"},
            {"System", "WenQuanYi Micro Hei"},
        };
        for (const Mapping& m : mappings) {
            QStringList substitutes{QString::fromLatin1(m.family)};
            if (substitutes.front() != FallbackFamily()) substitutes.append(FallbackFamily());
            QFont::insertSubstitutions(GbkToQString(std::string_view(m.face)), substitutes);
        }
    });
}

CFontListReader::CFontListReader()
{
    m_thread.reset(QThread::create([] { QFontDatabase::families(); }));
    m_thread->setObjectName(QStringLiteral("FontList"));
    m_thread->start();
}

CFontListReader::~CFontListReader()
{
    m_thread->wait();
}

namespace gdi_detail {

QFont MakeQFont(const LOGFONT& lf)
{
    InstallFontSubstitutions();
    const std::string_view face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    // A font without a face name gets the desktop's default face.
    const QString family = GbkToQString(face.empty() ? std::string_view("宋体") : face);

    // The family, what it maps to, and the fallback for missing characters,
    // in that order.
    QStringList families{family};
    families.append(QFont::substitutes(family));
    if (!families.contains(FallbackFamily(), Qt::CaseInsensitive)) families.append(FallbackFamily());
    QFont font;
    font.setFamilies(families);
    // Whole-pixel advances: a text is as wide as its characters added up.
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    font.setWeight(static_cast<QFont::Weight>(lf.lfWeight > 0 ? std::clamp<int>(lf.lfWeight, 1, 1000) : FW_NORMAL));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfQuality == NONANTIALIASED_QUALITY) font.setStyleStrategy(QFont::NoAntialias);

    constexpr int kDefaultEm = 12;
    constexpr int kMaxEm = 2000;
    int em = kDefaultEm;
    if (lf.lfHeight < 0) em = -static_cast<long>(lf.lfHeight) > kMaxEm ? kMaxEm : -lf.lfHeight;
    else if (lf.lfHeight > 0) em = EmForCellHeight(font, std::min<int>(lf.lfHeight, kMaxEm));
    font.setPixelSize(std::clamp(em, 1, kMaxEm));

    if (lf.lfWidth > 0) {
        // A given average character width narrows or widens the glyphs.
        const double natural = QFontMetricsF(font).averageCharWidth();
        if (natural > 0) font.setStretch(std::clamp(static_cast<int>(std::lround(lf.lfWidth * 100.0 / natural)), 1, 4000));
    }
    return font;
}

const QFont& FontData::Font() const
{
    if (!m_font) m_font = MakeQFont(lf);
    return *m_font;
}

const QFontMetrics& FontData::Metrics() const
{
    if (!m_metrics) m_metrics.emplace(Font());
    return *m_metrics;
}

int FontData::Width(const QString& text) const
{
    // Enough for every text of a screen; a screen of ever new texts (a
    // scrolling list of prices) starts the set afresh now and then.
    constexpr qsizetype kKept = 512;
    const auto it = m_widths.constFind(text);
    if (it != m_widths.cend()) return *it;
    const int nWidth = Metrics().horizontalAdvance(text);
    if (m_widths.size() >= kKept) m_widths.clear();
    m_widths.insert(text, nWidth);
    return nWidth;
}

}  // namespace gdi_detail
