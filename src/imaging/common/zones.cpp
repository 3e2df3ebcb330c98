/*
 * Splits a line into five half-open pixel spans, clips them to the run being screened, and tells
 * which dot-size tables serve a column or a line and with what weight. HtBuildZoneLayout makes the
 * full layout, HtClipZoneLayout derives a clipped copy for a run, and HtPickZone needs both, the
 * clipped one to find the zone and the full one to measure the blend. Down the page,
 * HtVerticalBand supplies the band that HtPickZone takes. Blend weights count in 32nds and belong
 * to the second table.
 */
#include "imaging/common/zones.h"

namespace korvane::imaging {
namespace {

int32_t EvenUp(int32_t value) {
  return value + (value & 1);
}

}  // namespace

void HtBuildZoneLayout(int32_t lineWidth, const SideWidths& border, const SideWidths& transition,
                       ZoneLayout& zones) {
  const int32_t w = EvenUp(lineWidth);
  const int32_t bl = border.left;
  const int32_t br = border.right;
  const int32_t tl = transition.left;
  const int32_t tr = transition.right;
  Zone* z = zones.zone;
  z[kLeftBorder] = {0, bl, bl, 1};
  z[kLeftTransition] = {bl, bl + tl, tl, 0};
  z[kRightBorder] = {w - br, w, br, 1};
  z[kRightTransition] = {w - br - tr, w - br, tr, 0};
  // Only the body is settled here; overlapping transitions stay as they are until HtClipZoneLayout
  // divides them.
  if (w - br - tr < bl + tl) {
    z[kBody] = {0, 0, 0, 1};  // the transitions overlap: no body
  } else {
    z[kBody] = {bl + tl, w - br - tr, (w - br - tr) - (bl + tl), 1};
  }
}

// Spans 0..3 and 3..10 become 0..4 and 4..12: the first grows and shifts the second, whose span of
// 7 then grows too. The length fields stay unchanged.
void Ht1EvenZones(ZoneLayout& zones) {
  for (int32_t z = 0; z < kZones; ++z) {
    if (((zones.zone[z].end - zones.zone[z].start) & 1) == 0) continue;
    zones.zone[z].end += 1;
    for (int32_t later = z + 1; later < kZones; ++later) {
      if (zones.zone[later].start == zones.zone[later].end) continue;
      zones.zone[later].start += 1;
      zones.zone[later].end += 1;
    }
  }
}

int HtClipZoneLayout(const ZoneLayout& zones, int32_t lineWidth, int32_t runEnd, int32_t firstX,
                     ZoneClipRule rule, ZoneLayout& clipped) {
  const int32_t evenWidth = EvenUp(lineWidth);
  ZoneLayout copy = zones;
  Zone& left = copy.zone[kLeftTransition];
  Zone& right = copy.zone[kRightTransition];
  if (right.start < left.end) {
    // Overlapping transitions meet at an even middle: 0..30 and 10..40 become 0..20 and 20..40.
    const int32_t m = EvenUp((left.end + right.start) / 2);
    left.end = m;
    right.start = m;
  }
  clipped = copy;

  int32_t first = -1;
  for (int32_t z = 0; z < kZones && first < 0; ++z) {
    if (copy.zone[z].start <= firstX && firstX < copy.zone[z].end) first = z;
  }
  if (first >= 0) {
    clipped.zone[first].start = firstX;
    for (int32_t z = 0; z < first; ++z) clipped.zone[z].start = clipped.zone[z].end = 0;
  } else if (firstX == evenWidth) {
    for (Zone& zone : clipped.zone) {
      zone.start = runEnd;
      if (rule.emptyAtEvenWidth) zone.end = runEnd;
    }
  } else {
    return kImgBadData;
  }

  // A run with nothing left after firstX screens nothing: without this the end search below could
  // reopen a zone before firstX and write bytes that belong to no run.
  if (runEnd <= firstX) {
    for (Zone& zone : clipped.zone) zone.start = zone.end = firstX;
    return 0;
  }

  int32_t last = -1;
  for (int32_t z = 0; z < kZones && last < 0; ++z) {
    // The end is inclusive here, unlike the search for firstX, so a run that stops exactly on a
    // boundary closes the zone before it and does not open the next.
    if (copy.zone[z].start < runEnd && runEnd <= copy.zone[z].end) last = z;
  }
  if (last >= 0) {
    clipped.zone[last].end = runEnd;
    for (int32_t z = last + 1; z < kZones; ++z) clipped.zone[z].start = clipped.zone[z].end = 0;
  } else if (runEnd == 0) {
    for (Zone& zone : clipped.zone) zone.start = zone.end = 0;
  } else {
    return kImgBadData;
  }
  Ht1EvenZones(clipped);
  if (rule.endsCutToRun) {
    // Has to follow the evening, which can push an end past the run: 0..7 grows to 0..8 and is cut
    // back to 7.
    for (Zone& zone : clipped.zone) zone.end = zone.end < runEnd ? zone.end : runEnd;
  }
  return 0;
}

ZonePick HtPickZone(int32_t x, const ZoneLayout& clipped, const ZoneLayout& zones, int32_t band) {
  // Comparing ends alone skips the zones that clipping emptied, since their end is 0.
  int32_t z = 0;
  while (z < kZones && clipped.zone[z].end <= x) ++z;
  if (z == kZones) return {0, 0, 0, false, true};  // beyond the right border: nothing to screen
  if (z == kLeftBorder || z == kRightBorder) return {kZoneTableBorder, kZoneTableBorder, 0, false, false};
  if (z == kBody) return {band, band, 0, false, false};
  // Lengths are never changed by clipping, so the clipped and the unclipped length are one.
  const Zone& zone = zones.zone[z];
  // Measuring from the unclipped start keeps the gradient continuous when a run begins inside a
  // transition: 16 pixels into a length of 64 gives 8.
  const int32_t w = zone.length > 0 ? (x - zone.start) * 32 / zone.length : 0;
  if (z == kLeftTransition) return {kZoneTableBorder, band, w, true, false};
  return {band, kZoneTableBorder, w, true, false};
}

// Bounds must ascend, as the first match wins; two equal bounds make the band between them empty.
int32_t HtVerticalBand(int32_t line, const VerticalBands& bands) {
  const int32_t* b = bands.bound;
  if (line < b[1]) return kZoneTableBorder;
  if (line < b[2]) return kZoneTableBlend;
  if (line < b[3]) return kZoneTableBody;
  if (line < b[4]) return kZoneTableBlend;
  if (line >= b[5]) return -1;
  return kZoneTableBorder;
}

VerticalBlend HtVerticalBlend(int32_t line, const VerticalBands& bands, const VerticalBands& bandsCopy) {
  const int32_t* b = bands.bound;
  const bool top = line < bandsCopy.bound[2];
  const int64_t lo = top ? b[1] : b[3];
  const int64_t hi = top ? b[2] : b[4];
  const int32_t w = hi > lo ? static_cast<int32_t>((hi - line) * 32 / (hi - lo)) : 32;
  if (top) return {w, kZoneTableBody, kZoneTableBorder};
  return {w, kZoneTableBorder, kZoneTableBody};
}

}  // namespace korvane::imaging
