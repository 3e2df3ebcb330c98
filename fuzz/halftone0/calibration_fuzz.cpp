// Any bytes as the printer's reported values and the three calibration blocks, as a calibration
// file, and as ink-ID data. The first two bytes split the rest.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "imaging/colour0/calibration.h"
#include "imaging/colour0/id_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvane::imaging;
  if (size < 3) return 0;
  const uint8_t* rest = data + 3;
  const size_t length = size - 3;
  // Scaling by a byte over 256 keeps a <= b <= length: with 100 bytes and both split bytes 128, a
  // is 50 and b is 75.
  const size_t a = size_t(data[0]) * length / 256;
  const size_t b = a + size_t(data[1]) * (length - a) / 256;
  auto curves = std::make_unique<CalibCurveSet>();
  int32_t flag = 0;
  CalibSetup setup{};
  setup.curves = curves.get();
  setup.flag = &flag;
  // Bit 0 of the third byte picks the output bits and bit 1 the ink system: 3 gives 2 bits and
  // system 9.
  setup.outBits = 1 + (data[2] & 1);
  setup.inkSystem = data[2] >> 1 & 1 ? 9 : 0;
  std::strcpy(setup.microName, "Fine");
  CalibState state{};
  int32_t next = 0;
  if (CalibStart(state, setup, korvane::ByteSpan(rest, a), next) == 0 && next > 0) {
    // The third block is the whole rest, overlapping the other two, so it is not starved by the
    // split.
    const korvane::ByteSpan blocks[3] = {{rest + a, b - a}, {rest + b, length - b}, {rest, length}};
    for (const korvane::ByteSpan block : blocks) {
      if (CalibLoadStep(state, block, next) != 0 || next < 0) break;
    }
  }
  // Runs even when the start or a step failed, and while curves, which setup points to, is still
  // alive.
  CalibRelease(state);
  CalibLoadCurves(curves.get(), korvane::ByteSpan(rest, length));

  auto ids = std::make_unique<IdCorrContext>();
  const korvane::ByteSpan strings(rest, a);
  IdStringRead(*ids, &strings);
  uint8_t map[kIdMaxValues];
  // Needs IdStringRead first, since it takes the key from ids.
  IcMapRead(map, korvane::ByteSpan(rest + a, b - a), ids->key);
  ids->inkSystem = 9;
  ids->resolutionX = ids->resolutionY = 720;
  IdCorrReadIcData(*ids, korvane::ByteSpan(rest + b, length - b), 8, "Photo");
  return 0;
}
