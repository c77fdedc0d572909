// Checks every text the device contexts draw while it lives: a text cut by
// its clip or the window's edge, one that runs out of the block painting it,
// two that run into each other (or touch), and a text the program left out
// although its room holds it. The drawing is replayed as it reached the
// pixels: a solid fill covers the texts under it, a copy carries the texts of
// its source area (an off-screen bitmap) to its destination.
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
    } kind;
    std::string strText;   // UTF-8
    std::string strOther;  // Overlap: the other text
    std::string strBlock;
    QRect ink;             // where the text's ink is
    QRect shows;           // Cut/OutOfBlock: what shows of it or the block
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

    // A finding the allowance answers true for is passed over.
    using Allowance = std::function<bool(const TextFinding&)>;
    void Allow(Allowance allow) { m_allowances.push_back(std::move(allow)); }

    const std::vector<text_record::Event>& Events() const { return m_events; }

private:
    struct Shown
    {
        text_record::Event text;  // where it lies now (a copy moves it)
        QRegion visible;
    };
    // The texts on each final surface after the drawing, by surface.
    std::vector<std::vector<Shown>> Replay() const;

    std::vector<text_record::Event> m_events;
    std::vector<Allowance> m_allowances;
};

}  // namespace testsupport
