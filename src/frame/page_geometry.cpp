#include "frame/page_geometry.h"

#include <algorithm>
#include <cstdint>

#include "frame/host_numbers.h"
#include "frame/module.h"
#include "frame/vanto_backend.h"

namespace korvane {

int32_t ByteWidth(int32_t pixelWidth, int32_t bitsPerColor, int32_t colorModel, bool atLeast32) {
  int64_t bytes = 0;
  if (bitsPerColor == 8) {
    bytes = (static_cast<int64_t>(pixelWidth) + 7) / 8 * 8;
    if (atLeast32) bytes = std::max<int64_t>(bytes, 32);
  } else {
    const int64_t bits = std::max<int64_t>(static_cast<int64_t>(bitsPerColor) * pixelWidth, 32);
    bytes = (bits + 31) / 32 * 4;
  }
  if (colorModel == 2 || colorModel == 3) bytes *= 4;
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
  if (orientation == 1 || orientation == 3) {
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

void ComputePageGeometry(EngineRecord* engine, float width, float height, int orientation,
                         const DeviceCaps& caps, PrivateHandle* privateHandle) {
  CPrinterSettings settings;
  float W = width, H = height;

  // Borderless pages are rendered larger than the paper so that the ink runs off every edge.
  const int m = settings.GetJobParam(kBorderlessMode);
  if (privateHandle && privateHandle->borderless) {
    BorderlessInfo& info = *privateHandle->borderless;
    info.mode = m;
    if (m > 0) {
      info.pageWidth = W;
      info.pageHeight = H;
      const float a = m == 2 ? 9.0f : m == 3 ? 15.0f : 0.0f;
      info.expandedWidth = W + a;
      info.expandedHeight = H + a;
      W += a;
      H += a;
      engine->mediaWidth = W;
      engine->mediaHeight = H;
    }
  }

  W = std::max(W, static_cast<float>(caps.minPageWidth));
  H = std::max(H, static_cast<float>(caps.minPageHeight));
  const float ml = caps.marginLeft720, mt = caps.marginTop720, mr = caps.marginRight720,
              mb = caps.marginBottom720;
  const float X = static_cast<float>(caps.printableWidth + caps.marginLeft720 + caps.marginRight720);
  const float Y = static_cast<float>(caps.printableHeight + caps.marginTop720 + caps.marginBottom720);
  const int rx = caps.resolutionX, ry = caps.resolutionY;

  float size[2] = {W, H};
  FitOrientation(engine, size, rx, ry, X, orientation);
  W = size[0];
  H = size[1];
  const int dotsX = rx / 72, dotsY = ry / 72;
  const float w = static_cast<float>(dotsX) * W;
  const float h = static_cast<float>(dotsY) * H;

  const float Rx = engine->resolutionX, Ry = engine->resolutionY;
  const int paperSource = settings.GetJobParam(kPaperSource);
  float L = 0, R = 0, T = 0, B = 0;
  if (m > 0) {
    engine->marginTop = 0;
    engine->marginLeft = 0;
    // Roll paper leaves the first 270 dots to the cutter; a preview shows the page as drawn.
    if ((paperSource == 1 || paperSource == 3) && Module().previewId == 0) engine->marginTop = 270;
  } else {
    if (w <= X || h <= X || h <= w) {
      L = ml;
      R = mr;
    } else if (caps.centringMode == -1) {
      L = ml;
      R = mr + (w - X);
    } else if (caps.centringMode == 0) {
      L = ml + (w - X) / 2;
      R = mr + (w - X) / 2;
    } else {
      const float c = static_cast<float>(caps.centringMode);
      L = ml + c;
      R = mr + c + (w - X);
    }
    T = mt;
    if (h > Y) {
      B = mb + (h - Y);
    } else if (Module().pipeline && Module().pipeline->GetJobParam10() == 1) {
      B = R;
    } else {
      B = paperSource == 0 || paperSource == 2 ? 90.0f : mb;
    }
    engine->marginTop = TruncateToInt32(T / (720 / Ry));
    engine->marginLeft = TruncateToInt32(L / (720 / Rx));
  }

  size[0] = W;
  size[1] = H;
  FitOrientation(engine, size, rx, ry, X, orientation);
  W = size[0];
  H = size[1];

  float widthCut = L + R, heightCut = T + B;
  const int limit = settings.GetJobParam(kLandscapeLimit);
  if (limit != 0 && w < h && static_cast<float>(limit) >= std::max(W, H)) {
    const float larger = std::max(W, H), smaller = std::min(W, H);
    engine->mediaWidth = W = larger;
    engine->mediaHeight = H = smaller;
    engine->longEdgeScan = 1;
    engine->originLeadingEdge = 0;
    widthCut = L + mb;
    heightCut = T + R;
  }

  W = std::min(W, static_cast<float>(caps.mediaWidth));
  H = std::min(H, static_cast<float>(caps.mediaHeight));
  engine->pixelWidth = TruncateToInt32(W * Rx / 72 - widthCut / (720 / Rx));
  engine->pixelHeight = TruncateToInt32(H * Ry / 72 - heightCut / (720 / Ry));
  engine->byteWidth = ByteWidth(engine->pixelWidth, engine->bitsPerColor, engine->colorModel, true);
  engine->bandHeight = caps.bandHeight;
  engine->mirrored = caps.mirrored;
  if (engine->colorModel != 3) engine->invert = caps.invert;
  if (engine->oca) {
    engine->oca->profileIds = settings.GetProfileIds(0);
    engine->oca->reserved = 0;
  }
  BuildJobTrailerText(engine->colorModel);
  SetJobTrailer(engine, privateHandle);
}

}  // namespace korvane
