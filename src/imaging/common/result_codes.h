// The imaging engines' result codes. Engines answer plain ints: 0 for success, these codes for
// failures; the halftone stage passes them up unchanged.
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
inline constexpr int kImgCode518 = 518;
inline constexpr int kImgCode522 = 522;

// Unusable data.
inline constexpr int kImgBadData = 768;
inline constexpr int kImgWrongAxes = 769;  // a colour table with the wrong number of input axes
inline constexpr int kImgBadCurve992 = 992;
inline constexpr int kImgBadCurve993 = 993;
inline constexpr int kImgBadCurve994 = 994;
inline constexpr int kImgCode1022 = 1022;
inline constexpr int kImgCode1023 = 1023;
// Internal: the gray variant of the RGB adjustment met a user RGB table, so colour type 0 drops
// its gray curve.
inline constexpr int kImgDropGrayCurve = 1024;

// Block-level failures of the unpacker.
inline constexpr int kImgBadPackedBlock = -200;
inline constexpr int kImgBadPlanarLut = -300;

}  // namespace korvane::imaging
