// How colour type 0 calls the ink-ID correction and the printer calibration. Right after the main
// colour table, colour type 0 either reads a calibration file (CalibLoadCurves) or creates an
// IdCorrection and feeds it the blocks it asks for until it answers kNoMoreBlocks.
#pragma once

#include <cstdint>

#include "base/byte_reader.h"
#include "imaging/common/records.h"

namespace korvane::imaging {

struct CalibCurveSet;
struct IdCorrection;
struct Type0ColourContext;

// Makes the correction for colour (the second argument is not read). Answers 0 and the first block
// in outFirstBlock (-1 when there is nothing to correct, then *outCorrection may be null).
int IdCorrCreate(Type0ColourContext* colour, const void* unused, const BandRecord* band,
                 int32_t* outFirstBlock, IdCorrection** outCorrection);
// Consumes one block; on any failure the correction has released itself and outNext is -1.
int IdCorrLoadBlock(IdCorrection* correction, ByteSpan block, int32_t* outNext);
// 0 for null.
int IdCorrDestroy(IdCorrection* correction);
// Copies the curves of a calibration file into set: 0, or 1 / 2 for a file that fails its checks.
int CalibLoadCurves(CalibCurveSet* set, ByteSpan file);

}  // namespace korvane::imaging
