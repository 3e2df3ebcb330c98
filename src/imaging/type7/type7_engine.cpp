// Colour type 7's four entry points and the order of its blocks.
#include <algorithm>
#include <cstring>

#include "imaging/common/engines.h"
#include "imaging/type7/type7_context.h"

namespace korvane::imaging {
namespace {

// Creates the context, feeds it one block per call and hands out the finished info record.
// Clr7LoadBlock is a state machine: each state accepts one kind of block and names the next one to
// fetch. The chain is selection and profile, then either the end or IC data, curves and
// correction, as the resource directory decides. When no block is left, FinishLoad applies the
// gain and packs the ink table. A block arriving after that is refused.
constexpr size_t kCurveTypeAt = 8;
constexpr char kCorrectionTag[] = "abwp";

enum LoadState : int32_t {
  kWantSelection = 1,
  kWantProfile = 2,
  kWantIcData = 3,
  kWantCurves = 4,
  kWantCorrection = 5,
};

// The handle lies inside the memory it releases, so the context must not be touched afterwards.
int ReleaseContext(Type7ColourContext* context) {
  return ImgReleaseRaw(context->raw);
}

// Gain and packing close every load, whichever chain it took.
int FinishLoad(Type7ColourContext& c) {
  // The gain works on 16-bit amounts and so has to run before packing, which overwrites them with
  // 32-bit words.
  const int32_t cells = std::clamp(c.info.rowCount, 0, kClr7Rows) * std::clamp(c.info.channelCount, 0, 8);
  Clr7ApplyGain(cells, c.gain, c.info.inkTable);
  return Clr7PackInkTable(c.info);
}

int LoadCurves(Type7ColourContext& c, ByteSpan block) {
  ByteReader in(block);
  const int32_t type = in.SLE32At(kCurveTypeAt);
  if (type == kCurveTypeShared) return CurveLoadShared(block, c.band.inkSystem, c.inkCurves, c.curveTriple);
  if (type == kCurveTypePerInk) return CurveLoadPerInk(block, c.band.inkSystem, c.inkCurves, c.curveTriple);
  return kImgBadData;
}

}  // namespace

// Searches all eight code slots whatever the channel count is, so callers that index by
// channelCount check the result against it too.
int32_t Clr7FindChannel(const Type7ColourInfoRecord& record, int32_t code) {
  for (int32_t i = 0; i < kClr7Channels; ++i)
    if (record.channelCodes[i] == code) return i;
  return -1;
}

int Clr7CheckBandRecord(const BandRecord* band) {
  if (band == nullptr) return kImgUnsupported;
  if (band->pixelLayout == 0 || band->inkSystem != kClr7InkSystem) return kImgUnsupported;
  if (band->outBit != 1 && band->outBit != 2) return kImgUnsupported;
  return kImgOk;
}

int Clr7CheckSliders(const ToneSliderRecord& s) {
  const auto within = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
  // The squares in 64 bits: a balance point far outside must not wrap into the circle.
  const int64_t radius = int64_t{s.balanceA} * s.balanceA + int64_t{s.balanceB} * s.balanceB;
  // 5625 is 75 squared: (45, 60) lies exactly on the circle and passes, (46, 60) gives 5716 and is
  // refused. The power must be positive because it is the numerator of the curve's exponent.
  if (radius > 5625 || s.power <= 0) return kImgUnsupported;
  if (!within(s.midtone, -25, 25) || !within(s.contrast, -25, 25) || !within(s.shadow, -25, 25) ||
      !within(s.highlight, -25, 25) || !within(s.floor, -50, 0) || !within(s.fixedScale, 0, 1))
    return kImgUnsupported;
  return kImgOk;
}

void Clr7ApplyGain(int32_t count, int32_t gain, uint16_t* values) {
  if (gain == 1024) return;
  for (int32_t i = 0; i < count; ++i) {
    // Adding 512 before the shift rounds to nearest: a gain of 1536 on 101 is 151.5 and gives 152.
    // The cap applies only here; the neutral gain returns early and leaves the amounts alone.
    const int64_t v = (int64_t{gain} * values[i] + 512) >> 10;
    values[i] = static_cast<uint16_t>(std::min<int64_t>(v, kClr7MaxGain));
  }
}

int Clr7PackInkTable(Type7ColourInfoRecord& record) {
  // Planes 0 to 7 of kind 2 print the inks of these codes, two to a word, the first high.
  constexpr int32_t kPlaneCodes[kClr7Channels] = {1, 2, 3, 0, 4, 5, 7, 11};
  if (record.channelCount != kClr7Channels) return kImgBadData;
  // All columns are found before a row is rewritten, so a missing code leaves the table unpacked.
  int32_t column[kClr7Channels];
  for (int32_t p = 0; p < kClr7Channels; ++p) {
    column[p] = Clr7FindChannel(record, kPlaneCodes[p]);
    if (column[p] < 0) return kImgBadData;
  }
  for (int32_t r = 0; r < kClr7Rows; ++r) {
    uint16_t* row = record.inkTable + r * kClr7Channels;
    // The words go back into the row's own 16 bytes, so the amounts are copied out first. Planes
    // holding 0x0102 and 0x0304 become the word 0x01020304.
    uint16_t v[kClr7Channels];
    for (int32_t p = 0; p < kClr7Channels; ++p) v[p] = row[column[p]];
    for (int32_t k = 0; k < 4; ++k) {
      const uint32_t word = uint32_t{v[2 * k]} << 16 | v[2 * k + 1];
      std::memcpy(row + 2 * k, &word, sizeof word);
    }
  }
  return kImgOk;
}

// Has to run before Clr7ReadDirectory, which fills only the IDs reported; the remaining values
// then keep their -1.
void Clr7ResetInkIds(InkIdRecord& record, int32_t inkId) {
  std::fill(std::begin(record.values), std::end(record.values), -1);
  std::fill(std::begin(record.slotCodes), std::end(record.slotCodes), -1);
  std::fill(&record.perSlot[0][0][0], &record.perSlot[0][0][0] + sizeof record.perSlot / sizeof(int32_t), -1);
  record.inkIdBlock = inkId;
}

// The two outputs are written only on success.
int Clr7Create(const EngineCreateRecord* create, const BandRecord* band, int32_t, int32_t* outFirstBlock,
               void** outContext) {
  if (create == nullptr || outFirstBlock == nullptr || outContext == nullptr) return kImgUnsupported;
  if (create->documentType != kClr7DocumentType) return kImgBadData;
  if (create->toneSliders == nullptr) return kImgUnsupported;
  if (Clr7CheckBandRecord(band) != 0) return kImgUnsupported;

  ImgBuffer block;
  if (const int r = block.Allocate(sizeof(Type7ColourContext), true); r != kImgOk) return r;
  auto* c = block.As<Type7ColourContext>();
  // From here the context holds its own memory, so a later failure has to go through
  // ReleaseContext.
  c->raw = block.Detach().raw;
  c->loadState = kWantSelection;
  c->documentType = create->documentType;
  c->mediaCode = create->mediaCode;
  c->subType = create->modeNumber;
  std::memcpy(&c->sliders, create->toneSliders, sizeof c->sliders);
  // Only the pointer is kept; the directory must stay alive until the profile block has been
  // loaded.
  c->resources = create->resources;
  // The values are matched by position, so their order must follow Type7Band: pixelLayout lands in
  // inputChannels and pixelCount in lineWidth.
  c->band = {band->resolutionX, band->resolutionY, band->screenMode, band->outBit,         band->pixelLayout,
             band->inkSystem,   band->pixelCount,  band->pageLength, band->replicationCode};
  c->gain = 1024;
  if (const int code = Clr7CheckSliders(c->sliders); code != 0) {
    ReleaseContext(c);
    return code;
  }
  *outContext = c;
  *outFirstBlock = kClr7BlockSelection;
  return kImgOk;
}

// On an error in a block the state and the output stay unchanged. When the chain ends, the output
// is written before FinishLoad, whose code becomes the answer.
int Clr7LoadBlock(void* context, ByteSpan block, int32_t* outNext) {
  if (context == nullptr || outNext == nullptr) return kImgUnsupported;
  auto& c = *static_cast<Type7ColourContext*>(context);
  int32_t next = kNoMoreBlocks;
  switch (c.loadState) {
    case kWantSelection: {
      if (const int code = Clr7ReadSelectionTable(block, c); code != 0) return code;
      Clr7ResetInkIds(c.info.inkIds, c.inkId);
      next = c.cmmId;
      c.loadState = kWantProfile;
      break;
    }
    case kWantProfile: {
      if (const int code = Clr7ReadProfile(block, c.info); code != 0) return code;
      if (const int code = Clr7ReadDirectory(c, next); code != 0) return code;
      // The tones need the profile's ink table and have to be applied before FinishLoad packs it.
      if (const int code = Clr7AdjustTones(c); code != 0) return code;
      // Clr7ReadDirectory has set next: without a further block the load ends here and the
      // remaining states are skipped.
      c.loadState = next == kNoMoreBlocks ? kClr7LoadDone : kWantIcData;
      break;
    }
    case kWantIcData: {
      if (const int code = Clr7ReadIcData(block, c); code != 0) return code;
      next = c.smbId;
      c.loadState = kWantCurves;
      break;
    }
    case kWantCurves: {
      if (const int code = LoadCurves(c, block); code != 0) return code;
      next = c.inkId;
      c.loadState = kWantCorrection;
      break;
    }
    case kWantCorrection: {
      ByteReader in(block);
      if (block.size() < 4 || std::memcmp(block.data(), kCorrectionTag, 4) != 0) return kImgBadData;
      if (const int code = Clr7CorrectInkIds(c, block); code != 0) return code;
      c.loadState = kClr7LoadDone;
      next = kNoMoreBlocks;
      break;
    }
    default:
      return kImgBadData;
  }
  *outNext = next;
  if (next == kNoMoreBlocks) return FinishLoad(c);
  return kImgOk;
}

// The pointer leads into the context and is valid only until Clr7Destroy.
const void* Clr7GetInfo(void* context) {
  if (context == nullptr) return nullptr;
  auto& c = *static_cast<Type7ColourContext*>(context);
  c.info.firstHalftoneBlock = c.smbId;
  return &c.info;
}

int Clr7Destroy(void* context) {
  if (context == nullptr) return kImgUnsupported;
  return ReleaseContext(static_cast<Type7ColourContext*>(context));
}

}  // namespace korvane::imaging
