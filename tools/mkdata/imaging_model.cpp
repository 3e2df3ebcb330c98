/*
 * Turns the ink description in imaging/inks.txt into dot-size curves and into the ink amounts that
 * print a given colour. ReadInkModel parses and checks the text, the dot-size functions sample the
 * ramps it holds, and InkSolver::Build tabulates how much light each ink family passes at each
 * demand. Solve then runs those tables backwards, from a wanted colour to amounts. Light is
 * carried per channel as a share from 0 to 1, and inks printed over each other multiply their
 * shares. Build has to succeed before Solve or GrayBlack, because both read the tables it fills.
 */
#include "imaging_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "frame_sources.h"
#include "platform/file.h"

namespace korvane::mkdata::imgdata {
namespace {

// The result is false in every case, so a caller can report and fail in one statement, by
// returning it or storing it in its success flag.
bool ModelFault(const std::string& why) {
  std::fprintf(stderr, "korvane-mkdata: data/imaging/inks.txt: %s\n", why.c_str());
  return false;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::optional<double> Real(const std::string& word) {
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  // The whole word has to be consumed, so "12x" is refused, as are infinities and NaN, which would
  // slip into the ramps and spoil every later comparison.
  if (word.empty() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

// "key value key value ..." after the first `skip` words.
std::optional<std::map<std::string, double>> Pairs(const std::vector<std::string>& w, size_t skip) {
  std::map<std::string, double> out;
  if ((w.size() - skip) % 2 != 0) return std::nullopt;
  for (size_t i = skip; i + 1 < w.size(); i += 2) {
    const auto v = Real(w[i + 1]);
    if (!v) return std::nullopt;
    // A repeated key overwrites its earlier value and does not add an entry, which is how the
    // count of six for handover-black catches duplicates.
    out[w[i]] = *v;
  }
  return out;
}

std::optional<Rgb> Colour(const std::vector<std::string>& w, size_t at) {
  // The colour has to end the line: a fourth number is refused just like a missing one. Components
  // run from 0 to 255 and are stored as the share of light passed, so 255 becomes 1, an ink that
  // absorbs nothing.
  if (w.size() != at + 3) return std::nullopt;
  Rgb c{};
  for (size_t i = 0; i < 3; ++i) {
    const auto v = Real(w[at + i]);
    if (!v || *v < 0 || *v > 255) return std::nullopt;
    c[i] = *v / 255.0;
  }
  return c;
}

// The inks of each family, darkest first: cyan, magenta, yellow, the blacks.
constexpr int kMembers[4][3] = {{kCyan, kLightCyan, -1},
                                {kMagenta, kLightMagenta, -1},
                                {kYellow, -1, -1},
                                {kBlack, kLightBlack, kLightLightBlack}};

double Clamp01(double v) {
  return std::min(1.0, std::max(0.0, v));
}

}  // namespace

// Beyond its first and last points the ramp holds the end values. One without points is 0
// everywhere, which lets families with fewer than three inks fill their spare places with an empty
// Ramp.
double Ramp::At(double x) const {
  if (points.empty()) return 0;
  if (x <= points.front().first) return points.front().second;
  if (x >= points.back().first) return points.back().second;
  if (round > 0) {
    // The line is its first segment plus, at every inner corner, the change of slope times a
    // hinge; a rounded hinge turns along a parabola instead of at the corner.
    auto slope = [this](size_t i) {
      const auto [x0, y0] = points[i];
      const auto [x1, y1] = points[i + 1];
      return (y1 - y0) / (x1 - x0);
    };
    double y = points[0].second + slope(0) * (x - points[0].first);
    for (size_t i = 1; i + 1 < points.size(); ++i) {
      const double u = x - points[i].first;
      // The parabola meets both straight parts without a jump. With round 0.1 and points (0,0),
      // (0.5,0), (1,1), the hinge at x = 0.5 is 0.01 / 0.4 = 0.025 and the slope change is 2, so y
      // is 0.05 there; at x = 0.6 both formulas give a hinge of 0.1.
      const double hinge = u <= -round ? 0 : u >= round ? u : (u + round) * (u + round) / (4 * round);
      y += (slope(i) - slope(i - 1)) * hinge;
    }
    return y;
  }
  for (size_t i = 1; i < points.size(); ++i) {
    const auto [x0, y0] = points[i - 1];
    const auto [x1, y1] = points[i];
    // Points may share an x to make a step. An inner x exactly on the step takes the first point's
    // value, since the segment ending there is found first.
    if (x <= x1) return x1 == x0 ? y1 : y0 + (y1 - y0) * (x - x0) / (x1 - x0);
  }
  return points.back().second;
}

std::optional<InkModel> ReadInkModel(const DataContext& context) {
  const auto text = ReadText(platform::JoinPath(context.source, "imaging/inks.txt"));
  if (!text) {
    ModelFault("missing");
    return std::nullopt;
  }
  InkModel model;
  int inks = 0;
  bool ok = true;
  // Only ever clears the flag, so one bad line fails the whole file; the loop stops after the line
  // that caused it.
  auto need = [&ok](bool good, const std::string& line) {
    if (!good) ok = ModelFault("cannot read \"" + line + "\"");
  };
  for (const std::string& line : Lines(*text)) {
    const std::vector<std::string> w = Words(line);
    const std::string& key = w[0];
    if (key == "ink") {
      const auto code = w.size() > 2 ? Number(w[2]) : std::nullopt;
      const auto colour = Colour(w, 3);
      need(code && colour && inks < kInkCount, line);
      if (!ok) break;
      // The position in the file becomes the ink's index, which the family table and the solver
      // rely on; the code check after the loop enforces that order.
      model.inks[static_cast<size_t>(inks++)] = {w[1], *code, *colour};
    } else if (key == "matte-black") {
      const auto colour = Colour(w, 1);
      need(colour.has_value(), line);
      if (colour) model.matteBlack = *colour;
    } else if (key == "dot-cover" && w.size() == 4) {
      for (size_t i = 0; i < 3; ++i) {
        const auto v = Real(w[i + 1]);
        need(v && *v > 0 && *v <= 1, line);
        if (v) model.dotCover[i] = *v;
      }
    } else if (key == "dots" && w.size() >= 4 && w.size() % 2 == 0) {
      Ramp* ramp = w[1] == "small"    ? &model.small
                   : w[1] == "medium" ? &model.medium
                   : w[1] == "large"  ? &model.large
                                      : nullptr;
      need(ramp != nullptr, line);
      for (size_t i = 2; ramp != nullptr && i + 1 < w.size(); i += 2) {
        const auto x = Real(w[i]);
        const auto y = Real(w[i + 1]);
        // The x values may repeat but not fall, because the ramp lookup takes the first segment
        // whose end reaches x.
        need(x && y && *y >= 0 && *y <= 1 && (ramp->points.empty() || *x >= ramp->points.back().first), line);
        if (x && y) ramp->points.emplace_back(*x, *y);
      }
    } else if (key == "handover" && w.size() == 9) {
      const auto p = Pairs(w, 3);
      need(p && p->count("start") && p->count("peak") && p->count("end"), line);
      // Leaving here keeps the lookups below from touching an empty result or an absent key.
      if (!ok) break;
      Handover h{p->at("start"), p->at("peak"), p->at("end")};
      // A start strictly between 0 and 1 gives both segments of the dark ink's ramp some width, so
      // no slope divides by zero.
      need(h.start > 0 && h.start < 1, line);
      (w[1] == "C" ? model.cyan : model.magenta) = h;
    } else if (key == "handover-black") {
      const auto p = Pairs(w, 1);
      need(p && p->size() == 6, line);
      if (!ok) break;
      model.black = {p->count("first") ? p->at("first") : 0,       p->count("second") ? p->at("second") : 0,
                     p->count("llk-peak") ? p->at("llk-peak") : 0, p->count("llk-end") ? p->at("llk-end") : 0,
                     p->count("lk-peak") ? p->at("lk-peak") : 0,   p->count("lk-end") ? p->at("lk-end") : 0};
      // The strict order 0 < first < second < 1 keeps the corners of the black ramps apart, again
      // so that each segment has a width to divide by.
      need(model.black.first > 0 && model.black.second > model.black.first && model.black.second < 1, line);
    } else if (key == "handover-round" && w.size() == 2) {
      const auto v = Real(w[1]);
      need(v && *v >= 0 && *v < 0.5, line);
      if (v) model.handoverRound = *v;
    } else if (key == "gray-component" && w.size() == 2) {
      const auto v = Real(w[1]);
      need(v && *v >= 0 && *v < 1, line);
      if (v) model.grayComponent = *v;
    } else if (key == "black-point" && w.size() == 2) {
      const auto v = Number(w[1]);
      need(v && *v >= 0 && *v < 128, line);
      if (v) model.blackPoint = *v;
    } else if (key == "ink-limit" && w.size() == 2) {
      const auto v = Number(w[1]);
      // The lower bound is one ink in full and the upper is all eight in full, 2040, which no
      // colour can exceed. Solve depends on the lower bound: black ink alone always fits.
      need(v && *v >= 255 && *v <= 8 * 255, line);
      if (v) model.inkLimit = *v;
    } else {
      need(false, line);
    }
    if (!ok) break;
  }
  static constexpr int kCodes[kInkCount] = {1, 4, 2, 5, 3, 0, 7, 11};
  for (int i = 0; ok && i < kInkCount; ++i) {
    // The count is tested along with the codes, so a file with too few inks already fails on the
    // first pass.
    if (inks != kInkCount || model.inks[static_cast<size_t>(i)].code != kCodes[i]) {
      ok = ModelFault("the inks must be C, LC, M, LM, Y, K, LK, LLK with codes 1, 4, 2, 5, 3, 0, 7, 11");
    }
  }
  if (ok && (model.small.points.empty() || model.medium.points.empty() || model.large.points.empty() ||
             model.inkLimit == 0)) {
    ok = ModelFault("the dot sizes and the ink limit are required");
  }
  // This waits until the whole file is read, so the rounding line may stand before or after the
  // hand-overs. A start of 0.5 rounded by 0.1 bends from 0.4 to 0.6; a bend reaching 0 or 1 would
  // make the ramp jump where its end values take over.
  const double r = model.handoverRound;
  if (ok && (model.cyan.start - r <= 0 || model.cyan.start + r >= 1 || model.magenta.start - r <= 0 ||
             model.magenta.start + r >= 1 || model.black.first - r <= 0 || model.black.second + r >= 1)) {
    ok = ModelFault("a hand-over is rounded past the end of its demand");
  }
  if (!ok) return std::nullopt;
  return model;
}

DotSizes TwoBitDotSizes(const InkModel& model) {
  DotSizes out{};
  for (int p = 0; p < kDotPoints; ++p) {
    auto& level = out[static_cast<size_t>(p)];
    // From this point on, large dots alone fill every cell, whatever the ramps say; below it the
    // large size is capped one short of full.
    if (p >= kFullPoint) {
      level = {0, 0, kFullDot};
      continue;
    }
    const double x = p / double(kFullPoint);
    int32_t s = static_cast<int32_t>(std::lround(model.small.At(x) * kFullDot));
    int32_t m = static_cast<int32_t>(std::lround(model.medium.At(x) * kFullDot));
    const int32_t l =
        std::min<int32_t>(kFullDot - 1, static_cast<int32_t>(std::lround(model.large.At(x) * kFullDot)));
    // Every cell holds at most one dot: the smaller sizes give way, so the sum stays below full
    // unless large dots alone fill every cell.
    int32_t over = s + m + l - (kFullDot - 1);
    if (over > 0) {
      const int32_t cut = std::min(s, over);
      s -= cut;
      over -= cut;
      m -= std::min(m, over);
    }
    level = {s, m, l};
  }
  return out;
}

namespace {

// The share of the area inked when each size fills its share of the cells. With dot covers 0.25,
// 0.5 and 1, a level of 2040, 0, 1020 out of 4080 gives 0.125 + 0.25 = 0.375.
double CoverOfLevel(const InkModel& model, const std::array<int32_t, 3>& level) {
  return (model.dotCover[0] * level[0] + model.dotCover[1] * level[1] + model.dotCover[2] * level[2]) /
         kFullDot;
}

}  // namespace

// Puts the ink cover of the two-bit curve into the large size alone, so both modes print the same
// cover for an amount and can share one colour table.
DotSizes OneBitDotSizes(const InkModel& model) {
  const DotSizes two = TwoBitDotSizes(model);
  DotSizes out{};
  for (int p = 0; p < kDotPoints; ++p) {
    const auto i = static_cast<size_t>(p);
    const int32_t full = p >= kFullPoint ? kFullDot : kFullDot - 1;
    out[i] = {0, 0,
              std::min(full, static_cast<int32_t>(std::lround(CoverOfLevel(model, two[i]) * kFullDot)))};
  }
  return out;
}

bool InkSolver::Build(const InkModel& model, bool matte) {
  model_ = model;
  for (int i = 0; i < kInkCount; ++i) pass_[static_cast<size_t>(i)] = model.inks[static_cast<size_t>(i)].pass;
  // Matte black differs from photo black only in the light it passes; the dot sizes and hand-overs
  // stay the same.
  if (matte) pass_[kBlack] = model.matteBlack;

  const DotSizes dots = TwoBitDotSizes(model);
  for (size_t q = 0; q < 256; ++q) {
    // An amount q from 0 to 255 is read at curve point 2q. The covers must strictly rise, because
    // AmountForCover searches this table by bisection.
    coverOfAmount_[q] = CoverOfLevel(model, dots[2 * q]);
    if (q > 0 && coverOfAmount_[q] <= coverOfAmount_[q - 1]) {
      return ModelFault("the dot sizes give less cover at ink " + std::to_string(q) + " than below it");
    }
  }
  // Each ink of a family follows a ramp over the family's demand: a light ink alone up to the point
  // where its dark ink begins, then the two together, every corner rounded.
  auto ramp = [&model](std::vector<std::pair<double, double>> points) {
    return Ramp{std::move(points), model.handoverRound};
  };
  for (int f = 0; f < 2; ++f) {
    const Handover& h = f == 0 ? model.cyan : model.magenta;
    // The ramps follow the dark-first order of the family table. Before rounding, a start of 0.4
    // with a peak of 0.8 gives a demand of 0.2 a light cover of 0.4 and no dark ink.
    members_[static_cast<size_t>(f)] = {ramp({{0, 0}, {h.start, 0}, {1, 1}}),
                                        ramp({{0, 0}, {h.start, h.peak}, {1, h.end}}), Ramp{}};
  }
  members_[2] = {ramp({{0, 0}, {1, 1}}), Ramp{}, Ramp{}};
  const BlackHandover& b = model.black;
  // Three blacks take turns: the lightest alone up to the first corner, joined by the middle one
  // up to the second, then black itself joins while the lightest fades to nothing at full demand.
  members_[3] = {ramp({{0, 0}, {b.second, 0}, {1, 1}}),
                 ramp({{0, 0}, {b.first, 0}, {b.second, b.lkPeak}, {1, b.lkEnd}}),
                 ramp({{0, 0}, {b.first, b.llkPeak}, {b.second, b.llkEnd}, {1, 0}})};

  for (int f = 0; f < 4; ++f) {
    FamilyTable& table = families_[static_cast<size_t>(f)];
    for (int i = 0; i <= kSteps; ++i) {
      const std::array<double, 3> covers = FamilyCovers(f, i / double(kSteps));
      for (int c = 0; c < 3; ++c) {
        // Each ink dims the channel by its cover times what it absorbs: a cover of 0.5 with an ink
        // passing 0.2 leaves 1 - 0.5 * 0.8 = 0.6.
        double pass = 1;
        for (int k = 0; k < 3; ++k) {
          const int ink = kMembers[f][k];
          if (ink >= 0)
            pass *= 1 - covers[static_cast<size_t>(k)] *
                            (1 - pass_[static_cast<size_t>(ink)][static_cast<size_t>(c)]);
        }
        table[static_cast<size_t>(c)][static_cast<size_t>(i)] = pass;
      }
      if (f == 3) {
        // Density is the mean over the channels of the negative natural logarithm of the light
        // passed; the floor of 1e-6 keeps it finite for an ink that passes nothing.
        double density = 0;
        for (int c = 0; c < 3; ++c)
          density -= std::log(std::max(1e-6, table[static_cast<size_t>(c)][static_cast<size_t>(i)])) / 3;
        blackDensity_[static_cast<size_t>(i)] = density;
        // The same measure for black ink without its light inks, at a cover equal to the demand.
        // SolveLeaning uses it to swap the light blacks for black ink of equal density.
        double alone = 0;
        for (size_t c = 0; c < 3; ++c)
          alone -= std::log(std::max(1e-6, 1 - i / double(kSteps) * (1 - pass_[kBlack][c]))) / 3;
        blackAloneDensity_[static_cast<size_t>(i)] = alone;
      }
      // A colour must darken its own channel as its demand grows, or no demand can be solved for.
      const size_t own = static_cast<size_t>(f < 3 ? f : 0);
      // Strict change from step to step also keeps the interpolation in Demand and, for the
      // blacks, in DemandFor from dividing by zero.
      if (i > 0 &&
          (f < 3 ? table[own][static_cast<size_t>(i)] >= table[own][static_cast<size_t>(i - 1)]
                 : blackDensity_[static_cast<size_t>(i)] <= blackDensity_[static_cast<size_t>(i - 1)])) {
        return ModelFault("a hand-over lightens its colour between demands " + std::to_string(i - 1) +
                          " and " + std::to_string(i));
      }
    }
  }
  return true;
}

// Covers of the family's inks (dark first) at a demand from 0 to 1.
std::array<double, 3> InkSolver::FamilyCovers(int family, double d) const {
  const auto& ramps = members_[static_cast<size_t>(family)];
  return {ramps[0].At(d), ramps[1].At(d), ramps[2].At(d)};
}

// The demand at which the family lets `pass` through on its own channel.
double InkSolver::Demand(const FamilyTable& table, int channel, double pass) const {
  const auto& t = table[static_cast<size_t>(channel)];
  // Light that the family cannot match is clipped: 1 or more needs no ink, and less than the
  // table's last entry gets full demand. The search then starts from a valid bracket, as every
  // table begins at 1, where all ramps have zero cover.
  if (pass >= 1) return 0;
  if (pass <= t[kSteps]) return 1;
  int lo = 0;
  int hi = kSteps;  // t[lo] > pass >= t[hi]
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    (t[static_cast<size_t>(mid)] > pass ? lo : hi) = mid;
  }
  const double a = t[static_cast<size_t>(lo)];
  const double b = t[static_cast<size_t>(hi)];
  // Between two steps the demand is interpolated: with a = 0.80 at step 10, b = 0.76 at step 11
  // and pass = 0.79, it is 10.25 steps.
  return (lo + (a - pass) / (a - b)) / kSteps;
}

uint8_t InkSolver::AmountForCover(double cover) const {
  if (cover <= 0) return 0;
  if (cover >= 1) return 255;
  const auto above = std::upper_bound(coverOfAmount_.begin(), coverOfAmount_.end(), cover);
  const auto q = static_cast<size_t>(above - coverOfAmount_.begin());  // cover[q - 1] <= cover < cover[q]
  // The nearer of the two neighbouring amounts wins, and a tie goes to the larger.
  return static_cast<uint8_t>(cover - coverOfAmount_[q - 1] < coverOfAmount_[q] - cover ? q - 1 : q);
}

Rgb InkSolver::Target(Rgb input) const {
  const double black = model_.blackPoint / 255.0;
  // Squeezes the input range into black point to paper, so dark tones stay distinct instead of
  // clipping. With a black point of 51, or 0.2, an input of 0 becomes 0.2, 0.5 becomes 0.6 and 1
  // stays 1.
  for (double& c : input) c = black + (1 - black) * Clamp01(c);
  return input;
}

int InkSolver::Total(const InkAmounts& inks) {
  int total = 0;
  for (const uint8_t amount : inks) total += amount;
  return total;
}

InkAmounts InkSolver::Solve(Rgb target) const {
  for (double& c : target) c = Clamp01(c);
  if (target[0] >= 1 && target[1] >= 1 && target[2] >= 1) return InkAmounts{};
  InkAmounts out = SolveLeaning(target, 0);
  if (Total(out) <= model_.inkLimit) return out;
  // Above the ink limit the blacks lean on black ink, which prints the density of the light blacks
  // with a fraction of their ink, and the colour inks balance again. The least lean that keeps the
  // limit, found by halving, moves smoothly with the colour, so the tone keeps climbing where the
  // limit begins.
  InkAmounts leaning = SolveLeaning(target, 1);
  if (Total(leaning) <= model_.inkLimit) {
    // Throughout the halving, low breaks the limit and high keeps it, and `leaning` holds the last
    // solution that kept it. Twelve halvings fix the lean to 1/4096.
    double low = 0, high = 1;
    for (int step = 0; step < 12; ++step) {
      const double mid = (low + high) / 2;
      const InkAmounts inks = SolveLeaning(target, mid);
      if (Total(inks) <= model_.inkLimit) {
        high = mid;
        leaning = inks;
      } else {
        low = mid;
      }
    }
    return leaning;
  }
  // Even black alone cannot keep it: the colour inks give way.
  int colour = 0;
  int black = 0;
  // Relies on the colour inks standing before kBlack in the index order and the blacks from there
  // on.
  for (int i = 0; i < kInkCount; ++i) (i < kBlack ? colour : black) += leaning[static_cast<size_t>(i)];
  // At full lean the light blacks are zero, so the blacks take at most 255 and the limit leaves
  // them room. With a limit of 600, black 255 and colour 500, the room is 345 and an amount of 200
  // shrinks to 138. Division rounds down, so the sum cannot pass the limit.
  const int room = std::max(0, model_.inkLimit - black);
  for (int i = 0; colour > 0 && i < kBlack; ++i)
    leaning[static_cast<size_t>(i)] = static_cast<uint8_t>(leaning[static_cast<size_t>(i)] * room / colour);
  return leaning;
}

// Where `rising` (over the demand steps) reaches `value`, as a demand from 0 to 1.
double InkSolver::DemandFor(const std::array<double, kSteps + 1>& rising, double value) {
  if (value <= rising[0]) return 0;
  // The entry found is strictly above the value and the one before it is not, so the divisor is
  // positive. A value at or beyond the last entry finds none and gives full demand.
  const auto above = std::upper_bound(rising.begin(), rising.end(), value);
  const auto i = static_cast<size_t>(above - rising.begin());
  if (i > static_cast<size_t>(kSteps)) return 1;
  return (static_cast<double>(i - 1) + (value - rising[i - 1]) / (rising[i] - rising[i - 1])) / kSteps;
}

InkAmounts InkSolver::SolveLeaning(Rgb target, double lean) const {
  auto passAt = [this](int family, int channel, double d) {
    const auto& t = families_[static_cast<size_t>(family)][static_cast<size_t>(channel)];
    const double at = d * kSteps;
    // Holding the index to the last step lets a demand of exactly 1 read the table's final entry
    // through a fraction of 1, without reaching past it.
    const int i = std::min(kSteps - 1, static_cast<int>(at));
    return t[static_cast<size_t>(i)] + (t[static_cast<size_t>(i) + 1] - t[static_cast<size_t>(i)]) * (at - i);
  };

  // The blacks print their share of the colour's neutral density, the density of its lightest
  // channel: by their hand-over, or leaning by `lean` towards black ink alone at that density.
  const double neutral = -std::log(std::max({target[0], target[1], target[2], 1e-6}));
  const double wanted = model_.grayComponent * neutral;
  std::array<double, 3> blacks = FamilyCovers(3, DemandFor(blackDensity_, wanted));
  const double alone = DemandFor(blackAloneDensity_, wanted);
  // With a lean of 0.25, a black cover of 0.2 by the hand-over and 0.4 alone becomes 0.25, while
  // both light blacks keep three quarters of theirs.
  blacks = {blacks[0] + (alone - blacks[0]) * lean, blacks[1] * (1 - lean), blacks[2] * (1 - lean)};
  Rgb blackPass{};
  for (size_t c = 0; c < 3; ++c) {
    blackPass[c] = 1;
    for (size_t k = 0; k < 3; ++k)
      blackPass[c] *= 1 - blacks[k] * (1 - pass_[static_cast<size_t>(kMembers[3][k])][c]);
  }

  // The colour inks then balance what is left, channel by channel.
  std::array<double, 3> demand{};
  // Every colour ink also absorbs some light in the other channels, so changing one demand upsets
  // the rest. Each family is solved in turn against the newest demands of the others, and the
  // sweeps repeat until none moves noticeably or 24 are done.
  for (int sweep = 0; sweep < 24; ++sweep) {
    double moved = 0;
    for (int f = 0; f < 3; ++f) {
      double others = blackPass[static_cast<size_t>(f)];
      for (int g = 0; g < 3; ++g) {
        if (g != f) others *= passAt(g, f, demand[static_cast<size_t>(g)]);
      }
      // The quotient is the light this family may still pass. It exceeds 1 when the other inks
      // already darken the channel beyond the target, and Demand then answers 0.
      const double d = Demand(families_[static_cast<size_t>(f)], f, target[static_cast<size_t>(f)] / others);
      moved = std::max(moved, std::fabs(d - demand[static_cast<size_t>(f)]));
      demand[static_cast<size_t>(f)] = d;
    }
    if (moved < 1e-9) break;  // far below what an ink amount can show
  }

  InkAmounts out{};
  for (int f = 0; f < 4; ++f) {
    // The blacks use the covers computed above, since those include the lean that a fresh lookup
    // by demand would lose.
    const std::array<double, 3> covers = f < 3 ? FamilyCovers(f, demand[static_cast<size_t>(f)]) : blacks;
    for (int k = 0; k < 3; ++k) {
      if (kMembers[f][k] >= 0)
        out[static_cast<size_t>(kMembers[f][k])] = AmountForCover(covers[static_cast<size_t>(k)]);
    }
  }
  return out;
}

// Uses only the cover table, so photo and matte black give the same amounts: level 1 gives 0 and
// level 0 gives 255.
uint8_t InkSolver::GrayBlack(double level) const {
  // A gray page prints black alone, and its darkest is the black ink's own: the cover that leaves
  // `level` of the way from black to paper is simply 1 - level.
  return AmountForCover(1 - Clamp01(level));
}

}  // namespace korvane::mkdata::imgdata
