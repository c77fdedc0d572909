// Text output of the device context: GBK texts are turned into Unicode here,
// measured with the selected font and drawn in the text colour.
#include <QFontInfo>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/Dc.h"
#include "platform/DcState.h"
#include "platform/Gbk.h"
#include "platform/TextRecord.h"

using namespace gdi_detail;

namespace {

// Glyphs may reach a little past their cell (italics, accents): the area
// reported as drawn is grown by this much.
constexpr int kGlyphOverhang = 2;

// nCount is in bytes, not characters, and a negative count means the string ends at its zero byte.
// A null pointer gives an empty string whatever the count.
QString ToText(LPCSTR s, int nCount)
{
    if (!s) return QString();
    const size_t n = nCount < 0 ? std::strlen(s) : static_cast<size_t>(nCount);
    return GbkToQString(std::string_view(s, n));
}

// Byte length of the GBK character at p (of n remaining bytes).
int GbkCharLength(const char* p, size_t n)
{
    // A lead byte with no byte after it counts as one, so callers stepping through the text stay
    // within its n bytes.
    return n >= 2 && IsGbkLeadByte(static_cast<unsigned char>(p[0])) ? 2 : 1;
}

// A line of DrawText: its text and the positions of characters marked by a
// single '&' (underlined).
struct TextLine
{
    QString text;
    // Indexes into text after the '&' signs are removed; whoever cuts or joins lines has to shift
    // them along with the text.
    std::vector<int> marks;
    // Cut to the room with dots: the text it was.
    QString whole;
};

// Copies the characters from..to-1 and rebases the marks inside that range: with from 4 and to 9,
// a mark at 6 becomes 2 and one at 9 is dropped. The field whole starts empty in the result.
TextLine Slice(const TextLine& line, int from, int to)
{
    TextLine out{line.text.mid(from, to - from), {}, {}};
    for (int m : line.marks)
        if (m >= from && m < to) out.marks.push_back(m - from);
    return out;
}

// The CJK blocks start at U+2E80. DrawText allows a line break on either side of such a character,
// since Chinese text has no blanks between words.
bool IsWideChar(QChar c) { return c.unicode() >= 0x2E80; }

// Measures and draws lines with the selected font, tabs expanded when asked.
class LineWriter
{
public:
    LineWriter(const DcState& st, int tabChars) : m_font(st.Font()), m_fm(m_font.Metrics())
    {
        // A width of 0 switches tab expansion off in Walk(). The minimum of 1 per character keeps
        // a requested tab size from turning into that 0.
        m_tabWidth = tabChars > 0 ? tabChars * std::max(1, m_fm.averageCharWidth()) : 0;
    }

    int Width(const QString& s) const
    {
        // Measuring takes the same walk as drawing, so the width matches where Draw() puts the
        // runs, tabs included.
        return Walk(s, [](int, const QString&) {});
    }

    // Draws the line with its left edge at x and its cell top at y.
    void Draw(QPainter& p, int x, int y, const TextLine& line) const
    {
        // QPainter places text by its baseline, while callers give the top of the cell.
        const int baseline = y + m_fm.ascent();
        Walk(line.text, [&](int pos, const QString& part) { p.drawText(QPoint(x + pos, baseline), part); });
        for (int m : line.marks) {
            // Measures the whole prefix rather than adding up characters, so tabs before the mark
            // are expanded and the underline lands under its character.
            const int left = x + Width(line.text.left(m));
            const int w = m_font.Width(line.text.mid(m, 1));
            p.fillRect(QRect(left, baseline + 1, w, 1), p.pen().color());
        }
    }

private:
    // Calls part(x, text) for each run between tabs; returns the width.
    template <class Part>
    int Walk(const QString& s, Part part) const
    {
        if (!m_tabWidth || !s.contains(QLatin1Char('\t'))) {
            part(0, s);
            return m_font.Width(s);
        }
        int x = 0;
        const QStringList parts = s.split(QLatin1Char('\t'));
        for (int i = 0; i < parts.size(); ++i) {
            // Moves to the next tab stop, counted from the start of the line. With stops every 48
            // pixels, x = 50 goes to 96, and x = 48 also goes to 96, so a tab takes up at least
            // one pixel.
            if (i > 0) x = (x / m_tabWidth + 1) * m_tabWidth;
            part(x, parts[i]);
            x += m_font.Width(parts[i]);
        }
        return x;
    }

