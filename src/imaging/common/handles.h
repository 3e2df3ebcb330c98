// The imaging core's two handles: the only way the halftone stage reaches the engines.
//
// Calling order per print job: ImgColourCreate; ImgColourLoadPacked from block 0 until next is -1;
// ImgColourGetInfo; ImgColourSetAxisScale; ImgHalftoneCreate with the colour list;
// ImgHalftoneLoadPacked from the first block until -1; any number of ImgHalftoneProcessLines;
// ImgHalftoneDestroy; ImgColourDestroy. The halftone engine keeps pointers into the colour engine's
// tables, so the colour handle outlives the halftone handle.
#pragma once

#include <cstdint>

#include "base/byte_reader.h"
#include "imaging/common/engines.h"
#include "imaging/common/memory.h"
#include "imaging/common/records.h"

namespace korvane::imaging {

inline constexpr int32_t kHalftoneKind0 = 0;
inline constexpr int32_t kHalftoneKind1 = 1;
inline constexpr int32_t kHalftoneKind2 = 2;
inline constexpr int32_t kColourType0 = 0;
inline constexpr int32_t kColourType7 = 1;

struct HalftoneHandle {
  int32_t kind;  // kHalftoneKind*
  void* context;
  RawHandle raw;  // the handle's own memory
};

// What a colour engine reports: its kind and its info record (a ColourInfoRecord for colour type 0,
// colour type 7's own record for kind 1).
struct ColourResult {
  int32_t kind;  // kColourType*
  const void* info;
};

struct ColourHandle {
  void* context;
  RawHandle raw;
  ColourResult result;
};

// The colour results handed to a halftone engine; the stage hands {its colour result, null}.
struct ColourList {
  const ColourResult* first;
  const ColourResult* second;
};

int ImgHalftoneCreate(const BandRecord* band, const ColourList* colours, int32_t reserved,
                      int32_t* outFirstBlock, HalftoneHandle** outHandle);
int ImgHalftoneLoadBlock(HalftoneHandle* handle, ByteSpan block, int32_t* outNext);
int ImgHalftoneProcessLines(HalftoneHandle* handle, const uint8_t* const* lines, uint8_t* const* planeRows,
                            int32_t bytesPerPlaneRow, int32_t startBit, int32_t pixelCount,
                            int32_t startPixel, int32_t lineCount, int32_t y, int32_t reserved1,
                            int32_t reserved2);
int ImgHalftoneDestroy(HalftoneHandle* handle);

int ImgColourCreate(const EngineCreateRecord* create, const BandRecord* band, int32_t reserved,
                    int32_t* outFirstBlock, ColourHandle** outHandle);
int ImgColourLoadBlock(ColourHandle* handle, ByteSpan block, int32_t* outNext);
ColourResult* ImgColourGetInfo(ColourHandle* handle);
int ImgColourSetAxisScale(ColourResult* result, float scale1, float scale2, float scale3, float scale4);
int ImgColourDestroy(ColourHandle* handle);

// The same loads through the unpacker: a packed block is unpacked for the duration of the call.
int ImgHalftoneLoadPacked(HalftoneHandle* handle, ByteSpan block, int32_t* outNext);
int ImgColourLoadPacked(ColourHandle* handle, ByteSpan block, int32_t* outNext);

}  // namespace korvane::imaging
