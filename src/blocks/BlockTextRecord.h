// The screen blocks name themselves to the record of drawn texts.
#pragma once

namespace blocks_testing {
// The record of drawn texts names the block each text is painted in (the
// innermost block that drew under the record at the text's place: a block
// names itself by calling CBlockBase::Draw as it draws).
void NameBlocksInTextRecord(bool bOn);
}  // namespace blocks_testing
