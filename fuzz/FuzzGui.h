// What the targets that draw share: the view host they paint into, made
// once, the hooks that answer every message box, dialog and context menu
// at once (nobody is there to answer them), and a paint of one block.
#pragma once

#include "BlockTestHost.h"

class CBlockBase;

namespace fuzz {

// The widget application and the unattended answers; from
// LLVMFuzzerInitialize.
void InitGui();
// The host of the given size, made on first use (later sizes are ignored).
blocktest::TestHost& GuiHost(int cx, int cy);
// The block drawn whole over a black image.
void PaintBlock(CBlockBase& block);

}  // namespace fuzz
