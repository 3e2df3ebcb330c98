// Halftone kind 0: the engine behind gray pages (error diffusion of one black plane, method 12) and
// the four-plane ordered dither of ink system 5 (method 10).
//
// The engine is fed numbered blocks like every imaging engine: the block-id list, then (method 12)
// the dither matrix and the dot-level table, or (method 10) the grid, the matrix and the dot levels.
// Everything the pixel loops touch is built here once per print job.
#pragma once

#include <cstdint>

#include "base/byte_reader.h"
#include "imaging/common/colour_info.h"
#include "imaging/common/curve_block.h"
#include "imaging/common/memory.h"
#include "imaging/common/records.h"

namespace korvane::imaging {

// Ht0Method.
inline constexpr int32_t kHt0MethodNone = 0;
inline constexpr int32_t kHt0Dither = 10;
inline constexpr int32_t kHt0Diffuse = 12;

// Ht0DotMode: which dot codes the dot-level triples become in 2-bit output.
inline constexpr int32_t kHt0DotMode1 = 1;  // three dot sizes: small diffused, medium and large dithered
inline constexpr int32_t kHt0DotMode2 = 2;  // (no line engine serves it)
inline constexpr int32_t kHt0DotMode3 = 3;  // two sizes: medium diffused, large dithered

// The 19 buffers of the context, by the role they play.
inline constexpr int kHt0BufferCount = 19;
inline constexpr int kHt0BufPairs = 1;          // method 12: diffusion pairs; method 10: grid LUT 1
inline constexpr int kHt0BufGridLut2 = 2;       // method 10: grid LUT 2
inline constexpr int kHt0BufErrorRow = 3;       // the error row (method 10 allocates 3 to 6)
inline constexpr int kHt0BufMatrix = 7;         // the dither matrix as ints, 1,024 bytes behind it
inline constexpr int kHt0BufMatrixTail = 8;     // those 1,024 bytes
inline constexpr int kHt0BufDitherWork = 9;     // method 10: its work area
inline constexpr int kHt0BufCurveA = 10;        // inside 9
inline constexpr int kHt0BufGridWeights = 11;   // inside 9
inline constexpr int kHt0BufDitherLevels = 12;  // inside 9

inline constexpr int kHt0BlockIds = 16;
inline constexpr uint16_t kHt0NoBlock = 0xFFFF;
// Error-row entries kept free on each side of a line, so the widest kernel never leaves the row.
inline constexpr int kHt0RowMargin = 40;

// One diffusion pair per input level: the firing offset P0 = S - T * 256 and the small share S.
struct Ht0DiffusionPair {
  int32_t offset;
  int32_t share;
};

// What the ordered dither of method 10 keeps besides its buffers.
struct Ht0DitherState {
  int32_t gridPoints[32];
};

struct Kind0HalftoneContext {
  BandRecord band;  // pixelCount raised by one: the width every later bound uses
  uint16_t blockIds[kHt0BlockIds];
  int32_t colourResultCount;
  ColourInfoRecord colourInfo[2];
  BufferRecord buffers[kHt0BufferCount];
  int32_t previousLine;
  int32_t previousEnd;
  int32_t loadStep;
  RawHandle raw;
  int32_t matrixWidth;
  int32_t matrixHeight;
  int32_t matrixCells;
  int32_t matrixLevels;
  int32_t method;
  int32_t curveSelector;
  int32_t thresholdCurve[256];
  Ht0DitherState dither;
  int32_t dotMode;
  uint32_t matrixThresholds[256];  // large in the low half, medium-and-large in the high half
  uint32_t mediumAndLarge[256];
  uint32_t large[256];
  int32_t smallShare[256];
  LevelTriple dotLevels1[256];  // on the full-dot scale 65535
  LevelTriple dotLevels2[256];
};

// The parts of loading and screening that the entry points share.
int Ht0ChooseMethod(int32_t outBits, int32_t inkSystem, int32_t& method);
int Ht0ReadBlockIds(Kind0HalftoneContext& context, ByteSpan block);
// The block-id entry for the job's resolution ratio: 1 to 4.
int Ht0PickByRatio(int32_t horizontal, int32_t vertical);
int Ht0ReadDitherMatrix(Kind0HalftoneContext& context, ByteSpan block);
int Ht0PickDiffusionCurve(Kind0HalftoneContext& context);
int Ht0ReadDotLevels(Kind0HalftoneContext& context, ByteSpan block);
int Ht0ApplyCalibCurves(Kind0HalftoneContext& context, const ColourInfoRecord& info);
int Ht0BuildDiffusionTables(Kind0HalftoneContext& context);

int Ht0DiffuseLoadBlock(Kind0HalftoneContext& context, ByteSpan block, int32_t& next);
int Ht0DiffuseLines(Kind0HalftoneContext& context, const uint8_t* const* lines, uint8_t* const* rows,
                    int32_t bytesPerRow, int32_t startBit, int32_t pixelCount, int32_t startPixel,
                    int32_t lineCount, int32_t lineNumber, int32_t flag);
int Ht0DitherLoadBlock(Kind0HalftoneContext& context, ByteSpan block, int32_t& next);
int Ht0DitherLines(Kind0HalftoneContext& context, const uint8_t* const* lines, uint8_t* const* rows,
                   int32_t bytesPerRow, int32_t startBit, int32_t pixelCount, int32_t startPixel,
                   int32_t lineCount, int32_t lineNumber);

// The six built-in error-diffusion threshold curves, A to F.
enum class Ht0Curve { kA, kB, kC, kD, kE, kF };
const int16_t* Ht0ThresholdCurve(Ht0Curve curve);

}  // namespace korvane::imaging
