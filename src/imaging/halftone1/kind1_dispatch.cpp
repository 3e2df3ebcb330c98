// A run of lines through the colour halftone engine: the run is checked against the page and the
// band, its input lines are arranged by colour-table count, and one run driver screens it.
#include "imaging/common/engines.h"
#include "imaging/common/result_codes.h"
#include "imaging/halftone1/kind1_engine.h"
#include "imaging/halftone1/kind1_zones.h"
#include "imaging/halftone1/run_driver.h"

namespace korvane::imaging {

int Ht1CheckRun(const Kind1HalftoneState& s) {
  if (s.screenMode != kScreenDiffusion && s.screenMode != kScreenDither) return kImgUnsupported;
  const int32_t perByte = s.outBit == 1 ? 8 : s.outBit == 2 ? 4 : 0;
  if (perByte == 0 || s.startBit < 0 || s.startBit >= perByte) return kImgUnsupported;
  switch (s.replicationCode) {
    case -1:
      if (s.outBit != 2) return kImgUnsupported;
      break;
    case 0:
      break;
    case 1:
      if (s.startX % 2 != 0 || s.startBit % 2 != 0) return kImgUnsupported;
      break;
    case 3:
      if (s.startX % 4 != 0 || !(s.startBit == 0 || (s.startBit == 4 && s.outBit == 1)))
        return kImgUnsupported;
      break;
    case 7:
    case 15:
      if (s.startX % (s.replicationCode + 1) != 0 || s.startBit != 0) return kImgUnsupported;
      break;
    default:
      return kImgUnsupported;
  }
  if (s.secondRowFlag != 0 && s.secondRowFlag != 1) return kImgUnsupported;
  // Negative run values would index before the rows and lines the host handed in.
  if (s.startX < 0 || s.pixelCount < 0 || s.bytesPerPlaneRow < 0 || s.lineNumber < 0) return kImgUnsupported;
  if (int64_t{s.lineWidth} < int64_t{s.startX} + s.pixelCount) return kImgUnsupported;
  if (s.outBit == 1) {
    if (s.ratioMethod == 0) {
      if ((s.inkCount != 4 && s.inkCount != 8) || s.screenMode != kScreenDither) return kImgUnsupported;
    } else if (s.ratioMethod == 2) {
      if ((s.inkCount == 6 || s.inkCount == 7) && s.screenMode != kScreenDither) return kImgUnsupported;
    } else {
      return kImgUnsupported;
    }
  } else if (s.ratioMethod < 0 || s.ratioMethod > 3) {
    return kImgUnsupported;
  }
  if (s.lineCount != 1 && s.lineCount != 2) return kImgUnsupported;
  const uint8_t* const* in = s.inputLines;
  if (in == nullptr || in[0] == nullptr || (s.lineCount == 2 && in[1] == nullptr)) return kImgUnsupported;
  uint8_t* const* out = s.outputRows;
  if (out == nullptr || out[0] == nullptr ||
      ((s.lineCount == 2 || s.secondRowFlag == 1) && out[1] == nullptr)) {
    return kImgUnsupported;
  }
  // Borders may not reach into each other; only the transitions may meet.
  if (!Ht1ZonesAreSound(s)) return kImgUnsupported;
  return 0;
}

int Ht1Dispatch(Kind1HalftoneContext& context, const uint8_t* const* inputs, uint8_t* const* outputs,
                int32_t bytesPerPlaneRow, int32_t startBit, int32_t pixelCount, int32_t startX,
                int32_t lineCount, int32_t lineNumber) {
  // A run needs every table; before loading is complete there is nothing to screen with.
  if (context.state == nullptr || context.loadComplete == 0) return kImgBadData;
  Kind1HalftoneState& state = *context.state;
  const BandRecord& band = context.band;
  state.outputRows = outputs;
  state.startBit = startBit;
  state.pixelCount = pixelCount;
  state.inputLines = inputs;
  state.bytesPerPlaneRow = bytesPerPlaneRow;
  state.startX = startX;
  state.endX = static_cast<int32_t>(int64_t{startX} + pixelCount);
  state.lineCount = lineCount;
  state.lineWidth = band.pixelCount;
  state.outBit = band.outBit;
  state.pageLength = band.pageLength;
  state.replicationCode = band.replicationCode;
  state.secondRowFlag = band.secondRowFlag;
  state.lutChannels = context.colourInfo[0].channels;
  state.screenMode = band.screenMode;
  state.inputChannels = band.pixelLayout;
  state.previousLine = state.lineNumber;
  state.lineNumber = lineNumber;
  if (const int code = Ht1CheckRun(state); code != 0) return code;

  const bool cmyk = state.inputChannels == kLayoutCmyk4;
  const uint8_t* lines[4];
  if (context.tableCount == 1) {
    lines[0] = lines[2] = inputs[0];
    lines[1] = lines[3] = lineCount == 2 ? inputs[1] : inputs[0];
  } else if (context.tableCount == 2) {
    lines[0] = inputs[0];
    lines[1] = lineCount == 2 ? inputs[1] : inputs[0];
    lines[2] = inputs[2];
    lines[3] = lineCount == 2 ? inputs[3] : inputs[2];
    // The tag lines choose the colour table of every RGB pixel.
    if (!cmyk && (lines[2] == nullptr || lines[3] == nullptr)) return kImgUnsupported;
  } else {
    return kImgBadData;
  }
  state.inputLines = lines;
  const Ht1RunDriver driver = Ht1SelectDriver(state.outBit, state.ratioMethod, state.inkCount, cmyk);
  const int code = driver == nullptr ? HtNotImplemented(&state) : driver(state);
  state.inputLines = nullptr;  // the arranged lines lived for this run only
  return code;
}

}  // namespace korvane::imaging
