#include "TextCheck.h"

#include <algorithm>
#include <map>
#include <set>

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
    }
    return "";
}

// A sign or unit drawn on its own right after a figure, or a figure after
// its sign ("+1.02" then "%", "(-0.99" then "%)"): one text in two calls,
// their cells abutting on one line.
bool IsSignOrUnit(const CString& strText)
{
    const QString s = GbkToQString(strText).trimmed();
    return !s.isEmpty() && std::none_of(s.begin(), s.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

bool OnePiece(const text_record::Event& a, const text_record::Event& b)
{
    const bool bAbut = a.cell.right() + 1 == b.cell.left() || b.cell.right() + 1 == a.cell.left();
    const bool bOneLine = a.cell.top() < b.cell.bottom() && b.cell.top() < a.cell.bottom();
    return bAbut && bOneLine && (IsSignOrUnit(a.text) || IsSignOrUnit(b.text));
}

}  // namespace

std::string TextFinding::Describe() const
{
    std::string s = std::string(KindName(kind)) + ": \"" + strText + "\"";
    if (kind == Overlap) s += " / \"" + strOther + "\"";
    s += " at " + RectText(ink);
    if (kind == Cut) s += ", shows " + RectText(shows);
    if (kind == OutOfBlock) s += ", block " + RectText(shows);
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

std::vector<std::vector<TextCheck::Shown>> TextCheck::Replay() const
{
    using text_record::EventKind;
    std::map<const void*, std::vector<Shown>> surfaces;
    std::set<const void*> sources;
    // Covers the texts of the surface under the area: those wholly under it
    // are gone, the others show less.
    auto cover = [&](const void* surface, const QRect& area) {
        auto it = surfaces.find(surface);
        if (it == surfaces.end()) return;
        std::vector<Shown>& shown = it->second;
        for (Shown& s : shown) s.visible -= area;
        shown.erase(std::remove_if(shown.begin(), shown.end(),
                                   [&](const Shown& s) { return !s.visible.intersects(s.text.rect); }),
                    shown.end());
    };
    for (const text_record::Event& e : m_events) {
        switch (e.kind) {
        case EventKind::Text:
            if (e.visible.intersects(e.rect)) surfaces[e.surface].push_back({e, e.visible});
            break;
        case EventKind::Fill: cover(e.surface, e.rect); break;
        case EventKind::Copy: {
            const QPoint shift = e.rect.topLeft() - e.sourceTopLeft;
            const QRect from(e.sourceTopLeft, e.rect.size());
            std::vector<Shown> carried;
            if (auto it = surfaces.find(e.source); it != surfaces.end())
                for (const Shown& s : it->second)
                    if (s.visible.intersects(from) && s.text.rect.intersects(from))
                        carried.push_back(s);
            sources.insert(e.source);
            cover(e.surface, e.rect);
            for (Shown s : carried) {
                // The copy's text lies where it was drawn, moved by the shift.
                s.text.rect.translate(shift);
                s.text.cell.translate(shift);
                s.text.blockRect.translate(shift);
                s.visible = (s.visible & from).translated(shift);
                surfaces[e.surface].push_back(s);
            }
            break;
        }
        case EventKind::LeftOut: break;
        }
    }
    std::vector<std::vector<Shown>> out;
    for (auto& [surface, shown] : surfaces)
        if (!sources.count(surface)) out.push_back(std::move(shown));
    return out;
}

std::vector<TextFinding> TextCheck::Findings() const
{
    const std::vector<std::vector<Shown>> surfaces = Replay();
    std::vector<TextFinding> found;
    auto add = [&](TextFinding f) {
        for (const Allowance& allow : m_allowances)
            if (allow(f)) return;
        found.push_back(std::move(f));
    };
    for (const std::vector<Shown>& shown : surfaces) {
        std::vector<QRect> inks;
        for (const Shown& s : shown) {
            const text_record::Event& e = s.text;
            const QRegion inkShown = s.visible & e.rect;
            inks.push_back(inkShown.boundingRect().adjusted(0, 1, 0, -1));
            // The ink's outermost pixels are the glyphs' anti-aliased fringe.
            const QRect core = e.rect.adjusted(1, 1, -1, -1);
            if (!QRegion(core).subtracted(s.visible).isEmpty())
                add({TextFinding::Cut, TextUtf8(e.text), {}, TextUtf8(e.block), e.rect, inkShown.boundingRect()});
            else if (!e.block.IsEmpty() && !e.blockRect.contains(core))
                add({TextFinding::OutOfBlock, TextUtf8(e.text), {}, TextUtf8(e.block), e.rect, e.blockRect});
        }
        // Two texts on a line need a pixel clear between their inks; lines
        // one above the other may share a row of their glyphs' fringe.
        std::vector<size_t> order(shown.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return inks[a].left() < inks[b].left(); });
        for (size_t a = 0; a < order.size(); ++a) {
            const QRect ia = inks[order[a]].adjusted(0, 0, 1, 0);
            for (size_t b = a + 1; b < order.size() && inks[order[b]].left() <= ia.right(); ++b) {
                const QRect& ib = inks[order[b]];
                if (!ia.intersects(ib)) continue;
                const text_record::Event& ea = shown[order[a]].text;
                const text_record::Event& eb = shown[order[b]].text;
                if (ea.text == eb.text && ea.rect == eb.rect) continue;  // drawn again in place
                if (OnePiece(ea, eb)) continue;
                add({TextFinding::Overlap, TextUtf8(ea.text), TextUtf8(eb.text), TextUtf8(ea.block), inks[order[a]], ib});
            }
        }
    }
    for (const text_record::Event& e : m_events) {
        if (e.kind == text_record::EventKind::LeftOut && e.nWidth <= e.rect.width())
            add({TextFinding::LeftOutRoom, TextUtf8(e.text), {}, TextUtf8(e.block), QRect(e.rect.topLeft(), QSize(e.nWidth, e.rect.height())), e.rect});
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
    for (const auto& shown : Replay()) n += static_cast<int>(shown.size());
    return n;
}

}  // namespace testsupport