    // Has to stay declared before m_fm: members are initialised in declaration order and m_fm is
    // obtained from m_font. It refers to the font selected in the context, so a writer must not be
    // used after another font is selected.
    const FontData& m_font;
    const QFontMetrics& m_fm;
    int m_tabWidth = 0;
};

// The left edge and cell top of a text run by the text alignment, and the
// current position after it.
QPoint AlignRun(DcState& st, int x, int y, int width)
{
    const UINT align = st.attr.textAlign;
    const QFontMetrics& fm = st.Font().Metrics();
    // With TA_UPDATECP the caller's x and y are ignored and the stored position is the reference
    // point.
    QPoint ref = (align & TA_UPDATECP) ? st.attr.currentPos : QPoint(x, y);
    int left = ref.x();
    // TA_CENTER contains the bit of TA_RIGHT, so the field is masked and compared as a whole;
    // testing single bits would take centred text for right-aligned. TA_BASELINE and TA_BOTTOM
    // below overlap in the same way.
    switch (align & TA_CENTER) {
    case TA_CENTER: left -= width / 2; break;
    case TA_RIGHT: left -= width; break;
    default: break;
    }
    int top = ref.y();
    switch (align & TA_BASELINE) {
    case TA_BASELINE: top -= fm.ascent(); break;
    case TA_BOTTOM: top -= fm.height(); break;
    default: break;
    }
    // Left-aligned text moves the position right by its width and right-aligned text moves it
    // left; centred text leaves it. At x = 100 and width 30 the results are 130, 70 and 100.
    if (align & TA_UPDATECP) {
        if ((align & TA_CENTER) == TA_LEFT) st.attr.currentPos.setX(ref.x() + width);
        else if ((align & TA_CENTER) == TA_RIGHT) st.attr.currentPos.setX(ref.x() - width);
    }
    return QPoint(left, top);
}

// Prepares the painter for text: font, text colour, no raster operation.
void BeginText(QPainter& p, const DcState& st)
{
    // Needed after each FillPlain(), which leaves the painter in Source mode. There the soft edges
    // of the glyphs would replace the background instead of blending with it.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setFont(st.Font().Font());
    p.setPen(ToQColor(st.attr.textColor));
    p.setBrush(Qt::NoBrush);
}

}  // namespace

BOOL CDC::TextOut(int x, int y, LPCSTR lpszString, int nCount)
{
    // A negative count is passed on as the largest UINT, which ExtTextOut() turns back into "up to
    // the zero byte".
    return ExtTextOut(x, y, 0, nullptr, lpszString, nCount < 0 ? -1u : static_cast<UINT>(nCount), nullptr);
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCSTR lpszString, UINT nCount, LPINT lpDxWidths)
{
    DcState* st = State();
    if (!st) return FALSE;
    const int count = nCount == static_cast<UINT>(-1) ? -1 : static_cast<int>(nCount);
    const QRect box = lpRect ? ToQRect(*lpRect) : QRect();
    // Comes before the test for empty text, so a call without text can still fill the rectangle.
    if ((nOptions & ETO_OPAQUE) && lpRect) st->FillPlain(box, ToQColor(st->attr.bkColor));

    const size_t bytes = !lpszString ? 0 : count < 0 ? std::strlen(lpszString) : static_cast<size_t>(count);
    if (bytes == 0) return TRUE;
    const QFontMetrics& fm = st->Font().Metrics();

    // Pieces to draw: the whole text, or each character at the advance the
    // caller gave for its bytes.
    struct Piece
    {
        QString text;
        int x;
    };
    std::vector<Piece> pieces;
    int width = 0;
    if (lpDxWidths) {
        // The caller's widths are indexed by byte, so a two-byte character uses up two entries.
        // With widths {6, 7, 7} for a Latin letter and a Chinese character, the pieces start at 0
        // and 6 and the total width is 20.
        for (size_t i = 0; i < bytes;) {
            const int len = GbkCharLength(lpszString + i, bytes - i);
            pieces.push_back({ToText(lpszString + i, len), width});
            for (int k = 0; k < len; ++k) width += lpDxWidths[i + k];
            i += len;
        }
    } else {
        pieces.push_back({ToText(lpszString, static_cast<int>(bytes)), 0});
        width = st->Font().Width(pieces.front().text);
    }

    // Has a side effect: with TA_UPDATECP it moves the current position. It must therefore run
    // once per call, and it does so even when Painter() then returns null.
    const QPoint at = AlignRun(*st, x, y, width);
    const QRect cell(at.x(), at.y(), width, fm.height());
    if (st->attr.bkMode == OPAQUE) {
        if ((nOptions & ETO_CLIPPED) && lpRect) st->FillPlain(cell.intersected(box), ToQColor(st->attr.bkColor));
        else st->FillPlain(cell, ToQColor(st->attr.bkColor));
    }
    QPainter* p = st->Painter();
    if (!p) return TRUE;
    const bool clipped = (nOptions & ETO_CLIPPED) && lpRect;
    if (clipped) {
        // The painter stays open for later calls, so the extra clip is bracketed by save() and
        // restore(). IntersectClip keeps the context's own clip in force.
        p->save();
        p->setClipRect(box, Qt::IntersectClip);
    }
    BeginText(*p, *st);
    for (const Piece& piece : pieces) p->drawText(QPoint(at.x() + piece.x, at.y() + fm.ascent()), piece.text);
    if (clipped) p->restore();
    if (text_record::detail::g_bOn) {
        QString whole;
        for (const Piece& piece : pieces) whole += piece.text;
        // AlignRun() may already have moved the current position, so the run's corner is reported
        // in that mode.
        const QPoint ref = (st->attr.textAlign & TA_UPDATECP) ? QPoint(at.x(), at.y()) : QPoint(x, y);
        const UINT side = st->attr.textAlign & TA_CENTER;
        text_record::detail::Text(*st, whole, QPoint(at.x(), at.y() + fm.ascent()), width, clipped ? &box : nullptr,
                                  ref,
                                  side == TA_CENTER  ? text_record::Side::Centre
                                  : side == TA_RIGHT ? text_record::Side::Right
                                                     : text_record::Side::Left);
    }
    // The overhang is added first and the clip applied after it, so the reported area stays within
    // the caller's rectangle when ETO_CLIPPED is used.
    QRect touched = cell.adjusted(-kGlyphOverhang, -kGlyphOverhang, kGlyphOverhang, kGlyphOverhang);
    if (clipped) touched = touched.intersected(box);
    st->TouchLogical(touched);
    return TRUE;
}

