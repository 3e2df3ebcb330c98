// Halftone kind 0's entry points as the halftone handle calls them.
#include <new>

#include "imaging/common/engines.h"
#include "imaging/common/result_codes.h"
#include "imaging/halftone0/ht0_context.h"

namespace korvane::imaging {
namespace {

Kind0HalftoneContext* ContextOf(void* context) {
  return static_cast<Kind0HalftoneContext*>(context);
}

void ReleaseQuietly(Kind0HalftoneContext* context) {
  // The buffers go first: their records lie in the context, whose own memory the raw handle frees.
  for (BufferRecord& buffer : context->buffers) ImgReleaseBufferQuietly(buffer);
  static_cast<void>(ImgReleaseRaw(context->raw));
}

}  // namespace

// Two-bit output serves both methods, one-bit output only diffusion, so four-plane ink at one bit
// is refused. Other depths succeed with no method chosen, and Ht0Create then still hands out a
// context.
int Ht0ChooseMethod(int32_t outBits, int32_t inkSystem, int32_t& method) {
  method = kHt0MethodNone;
  if (outBits != 1 && outBits != 2) return kImgOk;  // every later load or line call answers 512
  if (outBits == 2 && inkSystem == kInkFourPlaneDither) {
    method = kHt0Dither;
  } else if (inkSystem == kInkOneBlack) {
    method = kHt0Diffuse;
  } else {
    return kImgUnsupported;
  }
  return kImgOk;
}

// Builds the context from copies of the band and colour records and hands it out only on success,
// though outFirstBlock may be set before a later check fails. The copied records still point at
// the caller's colour tables and attached data, which must stay valid until the blocks that use
// them are loaded.
int Ht0Create(const BandRecord* band, const EngineInfoList* engines, int32_t reserved, int32_t* outFirstBlock,
              void** outContext) {
  if (reserved != 0) return kImgBadLayout;
  if (band == nullptr) return kImgBadParameter;
  if (engines == nullptr || engines->first == nullptr) return kImgBadMode;
  if (band->screenMode != kScreenDiffusion && band->screenMode != kScreenDither) return kImgBadParameter;
  if (band->inkSystem != kInkOneBlack && band->inkSystem != kInkFourPlaneDither) return kImgBadParameter;

  ImgBuffer block;
  if (const int r = block.Allocate(sizeof(Kind0HalftoneContext), true); r != kImgOk) return r;
  auto* context = new (block.bytes()) Kind0HalftoneContext{};
  // The context holds the handle to its own memory, so that Ht0Destroy can free it from the
  // context pointer alone. From here on every failure has to go through fail.
  context->raw = block.Detach().raw;
  context->band = *band;
  const auto fail = [&](int code) {
    ReleaseQuietly(context);
    return code;
  };
  // A gray layout goes with the one black plane, a colour layout with the four planes.
  if ((band->pixelLayout == kLayoutGray) != (band->inkSystem == kInkOneBlack)) return fail(kImgBadParameter);
  context->colourInfo[0] = *static_cast<const ColourInfoRecord*>(engines->first);
  if (outFirstBlock != nullptr) *outFirstBlock = context->colourInfo[0].firstHalftoneBlock;
  context->colourResultCount = 1;
  // A second record makes LoadGrid resample a table of its own for it and makes Ht0DitherLines
  // look for selector lines.
  if (engines->second != nullptr) {
    context->colourInfo[1] = *static_cast<const ColourInfoRecord*>(engines->second);
    context->colourResultCount = 2;
  }
  // One pixel more than the band, so that the pixel after the last has an error slot too.
  if (band->pixelCount == INT32_MAX) return fail(kImgBadParameter);
  // The test above keeps this from overflowing. Only the context's copy grows: for a band of 1000
  // pixels it holds 1001, and Ht0DitherLines accepts parts that end there.
  ++context->band.pixelCount;

  // An extended record (replication code -1: two input pixels per output pixel) must say so.
  if (band->replicationCode == -1 && band->version != kBandVersionExtended) return fail(kImgUnsupported);
  if (const int code = Ht0ChooseMethod(band->outBit, band->inkSystem, context->method)) return fail(code);
  if (band->pixelLayout == kLayoutRgb3 || band->pixelLayout == kLayoutCmyk4Alt) return fail(kImgBadParameter);
  *outContext = context;
  return kImgOk;
}

int Ht0LoadBlock(void* engine, ByteSpan block, int32_t* outNext) {
  Kind0HalftoneContext* context = ContextOf(engine);
  if (context == nullptr || outNext == nullptr) return kImgUnsupported;
  if (context->method == kHt0Dither) return Ht0DitherLoadBlock(*context, block, *outNext);
  if (context->method == kHt0Diffuse) return Ht0DiffuseLoadBlock(*context, block, *outNext);
  return kImgUnsupported;
}

// Passes the lines to the method fixed at creation. reserved1 reaches diffusion alone.
int Ht0ProcessLines(void* engine, const uint8_t* const* lines, uint8_t* const* planeRows,
                    int32_t bytesPerPlaneRow, int32_t startBit, int32_t pixelCount, int32_t startPixel,
                    int32_t lineCount, int32_t y, int32_t reserved1, int32_t /*reserved2*/) {
  Kind0HalftoneContext* context = ContextOf(engine);
  if (context == nullptr) return kImgUnsupported;
  if (context->method == kHt0Dither) {
    return Ht0DitherLines(*context, lines, planeRows, bytesPerPlaneRow, startBit, pixelCount, startPixel,
                          lineCount, y);
  }
  if (context->method == kHt0Diffuse) {
    return Ht0DiffuseLines(*context, lines, planeRows, bytesPerPlaneRow, startBit, pixelCount, startPixel,
                           lineCount, y, reserved1);
  }
  return kImgUnsupported;
}

// Null counts as already destroyed. A context without a raw handle is reported, and nothing is
// released.
int Ht0Destroy(void* engine) {
  Kind0HalftoneContext* context = ContextOf(engine);
  if (context == nullptr) return kImgOk;
  if (context->raw == nullptr) return kImgNoRawHandle;
  int result = kImgOk;
  for (BufferRecord& buffer : context->buffers) {
    // Releasing goes on after a failure, and the first failure is the one reported.
    const int code = ImgReleaseBuffer(buffer);
    if (result == kImgOk) result = code;
  }
  // The context lives in the memory freed here, so nothing may read it afterwards; the answer
  // comes from locals.
  const int own = ImgReleaseRaw(context->raw);
  return result != kImgOk ? result : own;
}

}  // namespace korvane::imaging
