#include "TextCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "platform/Gbk.h"

namespace testsupport {

namespace {

std::string TextUtf8(const CString& s)
{
    return GbkToQString(s).toStdString();
}

std::string RectText(const QRect& r)
{
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + ".." + std::to_string(r.right() + 1) + "," +
           std::to_string(r.bottom() + 1);
}

const char* KindName(TextFinding::Kind kind)
{
    switch (kind) {
    case TextFinding::Cut: return "cut";
    case TextFinding::OutOfBlock: return "out of its block";
    case TextFinding::Overlap: return "runs into";
    case TextFinding::LeftOutRoom: return "left out with room";
    case TextFinding::Crossed: return "crossed by a later line";
    case TextFinding::TooClose: return "no clear gap to";
    case TextFinding::AtEdge: return "against the window's edge";
    case TextFinding::OnLine: return "against a separator line";
    case TextFinding::CutAlike: return "cut alike";
    case TextFinding::Broken: return "a broken double-byte character in";
    case TextFinding::OnInk: return "over a shape drawn before it";
    case TextFinding::OutOfBox: return "out of its cell";
    }
    return "";
}

// A sign or unit drawn on its own right after a figure, or a figure after
// its sign ("+1.02" then "%", "(-0.99" then "%)", "54.32" then "元"): one
// text in two calls, their cells abutting on one line.
bool IsSignOrUnit(const CString& strText)
{
    const QString s = GbkToQString(strText).trimmed();
    if (s.size() == 1 && QStringLiteral(u"元手股万亿笔倍").contains(s[0])) return true;
    return !s.isEmpty() && std::none_of(s.begin(), s.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

bool OnePiece(const text_record::Event& a, const text_record::Event& b)
{
    const bool bAbut = a.cell.right() + 1 == b.cell.left() || b.cell.right() + 1 == a.cell.left();
    const bool bOneLine = a.cell.top() < b.cell.bottom() && b.cell.top() < a.cell.bottom();
    return bAbut && bOneLine && (IsSignOrUnit(a.text) || IsSignOrUnit(b.text));
}

bool HasDigit(const CString& s)
{
    for (int i = 0; i < s.GetLength(); ++i)
        if (s[i] >= '0' && s[i] <= '9') return true;
    return false;
}

// A figure, or a sign or unit drawn on its own beside one: what a user reads
// to the digit, and misreads run into a neighbour, a line or the edge.
bool IsFigure(const CString& s)
{
    return HasDigit(s) || IsSignOrUnit(s);
}

// The second text placed where the first, placed by its left end, ends, by
// the same block: one line written in pieces ("最高" then its figure), not
// two cells (a chart's last figure and the next chart's title).
bool Continues(const text_record::Event& first, const text_record::Event& next)
{
    using text_record::Side;
    const int nStep = next.cell.left() - (first.cell.right() + 1);
    return first.side == Side::Left && next.side == Side::Left && nStep >= -1 && nStep <= 1 &&
           first.block == next.block && first.blockRect == next.blockRect;
}

// The clear pixels two texts of different cells keep on a line: more than
// the glyphs of one text keep between them, so that the two read as two.
constexpr int kClearGap = 3;

// Inks on one line: they share at least half the lower one's rows.
bool OnOneLine(const QRect& a, const QRect& b)
{
    const int nShared = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
    return 2 * nShared >= std::min(a.height(), b.height());
}

// The ink inside the box its caller gave it: a cell both ways, a DrawText
// rectangle across only.
bool InBox(const QRect& core, const QRect& box, bool bCell)
{
    if (core.left() < box.left() || core.right() > box.right()) return false;
    return !bCell || (core.top() >= box.top() && core.bottom() <= box.bottom());
}

// A column's separator: a line one or two pixels wide, upright.
bool IsSeparator(const QRect& r)
{
    return r.width() <= 2 && r.height() >= 8;
}



}  // namespace

std::string TextFinding::Describe() const
{
    std::string s = std::string(KindName(kind)) + ": \"" + strText + "\"";
    if (kind == Overlap || kind == TooClose) s += " / \"" + strOther + "\"";
    if (kind == CutAlike) s += " (of \"" + strOther + "\")";
    s += " at " + RectText(ink);
    if (kind == Cut) s += ", shows " + RectText(shows);
    if (kind == OutOfBlock) s += ", block " + RectText(shows);
    if (kind == OutOfBox) s += ", cell " + RectText(shows);
    if (kind == OnInk) s += ", under it " + RectText(shows);
    if (kind == LeftOutRoom) s += ", room " + RectText(shows);
    if (!strBlock.empty()) s += " [" + strBlock + "]";
    return s;
}

TextCheck::TextCheck()
{
    text_record::SetRecorder([this](const text_record::Event& e) { m_events.push_back(e); });
}

TextCheck::~TextCheck()
{
    text_record::SetRecorder(nullptr);
}

QRegion TextCheck::ForeignInk(const std::vector<Ink>& inks, const QRect& core)
{
    // What was drawn before under the glyphs: one colour under the whole
    // text (fills of one colour, one picture, or the bare surface) is its
    // ground. Lines, and the parts of other colours where the ground is
    // pieced (a candle body on the pane, a bar's two colours, a picture's
    // corner), show through it.
    QRegion lines;
    std::map<std::uint64_t, QRegion> grounds;
    QRegion solid;
    if (core.isEmpty()) return lines;
    std::uint64_t nPicture = 0;
    for (const Ink& ink : inks) {
        if (!ink.area.boundingRect().intersects(core) || !ink.area.intersects(core)) continue;
        const QRegion part = ink.area & core;
        if (!ink.bSolid) {
            lines += part;
            continue;
        }
        // Each picture a ground of its own.
        const std::uint64_t key = ink.colour == text_record::kManyColours ? (std::uint64_t{1} << 32) + ++nPicture
                                                                          : std::uint64_t{ink.colour};
        grounds[key] += part;
        solid += part;
    }
    if (grounds.empty()) return lines;
    const QRegion bare = QRegion(core).subtracted(solid);
    if (!bare.isEmpty()) grounds[std::uint64_t{1} << 40] = bare;
    const auto area = [](const QRegion& r) {
        long long n = 0;
        for (const QRect& rc : r) n += static_cast<long long>(rc.width()) * rc.height();
        return n;
    };
    auto most = grounds.begin();
    for (auto it = grounds.begin(); it != grounds.end(); ++it)
        if (area(it->second) > area(most->second)) most = it;
    for (auto it = grounds.begin(); it != grounds.end(); ++it)
        if (it != most) lines += it->second;
    return lines;
}

std::vector<TextCheck::Surface> TextCheck::Replay() const
{
    using text_record::EventKind;
    std::map<const void*, Surface> surfaces;
    std::set<const void*> sources;
    // Covers the texts of the surface under the area: those wholly under it
    // are gone, the others show less.
    auto cover = [&](const void* surface, const QRegion& area, const QRect& bounds) {
        auto it = surfaces.find(surface);
        if (it == surfaces.end()) return;
        std::vector<Shown>& shown = it->second.shown;
        bool bGone = false;
        for (Shown& s : shown) {
            if (!bounds.intersects(s.text.rect) || !area.intersects(s.text.rect)) continue;
            s.visible -= area;
            bGone = bGone || !s.visible.intersects(s.text.rect);
        }
        if (bGone)
            shown.erase(std::remove_if(shown.begin(), shown.end(),
                                       [&](const Shown& s) { return !s.visible.intersects(s.text.rect); }),
                        shown.end());
        // And the shapes under it.
        std::vector<Ink>& inks = it->second.inks;
        inks.erase(std::remove_if(inks.begin(), inks.end(),
                                  [&](Ink& ink) {
                                      if (!ink.area.boundingRect().intersects(bounds) || !ink.area.intersects(area))
                                          return false;
                                      ink.area -= area;
                                      return ink.area.isEmpty();
                                  }),
                   inks.end());
        // And the lines under it.
        std::vector<QRegion>& marks = it->second.marks;
        marks.erase(std::remove_if(marks.begin(), marks.end(),
                                   [&](QRegion& m) {
                                       if (!m.boundingRect().intersects(bounds) || !m.intersects(area)) return false;
                                       m -= area;
                                       return m.isEmpty();
                                   }),
                    marks.end());
    };
    for (const text_record::Event& e : m_events) {
        switch (e.kind) {
        case EventKind::Text:
            if (e.visible.intersects(e.rect)) {
                Surface& surface = surfaces[e.surface];
                surface.size = e.surfaceSize;
                const QRect core = e.rect.adjusted(1, 1, -1, -1);
                surface.shown.push_back({e, e.visible, {}, ForeignInk(surface.inks, core) & e.visible});
            }
            break;
        case EventKind::Fill: {
            const QRegion area = e.area.isEmpty() ? QRegion(e.rect) : e.area;
            cover(e.surface, area, e.rect);
            Surface& surface = surfaces[e.surface];
            surface.size = e.surfaceSize;
            // A frame's or a separator's side filled a pixel wide is a line.
            if (IsSeparator(e.rect)) surface.marks.push_back(QRegion(e.rect));
            surface.inks.push_back({area, true, e.colour});
            break;
        }
        case EventKind::Mark: {
            Surface& surface = surfaces[e.surface];
            surface.size = e.surfaceSize;
            for (Shown& s : surface.shown)
                if (e.rect.intersects(s.text.rect) && e.area.intersects(s.text.rect)) s.crossed += e.area & s.text.rect;
            surface.marks.push_back(e.area);
            surface.inks.push_back({e.area, false, e.colour});
            break;
        }
        case EventKind::Copy: {
            const QPoint shift = e.rect.topLeft() - e.sourceTopLeft;
            const QRect from(e.sourceTopLeft, e.rect.size());
            std::vector<Shown> carried;
            std::vector<QRegion> carriedMarks;
            if (auto it = surfaces.find(e.source); it != surfaces.end()) {
                for (const Shown& s : it->second.shown)
                    if (s.visible.intersects(from) && s.text.rect.intersects(from))
                        carried.push_back(s);
                for (const QRegion& m : it->second.marks)
                    if (m.intersects(from)) carriedMarks.push_back((m & from).translated(shift));
            }
            sources.insert(e.source);
            cover(e.surface, QRegion(e.rect), e.rect);
            Surface& to = surfaces[e.surface];
            to.size = e.surfaceSize;
            // The copied picture is ink on its destination: a ground where
            // it lies under a whole text, its lines apart.
            to.inks.push_back({QRegion(e.rect), true, text_record::kManyColours});
            for (const QRegion& m : carriedMarks) to.inks.push_back({m, false, 0});
            for (Shown s : carried) {
                // The copy's text lies where it was drawn, moved by the shift.
                s.text.rect.translate(shift);
                s.text.cell.translate(shift);
                s.text.blockRect.translate(shift);
                s.visible = (s.visible & from).translated(shift);
                s.crossed = (s.crossed & from).translated(shift);
                s.under = (s.under & from).translated(shift);
                if (!s.text.box.isNull()) s.text.box.translate(shift);
                to.shown.push_back(s);
            }
            to.marks.insert(to.marks.end(), carriedMarks.begin(), carriedMarks.end());
            break;
        }
        case EventKind::LeftOut:
        case EventKind::Shortened: break;
        }
    }
    std::vector<Surface> out;
    for (auto& [surface, drawn] : surfaces)
        if (!sources.count(surface)) out.push_back(std::move(drawn));
    return out;
}

std::vector<TextFinding> TextCheck::Findings() const
{
    const std::vector<Surface> surfaces = Replay();
    std::vector<TextFinding> found;
    auto add = [&](TextFinding f) {
        for (const Allowance& allow : m_allowances)
            if (allow(f)) return;
        found.push_back(std::move(f));
    };
    for (const Surface& surface : surfaces) {
        const std::vector<Shown>& shown = surface.shown;
        std::vector<QRect> separators;
        for (const QRegion& m : surface.marks)
            for (const QRect& r : m)
                if (IsSeparator(r)) separators.push_back(r);
        std::vector<QRect> inks;
        for (const Shown& s : shown) {
            const text_record::Event& e = s.text;
            const QRegion inkShown = s.visible & e.rect;
            const QRect ink = inkShown.boundingRect();
            inks.push_back(ink.adjusted(0, 1, 0, -1));
            // The ink's outermost pixels are the glyphs' anti-aliased fringe.
            const QRect core = e.rect.adjusted(1, 1, -1, -1);
            const std::string strText = TextUtf8(e.text), strBlock = TextUtf8(e.block);
            if (e.bBroken) add({TextFinding::Broken, strText, {}, strBlock, e.rect, ink});
            if (!QRegion(core).subtracted(s.visible).isEmpty())
                add({TextFinding::Cut, strText, {}, strBlock, e.rect, ink});
            else if (s.crossed.intersects(core))
                add({TextFinding::Crossed, strText, {}, strBlock, e.rect, s.crossed.boundingRect()});
            else if (!s.under.isEmpty())
                add({TextFinding::OnInk, strText, {}, strBlock, e.rect, s.under.boundingRect()});
            else if (!e.block.IsEmpty() && !e.blockRect.contains(core))
                add({TextFinding::OutOfBlock, strText, {}, strBlock, e.rect, e.blockRect});
            else if (!e.box.isNull() && !InBox(core, e.box, e.bCellGiven))
                add({TextFinding::OutOfBox, strText, {}, strBlock, e.rect, e.box});
            if (!IsFigure(e.text)) continue;
            if (m_nEdgeGap > 0 && !surface.size.isEmpty() &&
                (ink.left() < m_nEdgeGap || ink.right() >= surface.size.width() - m_nEdgeGap))
                add({TextFinding::AtEdge, strText, {}, strBlock, ink, QRect(QPoint(0, 0), surface.size)});
            // A separator beside the ink, or through it, on the text's rows.
            const QRect beside(ink.left() - 1, ink.top() + 1, ink.width() + 2, std::max(1, ink.height() - 2));
            for (const QRect& line : separators)
                if (line.intersects(beside) && line.top() <= beside.top() && line.bottom() >= beside.bottom() &&
                    !s.crossed.intersects(line)) {
                    add({TextFinding::OnLine, strText, {}, strBlock, ink, line});
                    break;
                }
        }
        // Two texts on a line need a pixel clear between their inks (lines
        // one above the other may share a row of their glyphs' fringe), and
        // texts of different cells a clear gap.
        std::vector<size_t> order(shown.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return inks[a].left() < inks[b].left(); });
        for (size_t a = 0; a < order.size(); ++a) {
            const QRect& inkA = inks[order[a]];
            const QRect ia = inkA.adjusted(0, 0, 1, 0);
            for (size_t b = a + 1; b < order.size() && inks[order[b]].left() <= inkA.right() + kClearGap; ++b) {
                const QRect& ib = inks[order[b]];
                const text_record::Event& ea = shown[order[a]].text;
                const text_record::Event& eb = shown[order[b]].text;
                if (ea.text == eb.text && ea.rect == eb.rect) continue;  // drawn again in place
                if (OnePiece(ea, eb)) continue;
                if (ia.intersects(ib)) {
                    add({TextFinding::Overlap, TextUtf8(ea.text), TextUtf8(eb.text), TextUtf8(ea.block), inkA, ib});
                    continue;
                }
                if (ib.left() <= inkA.right() || !OnOneLine(inkA, ib)) continue;
                if (Continues(ea, eb) || Continues(eb, ea) || (!IsFigure(ea.text) && !IsFigure(eb.text))) continue;
                // A separator line between the two keeps them apart.
                if (std::any_of(separators.begin(), separators.end(), [&](const QRect& line) {
                        return line.left() > inkA.right() && line.right() < ib.left() && line.top() <= std::max(inkA.top(), ib.top()) &&
                               line.bottom() >= std::min(inkA.bottom(), ib.bottom());
                    }))
                    continue;
                add({TextFinding::TooClose, TextUtf8(ea.text), TextUtf8(eb.text), TextUtf8(ea.block), inkA, ib});
            }
        }
    }
    // Names cut in one column (one block, one room's width) that read alike.
    std::vector<const text_record::Event*> cuts;
    for (const text_record::Event& e : m_events) {
        if (e.kind == text_record::EventKind::LeftOut && e.nWidth <= e.rect.width())
            add({TextFinding::LeftOutRoom, TextUtf8(e.text), {}, TextUtf8(e.block), QRect(e.rect.topLeft(), QSize(e.nWidth, e.rect.height())), e.rect});
        if (e.kind != text_record::EventKind::Shortened) continue;
        for (const text_record::Event* pOther : cuts)
            if (pOther->surface == e.surface && pOther->block == e.block && pOther->rect.left() == e.rect.left() &&
                pOther->rect.right() == e.rect.right() && pOther->text == e.text && pOther->whole != e.whole) {
                add({TextFinding::CutAlike, TextUtf8(e.whole), TextUtf8(pOther->whole), TextUtf8(e.block), e.rect, pOther->rect});
                break;
            }
        cuts.push_back(&e);
    }
    return found;
}

std::vector<std::string> TextCheck::Problems() const
{
    std::vector<std::string> out;
    for (const TextFinding& f : Findings()) out.push_back(f.Describe());
    return out;
}

int TextCheck::ShownTexts() const
{
    int n = 0;
    for (const Surface& surface : Replay()) n += static_cast<int>(surface.shown.size());
    return n;
}

std::vector<std::string> TextCheck::ShownTextLines(const QRect& within) const
{
    std::vector<std::string> lines;
    for (const Surface& surface : Replay())
        for (const Shown& s : surface.shown) {
            const QRect& r = s.text.rect;
            if (!within.isNull() && !within.contains(r.center())) continue;
            char where[96];
            std::snprintf(where, sizeof where, " %d,%d %dx%d #%06x ", r.left(), r.top(), r.width(), r.height(),
                          static_cast<unsigned>(s.text.colour & 0xFFFFFF));
            lines.push_back(TextUtf8(s.text.block) + where + TextUtf8(s.text.text));
        }
    return lines;
}

std::vector<TextCheck::BlockFigures> TextCheck::FiguresByBlock() const
{
    std::map<std::pair<std::string, std::tuple<int, int, int, int>>, int> counts;
    for (const Surface& surface : Replay())
        for (const Shown& s : surface.shown)
            if (HasDigit(s.text.text)) {
                const QRect& r = s.text.blockRect;
                ++counts[{TextUtf8(s.text.block), {r.left(), r.top(), r.width(), r.height()}}];
            }
    std::vector<BlockFigures> out;
    for (const auto& [key, n] : counts) {
        const auto& [l, t, w, h] = key.second;
        out.push_back({key.first, QRect(l, t, w, h), n});
    }
    return out;
}

std::vector<TextCheck::ShownText> TextCheck::TextsShown() const
{
    std::vector<ShownText> out;
    for (const Surface& surface : Replay())
        for (const Shown& s : surface.shown)
            out.push_back({TextUtf8(s.text.block), s.text.blockRect, TextUtf8(s.text.text),
                           (s.visible & s.text.rect).boundingRect(), surface.size});
    return out;
}

int TextCheck::MarksIn(const QRect& rect) const
{
    int n = 0;
    for (const Surface& surface : Replay())
        for (const QRegion& m : surface.marks)
            if (m.intersects(rect)) ++n;
    return n;
}

std::vector<std::string> TextCheck::Shortenings() const
{
    std::vector<std::string> out;
    for (const text_record::Event& e : m_events)
        if (e.kind == text_record::EventKind::Shortened) out.push_back(TextUtf8(e.whole) + " -> " + TextUtf8(e.text));
    return out;
}

}  // namespace testsupport
