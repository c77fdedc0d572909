// The screen blocks name themselves to the record of drawn texts.
#pragma once

#include <vector>

#include "platform/CString.h"
#include "platform/Rect.h"

class CBlockBase;

namespace blocks_testing {
// The record of drawn texts names the block each text is painted in (the
// innermost block that drew under the record at the text's place: a block
// names itself by calling CBlockBase::Draw as it draws).
void NameBlocksInTextRecord(bool bOn);
// The blocks drawn under the record now in progress and shown: their class
// names, rectangles and the blocks themselves.
struct PaintedBlock
{
    CString strName;
    CRect rect;
    const CBlockBase* pBlock = nullptr;
};
std::vector<PaintedBlock> PaintedBlocks();
}  // namespace blocks_testing
