// The weave engine: halftoned raster lines in, print-head passes out as raster commands.
//
// The engine stores each line until the last pass that prints it, schedules the passes of the
// head from the printer's weave data files, thins every nozzle row to its sub-pass, compresses it
// and writes the printer's raster commands. It knows nothing of the frame: whoever opens it hands
// it a WeaveEnvironment, through which the command bytes leave and the weave data files come in.
//
// Every entry point answers 1 for success or 0 for failure; the reason stays in the context
// (WeaveGetError).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korvane::weave {

inline constexpr int kWeaveMaxPlanes = 12;

// Reasons kept in the context when an entry point answers 0.
enum WeaveErrorCode : int32_t {
  kWeaveOk = 0,
  kWeaveNoSlot = 1,        // no free slot and printing not allowed
  kWeaveNotStored = 3,     // the lines of the pass are not all stored yet
  kWeaveNoMemory = 4,      // memory or spill file could not be had
  kWeaveRefused = 7,       // a command was refused or a value is out of range
  kWeaveBadThinning = 8,   // thinning failed or a feed code is unknown
  kWeavePageEnd = 9,       // no pass left: the normal end of a flush
  kWeavePlanFailed = 10,   // pass planning failed
  kWeaveSpillFailed = 11,  // spill file write or read failed
  kWeaveLineTooLong = 12,  // a line does not fit its slot
};

// Open flags.
enum WeaveOpenFlag : uint32_t {
  kWeaveOddEven = 1u << 0,
  kWeaveEdgeAndFormFeed = 1u << 3,  // edge bits 3, form feed at flush, no reset
  kWeaveMirror = 1u << 2,
  kWeaveStyle1 = 1u << 4,
  kWeaveStyle2 = 1u << 5,
  kWeaveThreshold253 = 1u << 6,
  kWeaveTwoBits = 1u << 7,
  kWeaveEdgeOnly = 1u << 8,   // edge bits 3, no form feed, no reset
  kWeaveResetOnly = 1u << 9,  // no edges, no form feed, reset
  kWeaveModeFlag = 1u << 10,
  kWeaveInputDisabled = 1u << 11,
  kWeaveAnyMedia = 1u << 12,
  kWeaveEdgeAndReset = 1u << 13,  // edge bits 3, no form feed, reset
};

// Ids of the commands the engine builds (the sink sees them too).
enum WeaveCommand : int32_t {
  kCmdColourShort = 0,
  kCmdColourLong = 1,
  kCmdNone = 2,
  kCmdRasterData = 3,
  kCmdRasterHeaderOld = 4,
  kCmdModeShort = 5,
  kCmdVerticalAbsolute16 = 6,
  kCmdFeed16 = 7,
  kCmdHorizontalAbsolute16 = 8,
  kCmdHorizontalRelative = 9,
  kCmdHorizontalRelative1440 = 10,
  kCmdFormFeed = 11,
  kCmdCarriageReturn = 12,
  kCmdPassMark = 13,
  kCmdTwoBytes = 14,
  kCmdDotShift = 15,
  kCmdResolution = 16,
  kCmdRasterHeaderNew = 17,
  kCmdVerticalAbsolute32 = 18,
  kCmdFeed32 = 19,
  kCmdHorizontalAbsolute32 = 20,
  kCmdBandMode = 21,
  kCmdDirection = 22,
  kCmdModeBlock = 23,
};

// One hand-off of raster lines: the planes of lineCount consecutive lines, each plane's further
// lines following at multiples of bytesPerLine.
struct RasterLineDesc {
  int32_t start = 0;         // horizontal start of the data in the stored line, in bytes
  int32_t bytesPerLine = 0;  // bytes of each plane's data for one line
  int32_t firstLine = 0;     // 0 at the top of the page
  int32_t lineCount = 0;
  const uint8_t* planes[kWeaveMaxPlanes] = {};
};

// The older six-plane form of the same hand-off.
struct SixPlaneLines {
  const uint8_t* planes[6] = {};
  int32_t start = 0;
  int32_t bytesPerLine = 0;
  int32_t firstLine = 0;
  int32_t lineCount = 0;
};

// layout 1: record is a RasterLineDesc; layout 0: a SixPlaneLines; others are refused.
struct LineSource {
  int32_t layout = 1;
  const void* record = nullptr;
};

// The window the engine plans in. colourOffsets, when given, holds two hexadecimal digits per
// plane from its fourth character on: each plane's sideways dot offset.
struct WeavePageWindow {
  int32_t lines = 0;
  int16_t maskCode = -1;
  const char* colourOffsets = nullptr;
};

// form 0: window without string; form 1: with the string pointer.
struct WeavePageDescriptor {
  int32_t form = 1;
  const WeavePageWindow* window = nullptr;
};

// What the engine needs of whoever opens it.
class WeaveEnvironment {
 public:
  virtual ~WeaveEnvironment() = default;
  // The command bytes, in order; the engine does not look at the outcome.
  virtual void Write(std::span<const uint8_t> bytes) = 0;
  // Weave data file "PREC\0000.BIN" of that number, whole; nothing when it is missing.
  virtual std::optional<std::vector<uint8_t>> ReadDataFile(int number) = 0;
  // Physical memory of the machine in bytes, as the store sizes itself by it.
  virtual uint64_t TotalMemory() = 0;
  // Where the spill file goes.
  virtual std::string TempFolder() = 0;
};

struct WeaveSinkInit {
  int16_t suppressFormFeed = 0;
  WeaveEnvironment* environment = nullptr;
};

struct WeaveContext;

struct WeaveOpenArgs {
  int32_t kind = 0;  // 0 gray, 8 eight inks; see the kind table
  int32_t horizontalResolution = 0;
  int32_t verticalResolution = 0;
  int32_t mediaType = 0;
  uint32_t flags = 0;
  int32_t leftOffset = 0;
  int32_t bytesPerLine = 0;
  int32_t pageLines = 0;
  WeaveSinkInit sink;
  const WeavePageDescriptor* page = nullptr;
};

int WeaveOpen(WeaveContext** out, const WeaveOpenArgs& args);
int WeaveClose(WeaveContext* context);
int WeaveWriteLines(WeaveContext* context, const LineSource* source, bool flush, bool printingAllowed,
                    bool blank);
enum WeaveOption : int32_t {
  kWeaveOptionFlag = 0,            // kept; nothing reads it
  kWeaveOptionLeftOffset = 1,      // a new left offset, in dots
  kWeaveOptionBlankAbove = 2,      // lines above it are stored blank
  kWeaveOptionFirstPassWidth = 3,  // the first pass prints this many pixels of plane 0 whatever they hold
};
int WeaveSetOption(WeaveContext* context, int32_t option, int32_t value);
int WeaveFlush(WeaveContext* context, bool printingAllowed);
int32_t WeaveGetError(const WeaveContext* context);

// What a test or a stage may want to see of an open engine.
struct WeaveInfo {
  int32_t planes = 0;
  int32_t bitsPerPixel = 0;
  int32_t bytesPerLine = 0;  // of a stored line, after the set-up's growth
  int32_t linesPerPitch = 0;
  int32_t slotCount = 0;
  int32_t slotsInMemory = 0;
  bool spilling = false;
  std::string spillPath;
  int32_t endPhaseFeedCode = 0;  // the feed code phase 3 prints the page's end with
};
WeaveInfo WeaveDescribe(const WeaveContext* context);

}  // namespace korvane::weave
