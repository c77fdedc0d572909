// Checks every text the device contexts draw while it lives: a text cut by
// its clip or the window's edge; one crossed by a line, candle or frame drawn
// after it; one drawn over a shape, picture or line drawn before it that is
// not its whole ground; one holding a broken double-byte character; one out
// of the cell its caller gave it or of the block painting it; two that run
// into each other (or touch); a figure and a text of another cell on one line
// without a clear gap between them; a figure against a separator line or the
// window's edge; a text the program left out although its room holds it; and
// two names the program cut in one column that read the same. The drawing is
// replayed as it reached the pixels: a solid fill covers the texts under it,
// a line crosses them, a copy carries the texts of its source area (an
// off-screen bitmap) to its destination.
#pragma once

#include <QRect>
#include <functional>
#include <string>
#include <vector>

#include "platform/TextRecord.h"

namespace testsupport {

struct TextFinding
{
    enum Kind
    {
        Cut,          // part of the text's ink does not show
        OutOfBlock,   // the ink runs out of the block that painted it
        Overlap,      // two texts' inks run into each other or touch
        LeftOutRoom,  // left out on purpose, but its room holds it
        Crossed,      // a line, candle or frame drawn later runs through the ink
        TooClose,     // texts of different cells on one line with no clear gap
        AtEdge,       // the ink against the window's left or right edge
        OnLine,       // the ink against or under a column's separator line
        CutAlike,     // two names cut in one column read the same
        Broken,       // holds a broken double-byte character
        OnInk,        // drawn over a shape, line or picture drawn before it (not its ground)
        OutOfBox,     // the ink runs out of the cell or box its caller gave it
    } kind;
    std::string strText;   // UTF-8
    std::string strOther;  // Overlap, TooClose, CutAlike: the other text (CutAlike: the other's whole)
    std::string strBlock;
    QRect ink;             // where the text's ink is
    QRect shows;           // Cut/OutOfBlock/OutOfBox/OnInk: what shows of it, the block, the box, the ink under it
    std::string Describe() const;
};

class TextCheck
{
public:
    // Records from now on (the blocks name themselves through
    // blocks_testing::NameBlocksInTextRecord).
    TextCheck();
    ~TextCheck();
    TextCheck(const TextCheck&) = delete;
    TextCheck& operator=(const TextCheck&) = delete;

    void Clear() { m_events.clear(); }
    // What the drawing recorded since Clear shows wrong, less what the
    // allowances pass.
    std::vector<TextFinding> Findings() const;
    // The same, one line each.
    std::vector<std::string> Problems() const;
    // Texts that reached the pixels since Clear.
    int ShownTexts() const;
    // Those texts one line each: the block painting it, where its ink lies,
    // its colour and the text (UTF-8), in the order of the surfaces and of
    // their drawing; with a rectangle, only those whose ink's middle lies in
    // it.
    std::vector<std::string> ShownTextLines(const QRect& within = QRect()) const;
    // Texts with a digit that reached the pixels, by the block painting
    // them (its name and rectangle); those of no block under "".
    struct BlockFigures
    {
        std::string strBlock;
        QRect rect;
        int nFigures = 0;
    };
    std::vector<BlockFigures> FiguresByBlock() const;
    // A text that reached the pixels of a final surface: the block that
    // painted it (its name and rectangle), the text (UTF-8) and its ink.
    struct ShownText
    {
        std::string strBlock;
        QRect blockRect;
        std::string strText;
        QRect ink;
        QSize surfaceSize;
    };
    std::vector<ShownText> TextsShown() const;
    // The lines and shapes drawn inside a rectangle of the final surfaces.
    int MarksIn(const QRect& rect) const;
    // The texts the program cut to their room, "whole -> shown" (UTF-8).
    std::vector<std::string> Shortenings() const;
    // The clear pixels a text keeps from the left and right edges of the
    // surface it lies on (0: not checked; a window's own picture wants it,
    // a control's piece of a picture does not).
    void RequireEdgeGap(int nPixels) { m_nEdgeGap = nPixels; }

    // A finding the allowance answers true for is passed over.
    using Allowance = std::function<bool(const TextFinding&)>;
    void Allow(Allowance allow) { m_allowances.push_back(std::move(allow)); }

    const std::vector<text_record::Event>& Events() const { return m_events; }

private:
    struct Shown
    {
        text_record::Event text;  // where it lies now (a copy moves it)
        QRegion visible;
        QRegion crossed;  // lines drawn over its ink later
        QRegion under;    // shapes drawn before it under its ink, not its ground
    };
    // A shape, line or picture drawn on a surface, where it still shows.
    struct Ink
    {
        QRegion area;
        bool bSolid = false;  // a fill or a picture: a text's ground where one colour lies under the whole text
        COLORREF colour = 0;  // a fill's; text_record::kManyColours a picture's
    };
    // What lies on a final surface after the drawing.
    struct Surface
    {
        std::vector<Shown> shown;
        // The lines and shapes drawn (their areas), where they lie now.
        std::vector<QRegion> marks;
        // Everything drawn so far, in order, less what later fills covered.
        std::vector<Ink> inks;
        QSize size;
    };
    std::vector<Surface> Replay() const;
    // The ink drawn before a text under its core that is not its ground.
    static QRegion ForeignInk(const std::vector<Ink>& inks, const QRect& core);

    std::vector<text_record::Event> m_events;
    std::vector<Allowance> m_allowances;
    int m_nEdgeGap = 0;
};

}  // namespace testsupport
