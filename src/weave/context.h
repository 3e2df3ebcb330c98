// The weave engine's context record and the records it is made of.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "weave/memory.h"
#include "weave/weave.h"

namespace korvane::weave {

inline constexpr int kPhaseCount = 6;
inline constexpr int kMaxListEntries = 256;
inline constexpr int kMaxNozzlePositions = 255;
inline constexpr int kMaxRingCount = 32;
inline constexpr int32_t kNoPassLimit = 0xFFFFFF;
inline constexpr int32_t kDefaultPassLimit = -100;

// Feed codes of a phase: negative values name a rule, see WeaveFeedValue.
enum FeedCode : int32_t {
  kFeedOne = -1,
  kFeedThree = -2,
  kFeedFive = -3,
  kFeedGroup0 = -4,
  kFeedList = -5,
  kFeedSubPass = -6,
  kFeedEarlier = -7,
  kFeedHeadRows = -8,
  kFeedNone = -9,
  kFeedLater = -11,
};

struct WeaveControl {
  int32_t mirror = 0;
  int32_t edgeBits = 0;
  int32_t option0 = 0;
  int32_t runThreshold = 0;  // signed byte
  int32_t tallerWindow = 0;
  int32_t endOfPage = 0;
  int32_t leftTrim = 0;
  int32_t formFeedAtFlush = 0;
  int32_t lastPhase = 3;
  int32_t inputDisabled = 0;
  int16_t bandMode = -1;
  int32_t anyMedia = 0;
  int32_t resetAfterFlush = 0;
  int32_t offsetString = 0;
  int32_t blankSkip = 0;
  // With bottom edge handling, how the end phase feeds on a page where it would start at or above
  // phase 2: by its own rule unless a trial page shows that rule failing, always by its own rule
  // (the trial itself), or one group of rows a pass, as phase 2 does.
  enum class EndPhaseFeed : int32_t { kOwnRuleUnlessItFails, kOwnRule, kGroupFeed };
  EndPhaseFeed endPhaseFeed = EndPhaseFeed::kOwnRuleUnlessItFails;
  int32_t endPhaseTrialDue = 0;  // set by the phase tables: the page is one where the rule may fail
};

struct CommandStyle {
  int32_t longColour = 0;        // 0
  int32_t dotShift = 0;          // 1
  int32_t carriageReturn = 0;    // 2
  int32_t newStyle = 0;          // 3
  int32_t absolutePosition = 0;  // 4
  int32_t feed32 = 0;            // 5
  int32_t noScaling = 0;         // 6
  int32_t passMarkMode = 0;      // 7
  int32_t dotSizeCommand = 0;    // 8
  int32_t weaveModeCommand = 0;  // 9
  int32_t firstPassWidth = 0;    // 10
  int32_t direction = 0;         // 11
  int32_t colourTable = 0;       // 12
};

struct PhaseList {
  int32_t id = -1;
  int32_t count = 0;
  std::array<uint16_t, kMaxListEntries> entries{};
};

struct PhaseFeedTable {
  int32_t index = 0;
  int32_t start = 0;
  int32_t passLimit = 0;
  int32_t feedCode = 0;
  PhaseList feeds;
  PhaseList masks;
  int32_t phaseCode = 0;
  int32_t referencePhase = 0;
  std::array<int32_t, kMaxNozzlePositions> positions{};
  int32_t positionCount = 0;
  int32_t limit1 = 0;  // the phase ends when a base line reaches it
  int32_t limit2 = 0;  // nozzle rows whose line is at or past it are idle
};

using ThinTable = std::array<uint8_t, 256>;

struct WeavePhase {
  int32_t groups[5] = {};
  int32_t pitch = 0;
  int32_t horizontalPasses = 1;
  int32_t subPasses = 1;
  int32_t givenSubPasses = -1;
  int32_t key = 0;
  int32_t horizontalOverride = -1;
  // [sub-pass group][horizontal pass]; even and odd only when group 4 has rows.
  bool haveTables = false;
  ThinTable base[4][4] = {};
  ThinTable even[4][4] = {};
  ThinTable odd[4][4] = {};
  // Tables that keep some pixels of a byte where they are and drop the rest are an AND with their
  // last entry; rows through them are thinned sixteen bytes at a time. False means look each up.
  bool baseIsMask[4][4] = {};
  bool evenIsMask[4][4] = {};
  bool oddIsMask[4][4] = {};

