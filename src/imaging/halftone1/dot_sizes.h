// Dot-size tables: for every ink level, how much of the area small, medium and large dots cover.
//
// The body tables come from the colour result's dot-size block, the border tables from its
// border block. Two block forms are read: one curve shared by all inks (type 3) and one curve per
// ink channel (type 4), which may split black into slot 8 when black has no small dots.
#pragma once

#include <cstdint>

#include "base/byte_reader.h"
#include "imaging/halftone1/kind1_state.h"

namespace korvane::imaging {

// Reads a dot-size block into zone table zoneTable of the slots. extraSlotFlag is cleared first
// and set when the block split black into slot 8. 0, 768, 992, 993 (or 257/258 from a work table).
int Ht1LoadSmbBlock(ByteSpan block, int32_t zoneTable, SmbLevel* levelScratch, SmbTable* smbTables,
                    int32_t inkSystem, int32_t* extraSlotFlag);

// Slot of a channel code of a per-ink block, or -1 for a code without one.
int32_t Ht1SlotOfCode(int32_t code);

// Zone table 1 of slots 0 to 7 as level i = {i, i, i}: 1-bit output without dot-size block.
void Ht1SetIdentitySmb(SmbTable* smbTables);

}  // namespace korvane::imaging
