// The halftone stage: job settings into engine records, data blocks into the engines, line pairs
// into dot codes.
#include "frame/stages/backend_hbz.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "frame/host_numbers.h"
#include "frame/module.h"
#include "frame/services/resource_folder.h"
#include "frame/vanto_backend.h"

namespace korvane {
namespace {

using namespace imaging;

// Turns a print job's settings into two linked imaging engines and then passes line pairs through
// them to get dot codes. HBZ_Start fills the engine records, loads the colour engine and then
// creates the halftone engine, which takes the colour engine's result list as input. Both engines
// get their data from numbered blocks in the printer's folder, each load naming the next block.
// HalftoneLines converts the input by colour model before calling the halftone engine, so it needs
// a successful HBZ_Start and, for RGB, line buffers allocated beforehand. HBZ_End destroys the
// engines, halftone first.
constexpr int kErrHalftoneEnd = -13002;
// Ends a chain of blocks when an engine gives it as the next number, and doubles as the error code
// when a block cannot be read.
constexpr int kNoBlock = -1;
constexpr int32_t kBlockNameTable = 5000;
constexpr int32_t kBlockNamePhoto = 4;
constexpr int32_t kBlockNameMatte = 9;
// Bytes reserved for each unit of width: a width of 100 gives 12800 bytes in each of the two
// buffers.
constexpr int kLineBufferFactor = 128;
constexpr int kColourModelGray = 0;
constexpr int kColourModelRgb = 2;
// The job's gamma, handed to the colour engine: the tables' own 1.8.
constexpr int32_t kStageGamma = 180;

// Document type of an RGB page by job parameter 22.
int32_t RgbDocumentType(int mode) {
  // Modes 0 to 3 index this table, so mode 1 gives kDocumentType2; a mode outside that range gets
  // kDocumentType4.
  constexpr int32_t kTypes[] = {kDocumentType5, kDocumentType2, kDocumentType0, kDocumentType6};
  return mode >= 0 && mode < 4 ? kTypes[mode] : kDocumentType4;
}

}  // namespace

CBackEnd_HBZ::CBackEnd_HBZ() = default;

// A stage deleted while engines still run (a failed end, a host that unloads mid-job) gives them
// back all the same, halftone engine first.
CBackEnd_HBZ::~CBackEnd_HBZ() {
  if (mHalftoneHandle != nullptr) ImgHalftoneDestroy(mHalftoneHandle);
  if (mColourHandle != nullptr) ImgColourDestroy(mColourHandle);
}

int CBackEnd_HBZ::AllocLineBuffers(int inWidth) {
  // A zero or negative width counts as success and leaves existing buffers and their size as they
  // were.
  if (inWidth <= 0) return 0;
  const size_t size = static_cast<size_t>(inWidth) * kLineBufferFactor;
  mLineBufferA.reset(static_cast<uint8_t*>(MemAlloc(size, true)));
  mLineBufferB.reset(static_cast<uint8_t*>(MemAlloc(size, true)));
  // The buffers are kept as a pair: if either allocation fails, both go and the size returns to 0.
  if (!mLineBufferA || !mLineBufferB) {
    FreeLineBuffers();
    return 1;
  }
  mLineBufferSize = size;
  return 0;
}

void CBackEnd_HBZ::FreeLineBuffers() {
  mLineBufferA.reset();
  mLineBufferB.reset();
  // With the size at 0, HalftoneLinePair refuses RGB lines that hold any bytes instead of writing
  // through a null buffer.
  mLineBufferSize = 0;
}

int CBackEnd_HBZ::HBZ_Start(PrivateHandle* privateHandle) {
  // The driver ends every print job before it starts the next; engines left over from one that
  // was not ended are given back rather than lost.
  if (mHalftoneHandle != nullptr || mColourHandle != nullptr) HBZ_End(privateHandle);
  // The records must be filled first, because both create calls read them.
  SetupEngineParams();
  const int colour = LoadColourEngine();
  if (colour != 0) return colour;
  return LoadHalftoneEngine();
}

int CBackEnd_HBZ::HBZ_End(PrivateHandle*) {
  if (mHalftoneHandle != nullptr) {
    const int r = ImgHalftoneDestroy(mHalftoneHandle);
    // Cleared before the result is checked, so a failed destroy is not tried again on the same
    // handle by a later call or the destructor.
    mHalftoneHandle = nullptr;
    if (r != 0) return kErrHalftoneEnd;
  }
  if (mColourHandle != nullptr) {
    const int r = ImgColourDestroy(mColourHandle);
    mColourHandle = nullptr;
    // The list points at the colour engine's result, so it is emptied together with the engine.
    mColourList = {};
    if (r != 0) return kErrHalftoneEnd;
  }
  return 0;
}

int CBackEnd_HBZ::HalftoneLines(const PageParams& pageParams, const uint8_t*, uint8_t* const planeRows[2],
                                int y, int bytesPerPlaneRow, int inputMode, const uint8_t* const lines[2]) {
  return HalftoneLinePair(pageParams, planeRows, y, bytesPerPlaneRow, inputMode, lines);
}

// Here count is in pixels of four bytes, not in bytes.
void CBackEnd_HBZ::ReorderPixels(const uint8_t* src, uint8_t* dst, int count) {
  // Bytes b0 b1 b2 b3 become 0 b2 b1 b0: the word's bytes reversed, b3 dropped.
  for (int i = 0; i < count; ++i, src += 4, dst += 4) {
    uint32_t word;
    std::memcpy(&word, src, 4);
    // On a little-endian machine bytes 10 20 30 40 (hex) load as 0x40302010, swap to 0x10203040
    // and are masked to 0x10203000, which is stored as 00 30 20 10.
    word = std::endian::native == std::endian::little ? __builtin_bswap32(word) & 0xFFFFFF00u
                                                      : __builtin_bswap32(word) >> 8;
    std::memcpy(dst, &word, 4);
  }
}

void CBackEnd_HBZ::InvertLine(const uint8_t* src, uint8_t* dst, int count) {
  for (int i = 0; i < count; ++i) dst[i] = static_cast<uint8_t>(255 - src[i]);
}

int CBackEnd_HBZ::HalftoneLinePair(const PageParams& pageParams, uint8_t* const planeRows[2], int y,
                                   int bytesPerPlaneRow, int inputMode, const uint8_t* const lines[2]) {
  if (mHalftoneHandle == nullptr) return kImgUnsupported;
  const int count = pageParams.byteWidth;
  // Refused before the casts to size_t below, which would turn a negative count into a huge one.
  if (count < 0) return kImgUnsupported;
  const uint8_t* input[2] = {lines[0], lines[1]};
  if (inputMode == kColourModelGray) {
    VANTO_BackEnd* pipeline = Module().pipeline.get();
    // Both inverted lines share the pipeline's one gray buffer, the second directly after the
    // first: 600 bytes a line need 1200.
    if (pipeline == nullptr || 2 * static_cast<size_t>(count) > pipeline->GrayLineBufferSize()) {
      return kImgUnsupported;
    }
    uint8_t* gray = pipeline->GrayLineBuffer();
    InvertLine(lines[0], gray, count);
    InvertLine(lines[1], gray + count, count);
    input[0] = gray;
    input[1] = gray + count;
  } else if (inputMode == kColourModelRgb) {
    // Each RGB line has a buffer of its own, so the limit applies to one line. The count is in
    // bytes, hence the division by 4 for pixels. Input modes other than gray and RGB reach the
    // engine unconverted.
    if (static_cast<size_t>(count) > mLineBufferSize) return kImgUnsupported;
    ReorderPixels(lines[0], mLineBufferA.get(), count / 4);
    ReorderPixels(lines[1], mLineBufferB.get(), count / 4);
    input[0] = mLineBufferA.get();
    input[1] = mLineBufferB.get();
  }
  return ImgHalftoneProcessLines(mHalftoneHandle, input, planeRows, bytesPerPlaneRow, 0,
                                 mBandRecord.pixelCount, 0, 2, y, 0, 0);
}

void CBackEnd_HBZ::SetupEngineParams() {
  CPrinterSettings& settings = Settings();
  const int mediaIndex = settings.GetJobParam(kMediaIndex);
  const int rgbMode = settings.GetJobParam(kRgbColourMode);
  MediaInfoEntry media{};
  settings.GetMediaInfo(mediaIndex, media);
  PageParams page{};
  settings.GetPageParams(page);

  mCreateRecord = {};
  mCreateRecord.modeNumber = media.modeNumber;
  mCreateRecord.mediaCode = media.mediaCode;
  mCreateRecord.documentType = kDocumentType4;
  mCreateRecord.resources = &mResources;

  // Static because the resource directory keeps its address after this method returns.
  static constexpr int32_t gamma = kStageGamma;
  mCalibration = LoadCalibration(media.calibrationMedia);
  mStatusField32 = GetStatusField32();
  mResources = {};
  mResources.count = 4;
  mResources.entries[0] = {kResGamma, &gamma};
  mResources.entries[1] = {kResIdStrings, nullptr};
  // An empty calibration is entered as null rather than as a pointer to an empty span; the status
  // bytes are treated alike.
  mResources.entries[2] = {kResCalibCurves, mCalibration.empty() ? nullptr : &mCalibration};
  mResources.entries[3] = {kResStatusBytes, mStatusField32.empty() ? nullptr : &mStatusField32};

  mBandRecord = {};
  mBandRecord.screenMode = 1;
  mBandRecord.modeNumber = media.modeNumber;
  if (page.colorModel == kColourModelGray) {
    mBandRecord.pixelLayout = kLayoutGray;
    mBandRecord.inkSystem = kInkOneBlack;
  } else if (page.colorModel == kColourModelRgb) {
    mBandRecord.pixelLayout = kLayoutXrgb4;
    mBandRecord.inkSystem = kInkEightInks;
    mCreateRecord.documentType = RgbDocumentType(rgbMode);
  } else {
    mBandRecord.pixelLayout = kLayoutCmyk4;
    mBandRecord.inkSystem = kInkEightInks;
  }
  mBandRecord.resolutionX = TruncateToInt32(media.horizontalFactor * page.resolutionX);
  mBandRecord.resolutionY = TruncateToInt32(media.verticalFactor * page.resolutionY);
  mBandRecord.outBit = media.bitsPerDot;
  // With a horizontal factor of 2, a line of 4800 pixels becomes 9600, the horizontal resolution
  // doubles and this code is 1.
  mBandRecord.replicationCode = media.horizontalFactor - 1;
  mBandRecord.secondRowFlag = 0;
  // Multiplied in 64 bits, so the product itself cannot overflow before Wrap32 reduces it.
  mBandRecord.pixelCount = Wrap32(int64_t{media.horizontalFactor} * page.pixelWidth);
  mBandRecord.extendedParam = 1;
  mBandRecord.version = kBandVersionStage;

  // A media without a readable option entry gets no density offset.
  OptionInfoEntry option{};
  const int8_t d = settings.GetOptionInfo(settings.MapMediaIndex(mediaIndex) - 1, option) == 0
                       ? option.densityOffset
                       : int8_t{0};
  // The offset enters the two engine settings with opposite signs: d = 5 gives density offsets of
  // -5 and axis scales of 1.05, while d = 0 gives 0 and 1.0.
  for (int32_t& offset : mCreateRecord.densityOffset) offset = -d;
  for (float& scale : mAxisScales) scale = static_cast<float>((d + 100) * 0.01);
}

MemBlock CBackEnd_HBZ::FetchBlock(int inNumber) const {
  const CResourceFolder* folder = Module().resourceFolder.get();
  if (folder == nullptr) return {};
  PageParams page{};
  Settings().GetPageParams(page);
  const int black = Settings().GetJobParam(kBlackInkType);
  // These three black ink values select the matte name in the string table; any other value
  // selects the photo name.
  const bool matte = black == 1 || black == 2 || black == 11;
  std::string name;
  if (folder->ReadQuotedString(name, kBlockNameTable, matte ? kBlockNameMatte : kBlockNamePhoto) != 0)
    return {};
  const int32_t index = page.colorModel == kColourModelRgb ? kResDataBlocksRgb : kResDataBlocks;
  // Passing false selects the printer's root, so a copy in the common folder does not override a
  // data block.
  const std::optional<std::string> path = folder->MakeResourceFilePath(index, false, name);
  if (!path) return {};
  return CResourceFolder::ReadNumberedFile(*path, inNumber);
}

int CBackEnd_HBZ::LoadColourEngine() {
  mColourHandle = nullptr;
  int32_t first = 0;
  if (const int r = ImgColourCreate(&mCreateRecord, &mBandRecord, 0, &first, &mColourHandle); r != 0)
    return r;
  // The colour engines always begin with their selection table, block 0.
  int failure = 0;
  // Follows the chain from block 0: if block 0 names 7 and block 7 names -1, those two are loaded
  // and the loop ends without failure.
  for (int32_t n = 0;;) {
    const MemBlock block = FetchBlock(n);
    if (!block) {
      failure = kNoBlock;
      break;
    }
    int32_t next = kNoBlock;
    failure = ImgColourLoadPacked(mColourHandle, block.bytes(), &next);
    if (failure != 0 || next == kNoBlock) break;
    n = next;
  }
  // A partly loaded colour engine is destroyed here, so HBZ_Start returns the error with no colour
  // engine left behind.
  if (failure != 0) {
    ImgColourDestroy(mColourHandle);
    mColourHandle = nullptr;
    mColourList = {};
    return failure;
  }
  ColourResult* result = ImgColourGetInfo(mColourHandle);
  mColourList = {result, nullptr};
  // Applies the scales SetupEngineParams worked out, once the blocks are loaded and the result is
  // available.
  ImgColourSetAxisScale(result, mAxisScales[0], mAxisScales[1], mAxisScales[2], mAxisScales[3]);
  return 0;
}

int CBackEnd_HBZ::LoadHalftoneEngine() {
  int32_t first = kNoBlock;
  if (const int r = ImgHalftoneCreate(&mBandRecord, &mColourList, 0, &first, &mHalftoneHandle); r != 0)
    return r;
  // A failing engine stays in its member until HBZ_End.
  for (int32_t n = first; n != kNoBlock;) {
    const MemBlock block = FetchBlock(n);
    if (!block) return kNoBlock;
    int32_t next = kNoBlock;
    if (const int r = ImgHalftoneLoadPacked(mHalftoneHandle, block.bytes(), &next); r != 0) return r;
    n = next;
  }
  return 0;
}

}  // namespace korvane
