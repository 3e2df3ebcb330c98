// Colour type 0: builds the job's colour table from the blocks it asks for, adjusts it and
// publishes it in a ColourInfoRecord. It converts no pixels itself.
#include <cstring>

#include "imaging/colour0/adjustments.h"
#include "imaging/colour0/id_correction.h"
#include "imaging/colour0/lut_format.h"
#include "imaging/colour0/lut_tables.h"
#include "imaging/colour0/type0_context.h"
#include "imaging/common/curve_block.h"
#include "imaging/common/engines.h"

namespace korvane::imaging {

// Runs as a state machine driven by its caller: creation asks for block 0, and each loaded block
// answers with the number of the next one until kNoMoreBlocks. The load state in the context says
// how the incoming block is to be read, so blocks must arrive in the order they were asked for.
// The selection picks the optional pre-conversion blocks and the main table; the main table is
// adjusted as soon as it is read, and an ink-ID correction may then ask for more. The finished
// record belongs to the context and lives until the context is destroyed.
static_assert(sizeof(CalibCurveSet) == kCalibCurveSetBytes);

namespace {

// Sets pointer and raw only on success, so after a failure both keep their earlier values. No
// constructor runs, so T has to be usable as plain memory. The size is passed for a record whose
// allocation is given by a constant.
template <typename T>
int AllocZeroed(T*& pointer, RawHandle& raw, int64_t size = sizeof(T)) {
  BufferRecord buffer{};
  if (const int r = ImgAllocBuffer(buffer, size, 1); r != kImgOk) return r;
  pointer = static_cast<T*>(buffer.pointer);
  raw = buffer.raw;
  return kImgOk;
}

// Releases one raw handle in the destroy order: the first failure is kept, later ones are quiet.
void ReleaseInOrder(RawHandle raw, int& first) {
  const int r = ImgReleaseRaw(raw);
  if (first == kImgOk) first = r;
}

// Releases from the inside out: handles stored in a record are released before the record, and the
// context's own memory goes last because it holds the remaining handles. A failure does not stop
// the sequence. The context must not be used afterwards.
int ReleaseAll(Type0ColourContext* context) {
  int first = kImgOk;
  ColourInfoRecord* info = context->info;
  if (info != nullptr) {
    ReleaseInOrder(info->gridRaw, first);
    if (info->grayCurve != nullptr) ReleaseInOrder(info->grayCurve->valuesRaw, first);
    ReleaseInOrder(info->grayCurveRaw, first);
    ReleaseInOrder(info->calibCurvesRaw, first);
    ReleaseInOrder(info->attachedRaw, first);
  }
  ReleaseInOrder(context->infoRaw, first);
  if (context->correction != nullptr) {
    const int r = IdCorrDestroy(context->correction);
    if (first == kImgOk) first = r;
    context->correction = nullptr;
  }
  for (ClutRecord* clut : context->clut) {
    if (clut != nullptr) ReleaseInOrder(clut->gridRaw, first);
  }
  ReleaseInOrder(context->grayTableRaw, first);
  for (RawHandle raw : context->clutRaw) ReleaseInOrder(raw, first);
  ReleaseInOrder(context->ownRaw, first);
  return first;
}

// The next block after the selection or a pre-conversion, and the state that will consume it.
int32_t NextTableBlock(Type0ColourContext& context, int32_t afterState) {
  const int32_t candidates[] = {context.clut1, context.clut2, context.clutGamma, context.mainLutNumber};
  // State 2 maps to candidate 0 and state 5 to candidate 3. After the selection, clut1 = -1 and
  // clut2 = 1200 give state 3 and block 1200. The main table is taken whatever its number, so the
  // search ends there.
  for (int32_t state = afterState + 1; state <= kClr0StateMainLut; ++state) {
    const int32_t block = candidates[state - kClr0StateClut1];
    if (block != -1 || state == kClr0StateMainLut) {
      context.loadState = state;
      return block;
    }
  }
  return context.mainLutNumber;
}

int LoadSelection(Type0ColourContext& context, ByteSpan block, int32_t& next) {
  int error = kImgOk;
  const int32_t mainLut = Clr0ReadSelectionTable(context, block, error);
  if (error != kImgOk) return error;
  // Integer division drops the last three digits: 12345 gives 12000.
  context.blockBase = mainLut / 1000 * 1000;
  // Also covers the case where no row matched, which the reader reports as 0 without an error.
  if (mainLut <= 0) return kImgBadData;
  const auto* clutSwitch = static_cast<const uint8_t*>(ResDirFind(kResClutSwitch, &context.create));
  // A row without a clut-1 block keeps none, whatever the switch says: an offset added to -1
  // would name a block that was never meant.
  if (clutSwitch != nullptr && *clutSwitch != 0 && context.clut1 != -1) {
    const auto* variant = static_cast<const uint8_t*>(ResDirFind(kResClutVariant, &context.create));
    // Variants 2 and 3 choose their own offset; any other value, or none, chooses offset 1. With
    // clut1 = 500, variant 2 and a second offset of 20, block 520 is loaded.
    const int offset = variant != nullptr && (*variant == 2 || *variant == 3) ? *variant : 1;
    context.clut1 += context.clutOffsets[offset];
  } else {
    // With the switch absent or off, the first pre-conversion is left out even if the row names
    // one. This must be settled before NextTableBlock reads clut1.
    context.clut1 = -1;
  }
  next = NextTableBlock(context, kClr0StateSelection);
  return kImgOk;
}

// The last steps on the table. They run once, after the ink-ID correction has finished or when
// there is none, and a failed gain step leaves the channels as they are.
int EndSteps(Type0ColourContext& context) {
  if (const int r = Clr0Gain(context); r != kImgOk) return r;
  Clr0DropChannel(context);
  return kImgOk;
}

// Reads the main table, applies the adjustments in a fixed order and then decides whether a
// correction needs more blocks. If it does, EndSteps is left to LoadCorrection.
int LoadMainLut(Type0ColourContext& context, ByteSpan block, int32_t& next) {
  ColourInfoRecord& record = *context.info;
  // Set first, so that a further block goes to LoadCorrection.
  context.loadState = kClr0StateCorrection;
  // The size test comes first because a short block may have no byte at the kind offset.
  const bool chunked =
      block.size() > lut_format::kKindOffset && block[lut_format::kKindOffset] == lut_format::kChunkedKind;
  if (const int r = chunked ? Clr0ReadChunkedLut(context, block) : Clr0ReadFixedLut(context, block);
      r != kImgOk) {
    return r;
  }
  // The adjustment steps run with this four-byte layout; the job's real pixel layout replaces it
  // further down. Pixel layouts that the switch does not name keep it.
  context.layout = {4, {1, 2, 3}};
  // Tables with a fourth input axis skip both the document and the RGB adjustment.
  if (LutInputCount(record) == 3) {
    if (context.create.documentType == kDocumentType2) {
      if (const int r = Clr0DocumentAdjust(context); r != kImgOk) return r;
    }
    if (const int r = Clr0RgbAdjust(context); r != kImgOk) return r;
  }
  if (const int r = Clr0UserCurves(context); r != kImgOk) return r;
  if (record.firstHalftoneBlock >= 300 && record.firstHalftoneBlock <= 399 && context.band.modeNumber < 2 &&
      context.band.screenMode == kScreenDither) {
    if (const int r = Clr0DensityStep(context); r != kImgOk) return r;
  }
  Clr0BuildGrayRamp(context);
  switch (context.band.pixelLayout) {
    case kLayoutRgb3:
      context.layout = {3, {0, 1, 2}};
      break;
    case kLayoutBgr3:
      context.layout = {3, {2, 1, 0}};
      break;
    case kLayoutXrgb4:
      context.layout = {4, {1, 2, 3}};
      break;
    case kLayoutCmyk4:
    case kLayoutCmyk4Alt:
      context.layout = {4, {0, 1, 2}};
      break;
    default:
      break;
  }

  next = kNoMoreBlocks;
  if (const auto* file = static_cast<const ByteSpan*>(ResDirFind(kResCalibCurves, &context.create))) {
    // Supplied calibration curves take the place of the ink-ID correction. If they cannot be
    // loaded, the job goes on with the flag at 0 instead of failing.
    record.calibrationFlag = CalibLoadCurves(record.calibCurves, *file) == kImgOk ? 1 : 0;
  } else {
    const int r = IdCorrCreate(&context, nullptr, &context.band, &next, &context.correction);
    if (r != kImgOk) {
      next = kNoMoreBlocks;
      context.correction = nullptr;
      return r;
    }
    // A correction that asks for no block is already finished, so it is destroyed here and
    // EndSteps follows at once.
    if (next == kNoMoreBlocks && context.correction != nullptr) {
      const int destroyed = IdCorrDestroy(context.correction);
      context.correction = nullptr;
      if (destroyed != kImgOk) return destroyed;
    }
  }
  return next == kNoMoreBlocks ? EndSteps(context) : kImgOk;
}

// Hands one block to the running correction. When it asks for no more, the correction is destroyed
// and the table gets its end steps.
int LoadCorrection(Type0ColourContext& context, ByteSpan block, int32_t& next) {
  context.loadState += 1;
  const int r = IdCorrLoadBlock(context.correction, block, &next);
  if (r != kImgOk) {
    context.correction = nullptr;  // it has released itself
    next = kNoMoreBlocks;
    return r;
  }
  if (next != kNoMoreBlocks) return kImgOk;
  const int destroyed = IdCorrDestroy(context.correction);
  // Cleared before the result is checked, so that ReleaseAll does not destroy the correction a
  // second time.
  context.correction = nullptr;
  if (destroyed != kImgOk) return destroyed;
  return EndSteps(context);
}

}  // namespace

int Clr0Create(const EngineCreateRecord* create, const BandRecord* band, int32_t, int32_t* outFirstBlock,
               void** outContext) {
  // Set before the arguments are checked, so the caller gets a defined number even on failure.
  // Block 0 is the selection table.
  if (outFirstBlock != nullptr) *outFirstBlock = 0;
  if (create == nullptr || band == nullptr || outContext == nullptr) return kImgUnsupported;
  Type0ColourContext* context = nullptr;
  RawHandle raw = nullptr;
  if (const int r = AllocZeroed(context, raw); r != kImgOk) return r;
  // The context carries its own handle, which ReleaseAll needs to release it.
  context->ownRaw = raw;
  // Each allocation runs only if all earlier ones succeeded, so info is not dereferenced when its
  // own allocation failed. One failure branch then serves every step.
  int r = AllocZeroed(context->info, context->infoRaw);
  ColourInfoRecord* info = context->info;
  if (r == kImgOk) r = AllocZeroed(info->calibCurves, info->calibCurvesRaw, kCalibCurveSetBytes);
  if (r == kImgOk) r = AllocZeroed(context->clut[0], context->clutRaw[0]);
  if (r == kImgOk) r = AllocZeroed(context->clut[1], context->clutRaw[1]);
  if (r == kImgOk) r = AllocZeroed(info->grayCurve, info->grayCurveRaw);
  if (r != kImgOk) {
    ReleaseAll(context);
    return r;
  }
  info->ownRaw = context->infoRaw;
  for (float& scale : info->axisScales) scale = 1.0f;
  info->calibrationFlag = 0;

  context->create = *create;
  context->band = *band;
  // The changes here and below are made to the context's copies; the caller's records stay as they
  // were.
  if (context->band.screenMode == 0) {
    context->band.screenMode = 3;
    context->create.documentType = kDocumentType2;
  }
  // Later rules override earlier ones, so their order matters: document type 2 gives index 4, but
  // a gray layout still ends with index 0 and document type 0.
  int32_t index = context->create.documentType;
  if (context->create.documentType == kDocumentType2) index = 4;
  if (context->create.documentVariant == kVariantIndex4) index = 4;
  if (context->create.documentVariant == kVariantForceZero) {
    index = 0;
    context->create.documentType = kDocumentType0;
  }
  if (context->band.pixelLayout == kLayoutGray) {
    index = 0;
    context->create.documentType = kDocumentType0;
  }
  context->documentIndex = static_cast<int16_t>(index);
  context->loadState = kClr0StateSelection;
  *outContext = context;
  return kImgOk;
}

// On failure the next block is kNoMoreBlocks in every state, so a caller that follows the numbers
// stops asking.
int Clr0LoadBlock(void* opaque, ByteSpan block, int32_t* outNext) {
  auto* context = static_cast<Type0ColourContext*>(opaque);
  int32_t next = kNoMoreBlocks;
  int result = kImgUnsupported;
  if (context != nullptr) {
    switch (context->loadState) {
      case 0:
        context->loadState = kClr0StateSelection;
        next = 0;
        result = kImgOk;
        break;
      case kClr0StateSelection:
        result = LoadSelection(*context, block, next);
        break;
      case kClr0StateClut1:
      case kClr0StateClut2:
        result = Clr0ReadClut(*context, block, context->loadState - kClr0StateClut1);
        // NextTableBlock also advances the load state, so it runs only after the block has been
        // read successfully.
        if (result == kImgOk) next = NextTableBlock(*context, context->loadState);
        break;
      case kClr0StateClutGamma:
        result = Clr0ReadClutGamma(*context, block);
        if (result == kImgOk) next = NextTableBlock(*context, context->loadState);
        break;
      case kClr0StateMainLut:
        result = LoadMainLut(*context, block, next);
        break;
      default:
        result = LoadCorrection(*context, block, next);
        break;
    }
  }
  if (outNext != nullptr) *outNext = next;
  return result;
}

// Copies the selection's five extra values into the record on each call, so the record is complete
// only when fetched through here. The pointer stays owned by the context.
ColourInfoRecord* Clr0GetInfo(void* opaque) {
  auto* context = static_cast<Type0ColourContext*>(opaque);
  if (context == nullptr) return nullptr;
  ColourInfoRecord* info = context->info;
  info->bSmbId = context->bSmbId;
  info->upper = context->upper;
  info->lower = context->lower;
  info->left = context->left;
  info->right = context->right;
  return info;
}

// Replaces the 1.0 scales set at creation. A null record is ignored and still answers kImgOk.
int Clr0SetAxisScale(ColourInfoRecord* info, float scale1, float scale2, float scale3, float scale4) {
  if (info != nullptr) {
    info->axisScales[0] = scale1;
    info->axisScales[1] = scale2;
    info->axisScales[2] = scale3;
    info->axisScales[3] = scale4;
  }
  return kImgOk;
}

// Destroying null succeeds; otherwise the first release failure is returned.
int Clr0Destroy(void* opaque) {
  auto* context = static_cast<Type0ColourContext*>(opaque);
  if (context == nullptr) return kImgOk;
  return ReleaseAll(context);
}

}  // namespace korvane::imaging
