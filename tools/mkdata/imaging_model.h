// The ink model of the default imaging data (data/imaging/inks.txt) and what follows from it: the
// dot sizes of each ink level, the cover that an ink amount gives, and the ink amounts that print
// a colour.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data_writer.h"

namespace korvane::mkdata::imgdata {

// Table channels, in the order of every colour table: C, LC, M, LM, Y, K, LK, LLK.
inline constexpr int kInkCount = 8;
inline constexpr int kCyan = 0, kLightCyan = 1, kMagenta = 2, kLightMagenta = 3, kYellow = 4, kBlack = 5,
                     kLightBlack = 6, kLightLightBlack = 7;

inline constexpr int kDotPoints = 512;  // points of a dot-size block
inline constexpr int kFullPoint = 510;  // ink 255 reads point 510
inline constexpr int kFullDot = 4080;   // 255 with four fraction bits

using Rgb = std::array<double, 3>;  // light let through, 0 to 1 per channel

struct Ink {
  std::string name;
  int code = 0;
  Rgb pass{};  // what a full cover lets through
};

// Straight lines between breakpoints (x, y); flat outside them. With `round` above zero every inner
// corner becomes a parabola from `round` before the breakpoint to `round` after it, so the slope
// turns gradually; the ends, and lines further than `round` from a corner, stay where they were.
struct Ramp {
  std::vector<std::pair<double, double>> points;
  double round = 0;
  double At(double x) const;
};

struct Handover {
  double start = 0, peak = 0, end = 0;
};

struct BlackHandover {
  double first = 0, second = 0, llkPeak = 0, llkEnd = 0, lkPeak = 0, lkEnd = 0;
};

struct InkModel {
  std::array<Ink, kInkCount> inks;
  Rgb matteBlack{};
  std::array<double, 3> dotCover{};  // small, medium, large, as a share of a large dot
  Ramp small, medium, large;
  Handover cyan, magenta;
  BlackHandover black;
  double handoverRound = 0;  // demand over which each hand-over corner is rounded, either side
  double grayComponent = 0;
  int blackPoint = 0;
  int inkLimit = 0;
};

std::optional<InkModel> ReadInkModel(const DataContext& context);

// The amounts {small, medium, large} on the 4080 scale of each of the 512 points of the 2-bit
// modes; the 1-bit form holds the same cover in the large column alone.
using DotSizes = std::array<std::array<int32_t, 3>, kDotPoints>;
DotSizes TwoBitDotSizes(const InkModel& model);
DotSizes OneBitDotSizes(const InkModel& model);

// Ink amounts of the eight channels for one colour.
using InkAmounts = std::array<uint8_t, kInkCount>;

// Everything the tables need that follows from the model, for one black ink.
class InkSolver {
 public:
  // False when the model's ramps do not give a cover that grows with the ink amount.
  bool Build(const InkModel& model, bool matte);
  // The inks that print the colour let through as `target` (white 1, 1, 1 prints none).
  InkAmounts Solve(Rgb target) const;
  // The black alone for a gray level (0 black, 1 paper) on a gray page.
  uint8_t GrayBlack(double level) const;
  // A colour page's target for an input colour: input black becomes the model's black point.
  Rgb Target(Rgb input) const;

 private:
  static constexpr int kSteps = 1024;  // demand steps of the family tables
  // Light let through per channel at each demand step of one ink family.
  using FamilyTable = std::array<std::array<double, kSteps + 1>, 3>;

  std::array<double, 3> FamilyCovers(int family, double demand) const;
  double Demand(const FamilyTable& table, int channel, double pass) const;
  static double DemandFor(const std::array<double, kSteps + 1>& rising, double value);
  InkAmounts SolveLeaning(Rgb target, double lean) const;
  static int Total(const InkAmounts& inks);
  uint8_t AmountForCover(double cover) const;

  InkModel model_;
  std::array<Rgb, kInkCount> pass_{};
  std::array<double, 256> coverOfAmount_{};
  // The covers of each family's inks, darkest first, over the family's demand from 0 to 1.
  std::array<std::array<Ramp, 3>, 4> members_{};
  std::array<FamilyTable, 4> families_{};               // cyan, magenta, yellow, the blacks
  std::array<double, kSteps + 1> blackDensity_{};       // mean density of the blacks by demand
  std::array<double, kSteps + 1> blackAloneDensity_{};  // and of black ink alone by its cover
};

}  // namespace korvane::mkdata::imgdata
