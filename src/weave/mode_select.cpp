// Choosing the weave mode: a row of the mode table for the media, resolutions and flags, its key
// and bottom index through the remap files, and the weave records that fill the six phases.
#include "weave/data_file.h"
#include "weave/internal.h"
#include "weave/phases.h"

namespace korvane::weave {
namespace {

// Planes and mode tables by kind; kinds without planes are refused.
struct KindConfig {
  int32_t planes;
  int32_t table0;
  int32_t table1;
};
constexpr KindConfig kKinds[9] = {
    {1, kFileModeTableGray, kFileModeTableStyle1Gray},
    {4, kFileModeTableFour, kFileModeTableStyle1},
    {3, kFileModeTableFour, kFileModeTableStyle1},
    {6, kFileModeTableSix, kFileModeTableStyle1},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {7, kFileModeTableSix, kFileModeTableStyle1},
    {8, kFileModeTableSix, kFileModeTableStyle1},
};

// Words of a mode row, first table style (files 1101 to 1103).
enum ModeRowWord : int32_t {
  kRowMedia = 0,
  kRowHorizontal = 1,
  kRowVertical = 2,
  kRowStyle = 3,
  kRowOddEven = 4,
  kRowKey = 5,
  kRowDotSize = 6,
  kRowBits = 7,
  kRowPitchDivisor = 8,
  kRowBottomIndex = 9,
  kRowModeBlock = 10,
  kRowEdges = 11,
  kRowBandMode = 12,
  kModeRowWords = 13,
};

// Words of a weave record (file 1).
enum WeaveRecordWord : int32_t {
  kRecGroup0 = 0,  // to 3: phase 2's groups 0 to 3
  kRecPhase1Feed = 4,
  kRecPhase1Masks = 5,
  kRecPhase2Feeds = 6,
  kRecPhase2Masks = 7,
  kRecPhase3Feed = 8,
  kRecPhase3Masks = 9,
  kRecPhase3Code = 10,
  kRecSubPasses = 11,
  kRecGroup4 = 12,
  kRecPassOverride = 13,
  kRecPhase2Code = 14,
  kRecPhase1Limit = 15,
  kRecEdges = 16,
  kRecBlankSkip = 17,
  kRecTopOffset = 18,
  kRecSecondTopOffset = 19,
  kRecShortWords = 16,
  kRecLongWords = 20,
};

// Words of a mode row, second table style (files 1104 and 1105), and of its extension (file 1106).
enum ModeRow1Word : int32_t {
  kRow1Media = 0,
  kRow1Horizontal = 1,
  kRow1Vertical = 2,
  kRow1Style = 3,
  kRow1OddEven = 4,
  kRow1Bits = 5,
  kRow1Extension = 7,
  kModeRow1Words = 10,
};
enum ExtensionWord : int32_t {
  kExtKey = 0,
  kExtEdgeKey = 1,
  kExtBottomIndex = 2,
  kExtModeFlagKey = 3,
  kExtPitchDivisor = 4,
  kExtBlockRow = 8,
  kExtDotSizeRow = 9,
  kExtBandMode = 10,
  kExtWords = 11,
};

// Words of one phase of a six-phase record (file 106).
enum PhaseRecordWord : int32_t {
  kPhGroup0 = 0,  // to 4
  kPhSubPasses = 5,
  kPhFeed = 6,
  kPhMasks = 7,
  kPhPassOverride = 8,
  kPhPassLimit = 9,
  kPhCode = 10,
  kPhTopOffset = 11,
  kPhWordsUsed = 12,
};

// Words of a bottom record (file 105).
enum BottomRecordWord : int32_t {
  kBotGroup0 = 0,  // to 3
  kBotFeeds = 4,
  kBotMasks = 5,
  kBotCode = 6,
  kBotPassOverride = 7,
  kBotWords = 8,
};

// The odd/even word of a first-style mode row: 0 or 1 is the flag itself; the band codes add 4
// (8 with the mode flag) to it; the wildcards match either.
constexpr int32_t kOddEvenAny = -1;
constexpr int32_t kOddEvenBand = 4;
constexpr int32_t kOddEvenBandModeFlag = 8;

// Keys and bottom indexes from 1000 up to 1999 are looked up in the remap files.
constexpr int32_t kRemapFirst = 1000;
constexpr int32_t kRemapEnd = 2000;

// Remap modes of a remap record: how the mask code picks an entry of its list.
constexpr int32_t kRemapKeep = -1;    // the code as it is
constexpr int32_t kRemapThirds = 3;   // the code taken modulo 3 (bit mask: its low two bits)
constexpr int32_t kRemapTwelve = 12;  // the code divided by 3 (bit mask: bits 2 and 3)
// The mask code without one from the page: 5 as a bit mask, else 1.
constexpr int32_t kMaskCodeDefaultBits = 5;
constexpr int32_t kMaskCodeDefault = 1;
// The remap mode that makes the mask code a bit mask (parameter 4 of file 1001).
constexpr int32_t kRemapModeBits = 1;

// Bottom indexes that drop the bottom phase: the page runs to the window's end, the second also
// with phase 3 feeding by group 0.
constexpr int32_t kBottomToWindowEnd = -1001;
constexpr int32_t kBottomToWindowEndGroupFeed = -1002;

// With edge handling these keys print with the weave record of key 100.
constexpr int32_t kEdgeKeyA = 8;
constexpr int32_t kEdgeKeyB = 76;
constexpr int32_t kEdgeKeyRecord = 100;

// Media type 1 prints two sub-passes in one horizontal pass for the keys below this one.
constexpr int32_t kMediaSinglePass = 1;
constexpr int32_t kFirstTwoPassKey = 108;

// What a mode row chooses.
struct ModeChoice {
  int32_t key = 0;
  int32_t bottomIndex = -1;
  int32_t pitchDivisor = 0;
};

bool MediaMatches(const WeaveContext& c, int32_t word) {
  return word == -1 || c.control.anyMedia || word == c.mode.mediaType;
}

int SelectRowStyle0(WeaveContext& c, int32_t table, ModeChoice& choice) {
  DataFile file(c.sink, table);
  if (!file.Loaded()) return 0;
  const int32_t rows = file.Word(0);
  constexpr int32_t kRow = kModeRowWords;
  if (rows < 0 || !file.Holds(1, static_cast<int64_t>(rows) * kRow)) return 0;
  WeaveModeRecord& m = c.mode;
  const int32_t band = m.modeFlag ? kOddEvenBandModeFlag : kOddEvenBand;
  const int32_t any = -band;
  for (int32_t r = 0; r < rows; ++r) {
    auto w = [&](int32_t k) {
      return static_cast<int32_t>(file.Word(1 + static_cast<int64_t>(r) * kRow + k));
    };
    if (!MediaMatches(c, w(kRowMedia))) continue;
    if (w(kRowHorizontal) != m.horizontalResolution || w(kRowVertical) != m.verticalResolution ||
        w(kRowStyle) != m.weaveStyle)
      continue;
    const int32_t oe = w(kRowOddEven);
    if (!(oe == kOddEvenAny || oe == any || oe == m.oddEven || oe == band + m.oddEven)) continue;
    if (w(kRowBits) > 0 && w(kRowBits) != m.bitsPerPixel) continue;
    const int32_t edge = w(kRowEdges);
    if (edge == 0 && c.control.edgeBits != 0) continue;
    if (edge != 0 && edge != -1 && c.control.edgeBits == 0) continue;
    choice.key = w(kRowKey);
    if (choice.key != 0) m.weaveStyle = 1;
    m.dotSize = static_cast<int16_t>(w(kRowDotSize));
    choice.pitchDivisor = choice.key != 0 ? w(kRowPitchDivisor) : w(kRowVertical);
    choice.bottomIndex = w(kRowBottomIndex);
    m.modeBlockCount = 1;
    m.modeBlock[0] = static_cast<uint8_t>(w(kRowModeBlock) & 0xFF);
    c.control.bandMode = static_cast<int16_t>(w(kRowBandMode));
    return 1;
  }
  return 0;
}

int SelectRowStyle1(WeaveContext& c, int32_t table, ModeChoice& choice) {
  WeaveModeRecord& m = c.mode;
  int32_t extensionRow = -1;
  {
    DataFile file(c.sink, table);
    if (!file.Loaded()) return 0;
    const int32_t rows = file.Word(0);
    constexpr int32_t kRow = kModeRow1Words;
    if (rows < 0 || !file.Holds(1, static_cast<int64_t>(rows) * kRow)) return 0;
    for (int32_t r = 0; r < rows && extensionRow < 0; ++r) {
      auto w = [&](int32_t k) {
        return static_cast<int32_t>(file.Word(1 + static_cast<int64_t>(r) * kRow + k));
      };
      if (!MediaMatches(c, w(kRow1Media))) continue;
      if (w(kRow1Horizontal) != m.horizontalResolution || w(kRow1Vertical) != m.verticalResolution ||
          w(kRow1Style) != m.weaveStyle)
        continue;
      if (w(kRow1OddEven) != kOddEvenAny && w(kRow1OddEven) != m.oddEven) continue;
      if (w(kRow1Bits) > 0 && w(kRow1Bits) != m.bitsPerPixel) continue;
      extensionRow = w(kRow1Extension);
      if (extensionRow < 0) return 0;
    }
    if (extensionRow < 0) return 0;
  }
  int32_t blockRow = -1;
  int32_t dotRow = -1;
  {
    DataFile file(c.sink, kFileModeExtension);
    if (!file.Loaded()) return 0;
    const int32_t length = file.Word(0);
    const int64_t at = 1 + static_cast<int64_t>(extensionRow) * length;
    if (length < kExtWords || !file.Holds(at, length)) return 0;
    auto w = [&](int32_t k) { return static_cast<int32_t>(file.Word(at + k)); };
    if (w(kExtKey) != 0) {
      m.weaveStyle = 1;
      choice.pitchDivisor = w(kExtPitchDivisor);
    } else {
      choice.pitchDivisor = m.verticalResolution;
    }
    choice.key = c.control.edgeBits != 0 ? w(kExtEdgeKey) : (m.modeFlag ? w(kExtModeFlagKey) : w(kExtKey));
    choice.bottomIndex = w(kExtBottomIndex);
    if (choice.key < 0) return 0;
    blockRow = w(kExtBlockRow);
    dotRow = w(kExtDotSizeRow);
    c.control.bandMode = static_cast<int16_t>(w(kExtBandMode));
  }
  DataFile blocks(c.sink, kFileModeBlocks);
  if (!blocks.Loaded() || blockRow < 0 || dotRow < 0) return 0;
  const int32_t length = blocks.Word(0);
  if (length < 2) return 0;
  const int64_t block = 1 + static_cast<int64_t>(blockRow) * length;
  const int64_t dot = 1 + static_cast<int64_t>(dotRow) * length;
  if (!blocks.Holds(block, length) || !blocks.Holds(dot, length)) return 0;
  const int32_t count = blocks.Word(block);
  // The record has room for 16 bytes; a longer block cannot be sent as the data meant it.
  if (count < 0 || count > 16 || count + 1 > length) return 0;
  m.modeBlockCount = static_cast<int16_t>(count);
  for (int32_t i = 0; i < count; ++i)
    m.modeBlock[i] = static_cast<uint8_t>(blocks.Word(block + 1 + i) & 0xFF);
  m.dotSize = static_cast<int16_t>(blocks.Word(dot + 1) & 0xFF);
  return 1;
}

// Replaces a key (or bottom index) through a remap file; 0 when no record matches.
int RemapThrough(WeaveContext& c, int32_t fileNumber, int32_t& value) {
  DataFile file(c.sink, fileNumber);
  if (!file.Loaded()) return 0;
  const int32_t records = file.Word(0);
  if (records < 0) return 0;
  int64_t at = 1;
  const WeaveModeRecord& m = c.mode;
  for (int32_t r = 0; r < records; ++r) {
    if (!file.Holds(at, 3)) return 0;
    const int32_t key = file.Word(at);
    const int32_t mode = file.Word(at + 1);
    const int32_t n = file.Word(at + 2);
    if (n < 0 || !file.Holds(at + 3, n)) return 0;
    if (key == value) {
      int32_t code = m.maskCode != -1
                         ? m.maskCode
                         : (m.remapMode == kRemapModeBits ? kMaskCodeDefaultBits : kMaskCodeDefault);
      if (m.remapMode == kRemapModeBits) {
        if (mode != kRemapTwelve && mode != kRemapThirds && mode != kRemapKeep) return 0;
        code &= mode;
        if (mode == kRemapTwelve) code >>= 2;
      } else if (mode == kRemapThirds) {
        code %= 3;
        if (code == 0) code = 3;
      } else if (mode == kRemapTwelve) {
        code = code / 3 + 1;
      } else if (mode != kRemapKeep) {
        return 0;
      }
      if (code < 1 || code > n) code = 1;
      if (n < 1) return 0;
      value = file.Word(at + 3 + code - 1);
      return 1;
    }
    at += 3 + n;
  }
  return 0;
}

void SetPhaseFeed(PhaseFeedTable& table, int32_t word) {
  if (word < 0) {
    table.feedCode = word;
  } else {
    table.feedCode = kFeedList;
    table.feeds.id = word;
  }
}

int LoadWeaveRecord(WeaveContext& c, int32_t key) {
  DataFile file(c.sink, kFileWeaveRecords);
  if (!file.Loaded()) return 0;
  const int32_t length = file.Word(0);
  // Words 16 to 19 come as a set: a row of 17 to 19 words is cut short.
  if (length < kRecShortWords || (length > kRecShortWords && length < kRecLongWords)) return 0;
  const int64_t at = 1 + static_cast<int64_t>(key) * length;
  if (!file.Holds(at, length)) return 0;
  auto w = [&](int32_t k) { return static_cast<int32_t>(file.Word(at + k)); };
  WeavePhase& p2 = c.phases[kPhaseMain];
  for (int g = 0; g < 4; ++g) p2.groups[g] = w(kRecGroup0 + g);
  p2.groups[4] = w(kRecGroup4) == -1 ? 0 : w(kRecGroup4);
  p2.givenSubPasses = w(kRecSubPasses);
  p2.horizontalOverride = w(kRecPassOverride);
  p2.key = key;
  PhaseFeedTable& t1 = c.tables[kPhaseStart];
  PhaseFeedTable& t2 = c.tables[kPhaseMain];
  PhaseFeedTable& t3 = c.tables[kPhaseEnd];
  SetPhaseFeed(t1, w(kRecPhase1Feed));
  t1.masks.id = w(kRecPhase1Masks);
  t1.phaseCode = kEndStartSearch;
  t1.passLimit = w(kRecPhase1Limit) == -1 ? kDefaultPassLimit : w(kRecPhase1Limit);
  if (w(kRecPhase2Feeds) == -1) {
    t2.feedCode = kFeedGroup0;
  } else {
    t2.feedCode = kFeedList;
    t2.feeds.id = w(kRecPhase2Feeds);
  }
  t2.masks.id = w(kRecPhase2Masks);
  t2.phaseCode = w(kRecPhase2Code);
  t2.passLimit = kDefaultPassLimit;
  SetPhaseFeed(t3, w(kRecPhase3Feed));
  t3.masks.id = w(kRecPhase3Masks);
  t3.phaseCode = w(kRecPhase3Code);
  t3.passLimit = kDefaultPassLimit;
  // The start and end phases print with the main phase's head.
  c.phases[kPhaseStart] = p2;
  c.phases[kPhaseEnd] = p2;
  if (length > kRecShortWords) {
    if (w(kRecEdges) != -1 && c.control.edgeBits != 0) c.control.edgeBits = w(kRecEdges);
    c.control.blankSkip = w(kRecBlankSkip) == -1 ? 0 : w(kRecBlankSkip);
    c.mode.topOffset = w(kRecTopOffset) == -1 ? 0 : w(kRecTopOffset);
    c.mode.secondTopOffset = w(kRecSecondTopOffset) == -1 ? 0 : w(kRecSecondTopOffset);
  }
  return 1;
}

int LoadBottomRecord(WeaveContext& c) {
  WeaveModeRecord& m = c.mode;
  PhaseFeedTable& t4 = c.tables[kPhaseBottom];
  WeavePhase& p4 = c.phases[kPhaseBottom];
  const int32_t index = m.bottomIndex;
  if (c.control.tallerWindow && index != -1) {
    if (index == kBottomToWindowEnd || index == kBottomToWindowEndGroupFeed) {
      m.pageLines = m.windowEnd;
      c.control.tallerWindow = 0;
      if (index == kBottomToWindowEndGroupFeed) c.tables[kPhaseEnd].feedCode = kFeedGroup0;
    } else if (index < 0) {
      // No row of the bottom records is left to read for these.
      return 0;
    } else {
      DataFile file(c.sink, kFileBottomRecords);
      if (!file.Loaded()) return 0;
      const int32_t length = file.Word(0);
      const int64_t at = 1 + static_cast<int64_t>(index) * length;
      if (length < kBotWords || !file.Holds(at, length)) return 0;
      for (int g = 0; g < 4; ++g) p4.groups[g] = file.Word(at + kBotGroup0 + g);
      p4.groups[4] = 0;
      t4.feeds.id = file.Word(at + kBotFeeds);
      t4.masks.id = file.Word(at + kBotMasks);
      t4.phaseCode = file.Word(at + kBotCode);
      p4.horizontalOverride = file.Word(at + kBotPassOverride);
      p4.givenSubPasses = -1;
      p4.key = index;
      t4.passLimit = kDefaultPassLimit;
      return 1;
    }
  }
  p4 = WeavePhase();
  p4.key = index;
  p4.horizontalOverride = 1;
  t4.feeds.id = -1;
  t4.masks.id = -1;
  t4.phaseCode = 0;
  t4.passLimit = 0;
  return 1;
}

int LoadWeaveRecordModeFlag(WeaveContext& c, int32_t key) {
  DataFile file(c.sink, kFileWeaveRecordsModeFlag);
  if (!file.Loaded()) return 0;
  int64_t at = 0;
  while (file.Holds(at, 3)) {
    const int32_t recordKey = file.Word(at);
    if (recordKey < 0) return 0;
    const int32_t count = file.Word(at + 1);
    const int32_t size = file.Word(at + 2);
    if (count < 0 || size < 0) return 0;
    const int64_t words = static_cast<int64_t>(count) * size;
    if (!file.Holds(at + 3, words)) return 0;
    if (recordKey == key) {
      if (count < kPhaseCount || size < kPhWordsUsed) return 0;
      for (int32_t p = 0; p < kPhaseCount; ++p) {
        const int64_t row = at + 3 + static_cast<int64_t>(p) * size;
        auto w = [&](int32_t k) { return static_cast<int32_t>(file.Word(row + k)); };
        WeavePhase& phase = c.phases[p];
        PhaseFeedTable& table = c.tables[p];
        for (int g = 0; g < 5; ++g) phase.groups[g] = w(kPhGroup0 + g);
        phase.givenSubPasses = w(kPhSubPasses);
        SetPhaseFeed(table, w(kPhFeed));
        table.masks.id = w(kPhMasks);
        phase.horizontalOverride = w(kPhPassOverride);
        table.passLimit = w(kPhPassLimit) == -1 ? kDefaultPassLimit
                                                : (w(kPhPassLimit) == -2 ? kNoPassLimit : w(kPhPassLimit));
        table.phaseCode = w(kPhCode);
        // The first phase's top offset is the mode's.
        if (p == kPhaseLeadIn) c.mode.topOffset = w(kPhTopOffset) == -1 ? 0 : w(kPhTopOffset);
        phase.key = key;
      }
      return 1;
    }
    at += 3 + words;
  }
  return 0;
}

bool PhaseInUse(const WeavePhase& p) {
  for (int g = 0; g < 5; ++g)
    if (p.groups[g] != 0) return true;
  return false;
}

// Sub-passes and horizontal passes of a loaded phase; refuses what would divide by zero or
// describe a head that cannot exist.
int FinishPhase(WeaveContext& c, WeavePhase& p) {
  p.pitch = c.mode.linesPerPitch;
  if (!PhaseInUse(p)) {
    p.subPasses = 1;
    p.horizontalPasses = 1;
    return 1;
  }
  for (int g = 0; g < 5; ++g)
    if (p.groups[g] < 0 || p.groups[g] > 1024) return 0;
  if (p.groups[0] <= 0) return 0;
  if (p.givenSubPasses != -1) {
    p.subPasses = p.givenSubPasses;
  } else {
    p.subPasses = p.groups[1] < p.groups[0] ? 1 : p.groups[1] / p.groups[0] + 1;
  }
  if (p.horizontalOverride != -1) {
    p.horizontalPasses = p.horizontalOverride;
  } else {
    p.horizontalPasses = p.subPasses;
    if (p.key < kFirstTwoPassKey && c.mode.mediaType == kMediaSinglePass && p.subPasses == 2)
      p.horizontalPasses = 1;
  }
  const int32_t s = p.subPasses;
  const int32_t n = p.horizontalPasses;
  // The thinning tables cover up to four horizontal passes; eight read them as four.
  if (s < 1 || s > 16 || n < 1 || (n > 4 && n != 8) || n > s) return 0;
  if (n > 1 && p.groups[1] == 0) return 0;
  return 1;
}

}  // namespace

int32_t WeaveKindPlanes(int32_t kind) {
  return kind < 0 || kind > 8 ? 0 : kKinds[kind].planes;
}

int WeaveSelectMode(WeaveContext& c) {
  WeaveModeRecord& m = c.mode;
  const KindConfig& kind = kKinds[m.kind];
  ModeChoice choice;
  if (m.modeTableStyle == 0) {
    if (!SelectRowStyle0(c, kind.table0, choice)) return 0;
  } else if (m.modeTableStyle == 1) {
    if (!SelectRowStyle1(c, kind.table1, choice)) return 0;
  } else {
    return 0;
  }
  // The nozzle rows sit 1/divisor inch apart. Only a divisor of the vertical resolution puts them
  // on whole raster lines; any other would have the weave place every row a fraction off.
  if (choice.pitchDivisor <= 0 || m.verticalResolution % choice.pitchDivisor != 0) return 0;
  m.linesPerPitch = m.verticalResolution / choice.pitchDivisor;
  if (m.linesPerPitch <= 0 || m.linesPerPitch > kMaxRingCount) return 0;
  // The raster commands tell the printer that pitch in one byte of 1/14400 inch (1/3600 in the
  // old style); a pitch that does not fit would reach it cut to its low byte.
  const int32_t pitchSteps = (c.style.newStyle ? 14400 : 3600) / (m.verticalResolution / m.linesPerPitch);
  if (pitchSteps > 0xFF) return 0;
  int32_t key = choice.key;
  int32_t bottom = choice.bottomIndex;
  if (key >= kRemapFirst && key < kRemapEnd) {
    if (!RemapThrough(c, kFileKeyRemap, key)) return 0;
    if (bottom >= kRemapFirst && !RemapThrough(c, kFileBottomRemap, bottom)) return 0;
  } else if (bottom >= kRemapFirst && key < kRemapEnd) {
    if (!RemapThrough(c, kFileBottomRemap, bottom)) return 0;
  }
  if (c.control.edgeBits != 0 && (key == kEdgeKeyA || key == kEdgeKeyB)) key = kEdgeKeyRecord;
  if (key < 0) return 0;
  m.weaveKey = key;
  m.bottomIndex = bottom;
  m.pitchDivisor = choice.pitchDivisor;
  c.control.blankSkip = 0;
  m.topOffset = 0;
  m.secondTopOffset = 0;
  for (auto& table : c.tables) {
    table = PhaseFeedTable();
  }
  for (int p = 0; p < kPhaseCount; ++p) c.tables[p].index = p;
  if (m.modeFlag) {
    if (!LoadWeaveRecordModeFlag(c, key)) return 0;
  } else {
    if (!LoadWeaveRecord(c, key)) return 0;
    if (!LoadBottomRecord(c)) return 0;
  }
  for (WeavePhase& p : c.phases) {
    if (!FinishPhase(c, p)) return 0;
  }
  // Key 0, or a start phase that does not feed, prints without colour offsets and margins.
  if (key == 0 || c.tables[kPhaseStart].feedCode == kFeedNone) {
    m.colourOffsetRow = -1;
    m.topMargin = 0;
    m.bottomMargin = 0;
  }
  return 1;
}

}  // namespace korvane::weave