  int32_t RowsWithLines() const { return groups[0] + groups[1] + groups[2] + groups[4]; }
  int32_t HeadRows() const { return groups[0] + groups[1] + groups[2] + groups[3] + groups[4]; }
};

struct WeaveModeRecord {
  int32_t kind = 0;
  int32_t mediaType = 0;
  int16_t horizontalResolution = 0;
  int16_t verticalResolution = 0;
  int32_t weaveStyle = 0;
  int32_t oddEven = 0;
  int16_t dotSize = 0;
  int16_t topMargin = 0;
  int16_t bottomMargin = 0;
  int32_t leftOffset = 0;
  int32_t bytesPerLine = 0;
  int32_t pageLines = 0;
  int32_t windowEnd = 0;
  int32_t planes = 0;
  int32_t bitsPerPixel = 1;
  int32_t linesPerPitch = 1;
  int32_t growth = 0;
  int32_t mirrorPadding = 0;
  int16_t modeBlockCount = 0;
  uint8_t modeBlock[16] = {};
  int32_t slotPadding = 0;
  int32_t leftRemainder = 0;
  int32_t remapMode = 1;
  int32_t windowStep = 0;
  int32_t modeFlag = 0;
  int32_t windowForm = 0;
  int32_t topLimit = 0;
  int32_t blankAbove = 0;
  int16_t modeTableStyle = 0;
  int16_t colourOffsetRow = -1;
  int32_t colourOffsets[kWeaveMaxPlanes] = {};
  int32_t planeOrder[kWeaveMaxPlanes] = {};
  int16_t maskCode = -1;
  int32_t positionAlignment = 2;
  int32_t colourBitOffsets[kWeaveMaxPlanes] = {};
  int16_t offsetReferenceResolution = 0;
  int32_t baseBitOffset = 0;
  int32_t referenceParity = 0;
  int32_t topOffset = 0;
  int32_t secondTopOffset = 0;
  // Set-up values that the later steps read.
  int32_t weaveKey = 0;
  int32_t pitchDivisor = 0;
  int32_t bottomIndex = -1;
  int32_t largestOffset = 0;
};

enum NozzleState : int32_t { kRowIdle = 1, kRowCompletes = 2 };

struct LineSlot;

struct NozzleEntry {
  int32_t index = 0;
  int32_t line = 0;
  int32_t state = 0;
  uint16_t mask = 0xFFFF;
  LineSlot* slot = nullptr;
};

struct WeavePass {
  int32_t base = 0;
  int32_t rows = 0;
  int32_t firstByte = 0;
  int32_t trailingBytes = 0;
  int32_t rowBytes = 0;
  int32_t compress = 0;
  std::vector<NozzleEntry> entries;
  uint16_t mask = 0xFFFF;
};

enum SlotFlag : int32_t { kSlotFree = 1, kSlotInMemory = 2, kSlotOwnsBlock = 4 };

struct LineSlot {
  int32_t line = 0;
  int32_t reserved = -1;
  uint16_t printed = 0xFFFF;
  int32_t flags = kSlotFree;
  uint8_t* data = nullptr;  // in memory
  int64_t fileOffset = 0;   // spilled
  int32_t firstByte[kWeaveMaxPlanes] = {};
  int32_t trailingBytes[kWeaveMaxPlanes] = {};
  int32_t blank[kWeaveMaxPlanes] = {};
  int32_t consumed[kWeaveMaxPlanes] = {};
};

// The spill file: slots that do not fit in memory live at their slot offset in it.
struct SpillFile {
  platform::File file;
  std::string path;
};

struct SinkBlock {
  int16_t suppressFormFeed = 0;
  WeaveEnvironment* environment = nullptr;
  const std::vector<uint8_t>* loadedFile = nullptr;
  int32_t lineFeedBeforeFormFeed = 0;  // nothing sets it
};

struct WeaveCounters {
  int32_t pass = -1;
  int32_t phase = 0;
  int32_t passInPhase = -1;
  int32_t position = 0;
  int32_t lastStored = 0;
  int32_t error = 0;
  int32_t pageStartSent = 0;
  int32_t nextPass = 0;
  int32_t dataSent = 0;
  int32_t passFirstLine = 0;
  int32_t nextInk = 0;
};

struct SavedPhases {
  std::array<PhaseFeedTable, kPhaseCount> tables{};
  int32_t pageLines = 0;
  int32_t windowEnd = 0;
};

struct WeaveContext {
  WeaveControl control;
  CommandStyle style;
  uint16_t oddEvenMask = 0xAAAA;
  uint16_t oddEvenComplement = 0x5555;
  std::array<PhaseFeedTable, kPhaseCount> tables{};
  std::array<WeavePhase, kPhaseCount> phases{};
  WeaveCounters counters;
  WeaveModeRecord mode;
  WeavePass pass;
  std::vector<LineSlot> slots;
  int32_t slotsPerRing = 0;
  int32_t slotsInMemory = 0;
  int32_t slotBytes = 0;
  WeaveBlock slotMemory;
  std::unique_ptr<SpillFile> spill;
  WeaveBlock staging;
  int32_t ringCursors[kMaxRingCount] = {};
  SavedPhases saved;
  SinkBlock sink;
  WeaveBlock lineBuffer;
  WeaveBlock rleBuffer;
  WeaveBlock blankRow;
  int32_t bottomDistance = 0;
  // Plane copy tables for the mirrored store, by bits per pixel.
  std::array<uint8_t, 256> reverse{};
};

}  // namespace korvane::weave