int CDC::DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
{
    DcState* st = State();
    if (!st || !lpRect) return 0;
    // With DT_TABSTOP the high byte of the format is the tab size and not
    // further flags.
    int tabChars = 0;
    if (nFormat & DT_TABSTOP) {
        tabChars = static_cast<int>((nFormat >> 8) & 0xFF);
        // This byte also holds flags such as DT_NOCLIP, DT_CALCRECT and DT_NOPREFIX. It is cleared
        // before they are tested, or a tab size would switch them on; in exchange, they have no
        // effect together with DT_TABSTOP.
        nFormat &= ~0xFF00u;
    }
    // Tabs are expanded only with DT_EXPANDTABS, at 8 average characters when no size, or a size
    // of 0, was given.
    if (nFormat & DT_EXPANDTABS) tabChars = tabChars ? tabChars : 8;
    else tabChars = 0;

    // '&' marks the next character (underlined) and "&&" stands for '&'.
    const QString raw = ToText(lpszString, nCount);
    TextLine all;
    // "&Save && Quit" becomes "Save & Quit" with a mark at 0. The mark is taken before the
    // character is appended, so the text's size is the index it will get. A lone '&' at the end is
    // dropped.
    for (int i = 0; i < raw.size(); ++i) {
        if (raw[i] == QLatin1Char('&') && !(nFormat & DT_NOPREFIX)) {
            if (i + 1 >= raw.size()) break;
            ++i;
            if (raw[i] != QLatin1Char('&')) all.marks.push_back(static_cast<int>(all.text.size()));
        }
        all.text.append(raw[i]);
    }
    if (all.text.isEmpty()) {
        if (nFormat & DT_CALCRECT) {
            lpRect->right = lpRect->left;
            lpRect->bottom = lpRect->top;
        }
        return 0;
    }

    LineWriter writer(*st, tabChars);
    const QFontMetrics& fm = st->Font().Metrics();
    const int lineHeight = fm.height() + ((nFormat & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
    const int rectWidth = lpRect->right - lpRect->left;
    const bool singleLine = (nFormat & DT_SINGLELINE) != 0;

    // Paragraphs: the whole text on one line, or split at line breaks.
    std::vector<TextLine> paragraphs;
    {
        // The loop runs one step past the last character so that the text after the final break is
        // collected too.
        int start = 0;
        const int n = static_cast<int>(all.text.size());
        for (int i = 0; i <= n; ++i) {
            const bool atEnd = i == n;
            const QChar c = atEnd ? QChar() : all.text[i];
            if (!atEnd && c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
            TextLine piece = Slice(all, start, i);
            if (singleLine) {
                if (paragraphs.empty()) paragraphs.push_back(piece);
                else {
                    // The marks are shifted by the length of the text joined so far, so they must
                    // be added before that text grows. For "ab", a line break and "cd" with 'c'
                    // marked, 0 becomes 2.
                    for (int m : piece.marks) paragraphs.front().marks.push_back(m + paragraphs.front().text.size());
                    paragraphs.front().text += piece.text;
                }
            } else if (!atEnd || !piece.text.isEmpty() || paragraphs.empty()) {
                // A break at the very end adds no empty line, but empty lines in between are kept:
                // "a\n" gives one line and "a\n\nb" gives three.
                paragraphs.push_back(piece);
            }
            // Skips the second half of a CR LF pair, which would otherwise count as an empty line.
            if (!atEnd && c == QLatin1Char('\r') && i + 1 < n && all.text[i + 1] == QLatin1Char('\n')) ++i;
            start = i + 1;
        }
    }

    // Word breaking: lines break after blanks and next to Chinese
    // characters; a word wider than the rectangle stands alone on its line
    // (cut between characters only with DT_EDITCONTROL).
    std::vector<TextLine> lines;
    for (const TextLine& para : paragraphs) {
        if (singleLine || !(nFormat & DT_WORDBREAK) || writer.Width(para.text) <= rectWidth) {
            lines.push_back(para);
            continue;
        }
        const QString& t = para.text;
        const int n = static_cast<int>(t.size());
        int start = 0;
        while (start < n) {
            // best is the last break that still fits and firstBreak the nearest one. With 10
            // pixels per character and 75 of room, "aaa bbb ccc" fits up to 7 characters (70) and
            // fails at 8 (80), so the line is "aaa bbb" and the next starts at "ccc".
            int best = -1;
            int firstBreak = -1;
            for (int end = start + 1; end <= n; ++end) {
                const bool canBreak = end == n || t[end] == QLatin1Char(' ') || IsWideChar(t[end]) ||
                                      IsWideChar(t[end - 1]) || t[end - 1] == QLatin1Char(' ');
                if (!canBreak) continue;
                if (firstBreak < 0) firstBreak = end;
                if (writer.Width(t.mid(start, end - start)) <= rectWidth) best = end;
                else break;
            }
            if (best < 0) {
                // Nothing fits, so the line runs to the nearest break and may be wider than the
                // rectangle. The end of the text counts as a break, so firstBreak is set by now.
                best = firstBreak;
                if (nFormat & DT_EDITCONTROL) {
                    // Takes at least one character even if that is too wide; otherwise start would
                    // not advance and the loop would not end.
                    best = start + 1;
                    while (best < firstBreak && writer.Width(t.mid(start, best + 1 - start)) <= rectWidth) ++best;
                }
            }
            // Blanks around the break belong to neither line: they are trimmed here from the end
            // and skipped below before the next line starts.
            int stop = best;
            while (stop > start && t[stop - 1] == QLatin1Char(' ')) --stop;
            lines.push_back(Slice(para, start, stop));
            start = best;
            while (start < n && t[start] == QLatin1Char(' ')) ++start;
        }
    }

    if (nFormat & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        const QString dots = QStringLiteral("...");
        for (TextLine& line : lines) {
            if (writer.Width(line.text) <= rectWidth) continue;
            // Drops characters from the end until the rest fits together with the dots. With 10
            // pixels per character, 12 for the dots and 50 of room, 3 characters stay (42), as 4
            // would need 52. If even the dots are too wide, they alone remain.
            int keep = static_cast<int>(line.text.size());
            while (keep > 0 && writer.Width(line.text.left(keep) + dots) > rectWidth) --keep;
            // Copied before Slice() replaces the line, and stored afterwards because Slice()
            // returns an empty whole.
            const QString whole = line.text;
            line = Slice(line, 0, keep);
            line.text += dots;
            line.whole = whole;
        }
    }

    const int totalHeight = lineHeight * static_cast<int>(lines.size());
    // Reports the size after wrapping and shortening, and returns before anything is painted. The
    // right edge can move in as well as out, since it follows the widest line.
    if (nFormat & DT_CALCRECT) {
        int widest = 0;
        for (const TextLine& line : lines) widest = std::max(widest, writer.Width(line.text));
        lpRect->right = lpRect->left + widest;
        lpRect->bottom = lpRect->top + totalHeight;
        return totalHeight;
    }

    int top = lpRect->top;
    if (singleLine) {
        // In a rectangle 30 high, a line of 16 starts 7 below the top, and the value returned is 7
        // + 16 = 23, the distance from the rectangle's top to the bottom of the text.
        if (nFormat & DT_VCENTER) top = lpRect->top + (lpRect->bottom - lpRect->top - lineHeight) / 2;
        else if (nFormat & DT_BOTTOM) top = lpRect->bottom - lineHeight;
    }
    const int result = singleLine && (nFormat & (DT_VCENTER | DT_BOTTOM)) ? top - lpRect->top + lineHeight : totalHeight;

    const QRect box = ToQRect(*lpRect);
    const bool clipped = !(nFormat & DT_NOCLIP);
    QPainter* p = nullptr;
    QRect touched;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        const int width = writer.Width(line.text);
        int left = lpRect->left;
        if (nFormat & DT_CENTER) left = lpRect->left + (rectWidth - width) / 2;
        else if (nFormat & DT_RIGHT) left = lpRect->right - width;
        const int y = top + static_cast<int>(i) * lineHeight;
        const QRect cell(left, y, width, lineHeight);
        if (st->attr.bkMode == OPAQUE)
            st->FillPlain(clipped ? cell.intersected(box) : cell, ToQColor(st->attr.bkColor));
        // Fetched once, for the first line, so save() pairs with the single restore() after the
        // loop. FillPlain() reuses this open painter on later lines and so draws under the same
        // clip.
        if (!p) {
            p = st->Painter();
            if (!p) return result;
            if (clipped) {
                p->save();
                p->setClipRect(box, Qt::IntersectClip);
            }
        }
        // Repeated for each line because the background fill above changes the composition mode.
        BeginText(*p, *st);
        writer.Draw(*p, left, y, line);
        if (text_record::detail::g_bOn) {
            text_record::detail::Text(*st, line.text, QPoint(left, y + fm.ascent()), width, clipped ? &box : nullptr,
                                      box.center(),
                                      (nFormat & DT_CENTER)  ? text_record::Side::Centre
                                      : (nFormat & DT_RIGHT) ? text_record::Side::Right
                                                             : text_record::Side::Left,
                                      clipped ? nullptr : &box);
            if (!line.whole.isEmpty()) text_record::detail::Shortened(*st, line.whole, line.text, box);
        }
        touched = touched.united(cell.adjusted(-kGlyphOverhang, -kGlyphOverhang, kGlyphOverhang, kGlyphOverhang));
    }
    if (p && clipped) p->restore();
    st->TouchLogical(clipped ? touched.intersected(box) : touched);
    return result;
}

CSize CDC::GetTextExtent(LPCSTR lpszString, int nCount) const
{
    const DcState* st = State();
    if (!st) return CSize(0, 0);
    const FontData& font = st->Font();
    // The text is measured as it stands: '&' counts as a character and tabs are not expanded, so
    // the result can differ from DT_CALCRECT.
    return CSize(font.Width(ToText(lpszString, nCount)), font.Metrics().height());
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const
{
    const DcState* st = State();
    if (!st || !lpMetrics) return FALSE;
    const FontData& font = st->Font();
    const QFontMetrics& fm = font.Metrics();
    // Zeroed first, so fields not set below are reported as 0.
    TEXTMETRIC tm{};
    tm.tmHeight = fm.height();
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    // The part of the cell above the nominal font size: a height of 15 at 12 pixels gives 3.
    tm.tmInternalLeading = std::max(0, fm.height() - font.Font().pixelSize());
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    // A weight of 0 in the LOGFONT means "don't care", so the normal weight is reported for it.
    tm.tmWeight = font.lf.lfWeight > 0 ? font.lf.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = font.lf.lfItalic;
    tm.tmUnderlined = font.lf.lfUnderline;
    tm.tmStruckOut = font.lf.lfStrikeOut;
    // The low bit set means a variable pitch; 4 a scalable outline font.
    tm.tmPitchAndFamily = static_cast<BYTE>((QFontInfo(font.Font()).fixedPitch() ? 0 : 1) | 4 |
                                            (font.lf.lfPitchAndFamily & 0xF0));
    tm.tmCharSet = font.lf.lfCharSet;
    *lpMetrics = tm;
    return TRUE;
}
