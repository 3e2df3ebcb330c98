// How an engine plugs into the two handles.
//
// Each halftone kind and colour type provides four free functions with the signatures below; the
// handles choose the kind once, at creation, and then pass the engine's context back to it. An
// engine is fed numbered data blocks: each load answers the number of the next block it wants in
// outNext, until it answers kNoMoreBlocks. Blocks reach a load already unpacked and live only for
// that call, so an engine copies whatever it keeps.
#pragma once

#include <cstdint>

#include "base/byte_reader.h"
#include "imaging/common/colour_info.h"
#include "imaging/common/records.h"

namespace korvane::imaging {

// The info records of a halftone engine's colour list: ColourInfoRecords for kinds 0 and 1,
// colour type 7's info record for kind 2. The second is null when the list held one result.
struct EngineInfoList {
  const void* first;
  const void* second;
};

// Halftone engines.
//
// Create: (band, colour info list, reserved (the stage passes 0), first block out, context out).
// ProcessLines: (context, input line pointers, output row pointers (one per line, each holding the
// ink planes one after another, plane k at k x bytesPerPlaneRow), bytesPerPlaneRow, startBit,
// pixelCount, startPixel, lineCount (1 or 2), y (the page line of the first line), 0, 0).
using HalftoneCreateFn = int(const BandRecord* band, const EngineInfoList* engines, int32_t reserved,
                             int32_t* outFirstBlock, void** outContext);
using HalftoneLoadFn = int(void* context, ByteSpan block, int32_t* outNext);
using HalftoneProcessFn = int(void* context, const uint8_t* const* lines, uint8_t* const* planeRows,
                              int32_t bytesPerPlaneRow, int32_t startBit, int32_t pixelCount,
                              int32_t startPixel, int32_t lineCount, int32_t y, int32_t reserved1,
                              int32_t reserved2);
using HalftoneDestroyFn = int(void* context);

// Colour engines.
//
// Create: (create record, band, reserved, first block out, context out). GetInfo answers the
// engine's info record (null for a null context).
using ColourCreateFn = int(const EngineCreateRecord* create, const BandRecord* band, int32_t reserved,
                           int32_t* outFirstBlock, void** outContext);
using ColourLoadFn = int(void* context, ByteSpan block, int32_t* outNext);
using ColourGetInfoFn = const void*(void* context);
using ColourDestroyFn = int(void* context);

// Halftone kind 0: gray pages, and the four-plane ordered dither.
HalftoneCreateFn Ht0Create;
HalftoneLoadFn Ht0LoadBlock;
HalftoneProcessFn Ht0ProcessLines;
HalftoneDestroyFn Ht0Destroy;

// Halftone kind 1: RGB and CMYK pages.
HalftoneCreateFn Ht1Create;
HalftoneLoadFn Ht1LoadBlock;
HalftoneProcessFn Ht1ProcessLines;
HalftoneDestroyFn Ht1Destroy;

// Halftone kind 2: the monochrome engine that goes with colour type 7.
HalftoneCreateFn Ht2Create;
HalftoneLoadFn Ht2LoadBlock;
HalftoneProcessFn Ht2ProcessLines;
HalftoneDestroyFn Ht2Destroy;

// Colour type 0: the look-up-table engine of every job of this module.
ColourCreateFn Clr0Create;
ColourLoadFn Clr0LoadBlock;
ColourInfoRecord* Clr0GetInfo(void* context);
int Clr0SetAxisScale(ColourInfoRecord* info, float scale1, float scale2, float scale3, float scale4);
ColourDestroyFn Clr0Destroy;

// Colour type 7: the alternative engine, chosen by document type 7.
ColourCreateFn Clr7Create;
ColourLoadFn Clr7LoadBlock;
ColourGetInfoFn Clr7GetInfo;
ColourDestroyFn Clr7Destroy;

// The placeholder line engine: does nothing and answers kImgUnsupported.
int HtNotImplemented(void* state);

}  // namespace korvane::imaging
