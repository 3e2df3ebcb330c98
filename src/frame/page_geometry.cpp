#include "frame/page_geometry.h"

#include <algorithm>
#include <cstdint>

#include "frame/colour_model.h"
#include "frame/host_numbers.h"
#include "frame/module.h"
#include "frame/vanto_backend.h"

namespace korvane {
namespace {

// Orientation values that turn the page a quarter.
bool QuarterTurn(int orientation) {
  return orientation == 1 || orientation == 3;
}

// Paper sources 1 and 3 feed from the roll, 0 and 2 take sheets.
bool RollPaper(int paperSource) {
  return paperSource == 1 || paperSource == 3;
}

// The device's centring modes for a page wider than its reach; any other value is an offset in
// 1/720 inch added to both margins.
constexpr int kCentreNone = -1;   // the page keeps to the left margin
constexpr int kCentreMiddle = 0;  // the overflow is shared by both sides

}  // namespace

int32_t ByteWidth(int32_t pixelWidth, int32_t bitsPerColor, int32_t colorModel, bool atLeast32) {
  int64_t bytes = 0;
  if (bitsPerColor == 8) {
    bytes = (static_cast<int64_t>(pixelWidth) + 7) / 8 * 8;
    if (atLeast32) bytes = std::max<int64_t>(bytes, 32);
  } else {
    const int64_t bits = std::max<int64_t>(static_cast<int64_t>(bitsPerColor) * pixelWidth, 32);
    bytes = (bits + 31) / 32 * 4;
  }
  if (FourBytesPerPixel(colorModel)) bytes *= 4;
  return static_cast<int32_t>(bytes);
}

void FitOrientation(EngineRecord* engine, float size[2], int rx, int ry, float reach, int orientation) {
  const float w0 = size[0], h0 = size[1];
  // Whole dots per point: the printer's resolutions are multiples of 72.
  const int dotsX = rx / 72, dotsY = ry / 72;
  const float wd = static_cast<float>(dotsX) * w0;
  const float hd = static_cast<float>(dotsY) * h0;
  auto media = [&](float w, float h, int longEdge, int leading) {
    engine->mediaWidth = w;
    engine->mediaHeight = h;
    engine->longEdgeScan = longEdge;
    engine->originLeadingEdge = leading;
  };
  if (QuarterTurn(orientation)) {
    if (reach >= hd || reach < wd) {
      media(h0, w0, 0, 0);
    } else {
      media(w0, h0, 1, 1);
    }
  } else {
    media(w0, h0, 0, 0);
    if (w0 > h0) {
      if (reach >= wd) {
        engine->longEdgeScan = 1;
        engine->originLeadingEdge = 1;
      } else {
        media(h0, w0, 0, 1);
      }
    }
  }
  size[0] = engine->mediaWidth;
  size[1] = engine->mediaHeight;
}

namespace {

bool SheetPaper(int paperSource) {
  return paperSource == 0 || paperSource == 2;
}

// Points added to each side of a borderless page, by borderless mode.
float BorderlessGrowth(int mode) {
  return mode == 2 ? 9.0f : mode == 3 ? 15.0f : 0.0f;
}

// Borderless pages are rendered larger than the paper so that the ink runs off every edge. The
// host's record of the expansion is kept whether or not the page grows.
void ExpandBorderless(EngineRecord* engine, int mode, PrivateHandle* privateHandle, float& W, float& H) {
  if (!privateHandle || !privateHandle->borderless) return;
  BorderlessInfo& info = *privateHandle->borderless;
  info.mode = mode;
  if (mode <= 0) return;
  info.pageWidth = W;
  info.pageHeight = H;
  const float a = BorderlessGrowth(mode);
  info.expandedWidth = W + a;
  info.expandedHeight = H + a;
  W += a;
  H += a;
  engine->mediaWidth = W;
  engine->mediaHeight = H;
}

// What the device's reach and margins leave of the page, in 1/720 inch: left, right, top, bottom.
struct MarginCuts {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// The margins of a page w by h dots against the reach X and Y. A portrait page wider than the
// reach is placed by the device's centring mode; the bottom margin takes what the page has past
// the reach, else the bottom-margin mode's choice.
MarginCuts BorderedMargins(const DeviceCaps& caps, float w, float h, float X, float Y, int paperSource) {
  const float ml = caps.marginLeft720, mt = caps.marginTop720, mr = caps.marginRight720,
              mb = caps.marginBottom720;
  MarginCuts cut;
  if (w <= X || h <= X || h <= w) {
    cut.left = ml;
    cut.right = mr;
  } else if (caps.centringMode == kCentreNone) {
    cut.left = ml;
    cut.right = mr + (w - X);
  } else if (caps.centringMode == kCentreMiddle) {
    cut.left = ml + (w - X) / 2;
    cut.right = mr + (w - X) / 2;
  } else {
    const float c = static_cast<float>(caps.centringMode);
    cut.left = ml + c;
    cut.right = mr + c + (w - X);
  }
  cut.top = mt;
  if (h > Y) {
    cut.bottom = mb + (h - Y);
  } else if (Module().pipeline && Module().pipeline->GetJobParam10() == 1) {
    cut.bottom = cut.right;
  } else {
    cut.bottom = SheetPaper(paperSource) ? 90.0f : mb;
  }
  return cut;
}

// The pixel size of the page W by H points, less the cuts, at the host's resolution.
void SetPixelSize(EngineRecord* engine, float W, float H, float widthCut, float heightCut) {
  const float Rx = engine->resolutionX, Ry = engine->resolutionY;
  engine->pixelWidth = TruncateToInt32(W * Rx / 72 - widthCut / (720 / Rx));
  engine->pixelHeight = TruncateToInt32(H * Ry / 72 - heightCut / (720 / Ry));
  engine->byteWidth = ByteWidth(engine->pixelWidth, engine->bitsPerColor, engine->colorModel, true);
}

// The page fields that come from the device record, the profile ids and the trailer.
void FinishPageRecord(EngineRecord* engine, const DeviceCaps& caps, CPrinterSettings& settings,
                      PrivateHandle* privateHandle) {
  engine->bandHeight = caps.bandHeight;
  engine->mirrored = caps.mirrored;
  if (engine->colorModel != kModelCmyk) engine->invert = caps.invert;
  if (engine->oca) {
    engine->oca->profileIds = settings.GetProfileIds(0);
    engine->oca->reserved = 0;
  }
  BuildJobTrailerText(engine->colorModel);
  SetJobTrailer(engine, privateHandle);
}

}  // namespace

void ComputePageGeometry(EngineRecord* engine, float width, float height, int orientation,
                         const DeviceCaps& caps, PrivateHandle* privateHandle) {
  CPrinterSettings settings;
  float W = width, H = height;
  const int m = settings.GetJobParam(kBorderlessMode);
  ExpandBorderless(engine, m, privateHandle, W, H);

  W = std::max(W, static_cast<float>(caps.minPageWidth));
  H = std::max(H, static_cast<float>(caps.minPageHeight));
  const float X = static_cast<float>(caps.printableWidth + caps.marginLeft720 + caps.marginRight720);
  const float Y = static_cast<float>(caps.printableHeight + caps.marginTop720 + caps.marginBottom720);
  const int rx = caps.resolutionX, ry = caps.resolutionY;

  float size[2] = {W, H};
  FitOrientation(engine, size, rx, ry, X, orientation);
  W = size[0];
  H = size[1];
  // The page in device dots, which the reach is measured in.
  const float w = static_cast<float>(rx / 72) * W;
  const float h = static_cast<float>(ry / 72) * H;

  const int paperSource = settings.GetJobParam(kPaperSource);
  MarginCuts cut;
  if (m > 0) {
    engine->marginTop = 0;
    engine->marginLeft = 0;
    // Roll paper leaves the first 270 dots to the cutter; a preview shows the page as drawn.
    if (RollPaper(paperSource) && Module().previewId == 0) engine->marginTop = 270;
  } else {
    cut = BorderedMargins(caps, w, h, X, Y, paperSource);
    engine->marginTop = TruncateToInt32(cut.top / (720 / engine->resolutionY));
    engine->marginLeft = TruncateToInt32(cut.left / (720 / engine->resolutionX));
  }

  size[0] = W;
  size[1] = H;
  FitOrientation(engine, size, rx, ry, X, orientation);
  W = size[0];
  H = size[1];

  // A portrait page no longer than the landscape limit is turned and printed across.
  float widthCut = cut.left + cut.right, heightCut = cut.top + cut.bottom;
  const int limit = settings.GetJobParam(kLandscapeLimit);
  if (limit != 0 && w < h && static_cast<float>(limit) >= std::max(W, H)) {
    const float larger = std::max(W, H), smaller = std::min(W, H);
    engine->mediaWidth = W = larger;
    engine->mediaHeight = H = smaller;
    engine->longEdgeScan = 1;
    engine->originLeadingEdge = 0;
    widthCut = cut.left + static_cast<float>(caps.marginBottom720);
    heightCut = cut.top + cut.right;
  }

  W = std::min(W, static_cast<float>(caps.mediaWidth));
  H = std::min(H, static_cast<float>(caps.mediaHeight));
  SetPixelSize(engine, W, H, widthCut, heightCut);
  FinishPageRecord(engine, caps, settings, privateHandle);
}

}  // namespace korvane
