// The colour halftone engine behind the halftone handle: its context, its load steps and the
// dispatch of every run to the line-engine group of the job.
//
// Loading walks four steps, one data block each: the ink tables from the colour engine's tables
// (no block read), the threshold matrix, the body dot sizes and, for a page with borders, the
// border dot sizes. Each step answers the number of the next block, -1 when loading is complete.
#pragma once

#include <cstdint>

#include "base/byte_reader.h"
#include "imaging/common/colour_info.h"
#include "imaging/common/memory.h"
#include "imaging/common/records.h"
#include "imaging/halftone1/kind1_state.h"

namespace korvane::imaging {

inline constexpr int32_t kHt1Buffers = 20;
enum Ht1Buffer : int32_t {
  kBufferState = 0,
  kBufferInkTables = 1,
  kBufferErrorRows = 2,
  kBufferThresholds = 3,
  kBufferLevelRows = 4,
};
// Engine kinds: 2-bit and 1-bit output, and two kinds that load and print nothing.
inline constexpr int32_t kEngineKind2Bit = 7;
inline constexpr int32_t kEngineKind1Bit = 8;
inline constexpr int32_t kEngineKindIdle10 = 10;
inline constexpr int32_t kEngineKindIdle11 = 11;

struct Kind1HalftoneContext {
  BandRecord band;
  ColourInfoRecord colourInfo[2];  // with one colour table, record 1 repeats record 0 after step 0
  BufferRecord buffers[kHt1Buffers];
  Kind1HalftoneState* state;
  int32_t tableCount;
  int32_t loadStep;
  int32_t engineKind;
  RawHandle raw;
  int32_t loadComplete;  // 1 once a step has answered -1: runs are refused until then
};

int Ht1CreateContext(const BandRecord& band, const ColourInfoRecord* first, const ColourInfoRecord* second,
                     int32_t* outFirstBlock, Kind1HalftoneContext** outContext);
int Ht1LoadStep(Kind1HalftoneContext& context, ByteSpan block, int32_t* outNext);
int Ht1Dispatch(Kind1HalftoneContext& context, const uint8_t* const* inputs, uint8_t* const* outputs,
                int32_t bytesPerPlaneRow, int32_t startBit, int32_t pixelCount, int32_t startX,
                int32_t lineCount, int32_t lineNumber);
int Ht1CheckRun(const Kind1HalftoneState& state);

// 0: H = V, 2: H = 2V, 3: H = 4V, 1: 2H = V, 4: H = 3V, 5: none of them.
int32_t Ht1RatioMethod(int32_t h, int32_t v);
// The regridded tables' channel bytes packed in place into one word (4 inks) or two per node.
void Ht1PackInkLuts(Kind1HalftoneState& state, int32_t tableCount, int32_t inkCount, int32_t lutChannels,
                    int32_t nodes);
// Channel value to node position in 8.8 fixed point on the grid of nodeList.
void Ht1BuildNodePositions(int32_t positions[256], const uint8_t* nodeList, int32_t nodeCount);
// The block number of the body dot sizes, or -1.
int32_t Ht1FindSmbId(const ColourInfoRecord& record);

}  // namespace korvane::imaging
