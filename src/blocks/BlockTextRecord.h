// The screen blocks name themselves to the record of drawn texts.
#pragma once

namespace blocks_testing {
// The record of drawn texts names the block each text is painted in (the
// innermost block on the screen at the text's place).
void NameBlocksInTextRecord(bool bOn);
}  // namespace blocks_testing
