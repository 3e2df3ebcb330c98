// The imaging engines' result codes, the one convention of src/imaging.
//
// Every engine operation answers an int: 0 (kImgOk) for success, a positive code below for a
// failure. A code that a called step answers is passed on unchanged, so the first failure is the
// one the caller sees. Two groups are negative: a load's "no further block" (kNoMoreBlocks) is not
// a failure, and the unpacker's block-level refusals (-200, -300) keep their own sign so that they
// cannot be mistaken for an engine's code. The halftone stage hands every code up unchanged; the
// frame turns a failing stage into its own negative code.
#pragma once

#include <cstdint>

namespace korvane::imaging {

inline constexpr int kImgOk = 0;

// The one "no further block" answer of every engine's load, also the stage's "block not found".
inline constexpr int32_t kNoMoreBlocks = -1;

// A generic failure of a helper step (an adjustment, an interpolation, a table build).
inline constexpr int kImgStepFailed = 1;
// No kind-0 line engine fits the job; the line pair stays untouched.
inline constexpr int kImgNoLineEngine = 2;

// Memory interface failures.
inline constexpr int kImgAllocFailed = 257;
inline constexpr int kImgLockFailed = 258;
inline constexpr int kImgUnlockFailed = 259;
inline constexpr int kImgFreeFailed = 260;
inline constexpr int kImgNoRawHandle = 272;

// A null handle, a missing colour result, or a parameter this build does not serve (a screen mode,
// bit depth or ink count without a line engine), so that such a job fails plainly instead of
// printing blank pages.
inline constexpr int kImgUnsupported = 512;
inline constexpr int kImgBadParameter = 513;  // also: RGB adjustment words out of range
inline constexpr int kImgBadMode = 514;       // also: bad sharpening mode or gamma
inline constexpr int kImgBadLayout = 515;     // also: bad pixel layout, non-zero reserved flag
// A run that reaches past the line the engine was set up for (start pixel + pixel count above
// the raised width, or more bits than the output row holds).
inline constexpr int kImgOutsideLine = 518;
// A line call with its flag argument set, which no engine takes.
inline constexpr int kImgBadLineFlag = 522;

// Unusable data.
inline constexpr int kImgBadData = 768;
inline constexpr int kImgWrongAxes = 769;  // a colour table with the wrong number of input axes
// Curve and dot-level blocks: an unknown block type, a channel count other than 3 or a sample
// width the readers do not take.
inline constexpr int kImgBadCurveFormat = 992;
// Curve and dot-level blocks: a point count other than 256 or 512, a set flag or a shift the
// samples cannot be scaled by.
inline constexpr int kImgBadCurveScale = 993;
// A dot-level block's second table whose samples are not 16 bits wide.
inline constexpr int kImgBadSecondTable = 994;
// A "0123" threshold block that states more values than any matrix holds.
inline constexpr int kImgMatrixTooLong = 1022;
// A block given as a threshold matrix that is neither a matrix block nor a "0123" block.
inline constexpr int kImgNotAMatrix = 1023;
// Internal: the gray variant of the RGB adjustment met a user RGB table, so colour type 0 drops
// its gray curve.
inline constexpr int kImgDropGrayCurve = 1024;

// Block-level failures of the unpacker.
inline constexpr int kImgBadPackedBlock = -200;
inline constexpr int kImgBadPlanarLut = -300;

}  // namespace korvane::imaging
