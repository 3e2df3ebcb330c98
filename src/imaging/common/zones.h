// Borders and transitions: the five zones across a line and the five bands down the page.
//
// A page may carry a border on any side with its own dot sizes, and a transition band between
// border and body across which the dot sizes change gradually. With the module's own jobs no side
// is flagged: every zone but the body is empty and every line is a body line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "imaging/common/result_codes.h"
#include "imaging/common/screening.h"

namespace korvane::imaging {

// The five zones of a line of lineWidth pixels: border, transition, body, transition, border.
void HtBuildZoneLayout(int32_t lineWidth, const SideWidths& border, const SideWidths& transition,
                       ZoneLayout& zones);

// Where the engines clip differently. A run that starts at the even line width: kind 1 moves every
// zone's start there and keeps the ends, kind 2 empties every zone. After evening, kind 2 also cuts
// every end back to the run's end, so that no block reaches past the pixels it was given.
struct ZoneClipRule {
  bool emptyAtEvenWidth;
  bool endsCutToRun;
};
inline constexpr ZoneClipRule kKind1Clip{false, false};
inline constexpr ZoneClipRule kKind2Clip{true, true};

// The clip of any engine: zones of a line of lineWidth pixels, a run ending at runEnd.
int HtClipZoneLayout(const ZoneLayout& zones, int32_t lineWidth, int32_t runEnd, int32_t firstX,
                     ZoneClipRule rule, ZoneLayout& clipped);

// The zone tables that serve a block at column x of the clipped zones, and the blend weight of the
// second. A transition measures x from its unclipped start; none is set when x lies past every zone.
struct ZonePick {
  int32_t first;
  int32_t second;
  int32_t w;
  bool blend;
  bool none;
};
ZonePick HtPickZone(int32_t x, const ZoneLayout& clipped, const ZoneLayout& zones, int32_t band);

// A zone of odd span grows by one pixel and pushes every later non-empty zone along.
void Ht1EvenZones(ZoneLayout& zones);

// 0 border, 1 body, 2 vertical transition, -1 at or beyond the page end.
int32_t HtVerticalBand(int32_t line, const VerticalBands& bands);

// The weight of the vertical blend, and its tables: next to the border the blend is the border's
// table, next to the body the body's.
struct VerticalBlend {
  int32_t w;
  int32_t first;
  int32_t second;
};
VerticalBlend HtVerticalBlend(int32_t line, const VerticalBands& bands, const VerticalBands& bandsCopy);

// Zone table 2 of the first `slots` tables of any engine (a table is `zone[3][levels]` SmbLevels).
template <int OutBit, typename Table>
void HtBlendVerticalTables(int32_t line, Table* tables, int32_t slots, const VerticalBands& bands,
                           const VerticalBands& bandsCopy) {
  const VerticalBlend v = HtVerticalBlend(line, bands, bandsCopy);
  const auto mix = [w = int64_t{v.w}](int32_t p, int32_t q) {
    return static_cast<int32_t>(((32 - w) * p + w * q) / 32);
  };
  for (int32_t slot = 0; slot < slots; ++slot) {
    SmbLevel* out = tables[slot].zone[kZoneTableBlend];
    const SmbLevel* a = tables[slot].zone[v.first];
    const SmbLevel* c = tables[slot].zone[v.second];
    for (size_t i = 0; i < std::size(tables[slot].zone[0]); ++i) {
      out[i].large = mix(a[i].large, c[i].large);
      if constexpr (OutBit == 2) {
        out[i].any = mix(a[i].any, c[i].any);
        out[i].medium = mix(a[i].medium, c[i].medium);
      }
    }
  }
}

// The blend of two zone-table values with weight w of 32 on the second.
inline int32_t Ht1Blend(int32_t first, int32_t second, int32_t w) {
  return (first * (32 - w) + second * w) / 32;
}
inline SmbLevel Ht1BlendLevel(const SmbLevel& p, const SmbLevel& q, int32_t w) {
  return {Ht1Blend(p.any, q.any, w), Ht1Blend(p.medium, q.medium, w), Ht1Blend(p.large, q.large, w)};
}

}  // namespace korvane::imaging
