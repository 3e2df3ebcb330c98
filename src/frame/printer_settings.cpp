/*
 * Keeps the printer's job parameters, device record, media and option tables, and parsed PPD
 * options in one static set that CPrinterSettings objects share, so a value set through one object
 * is seen by the next. LoadPrinterTables must run first: it sizes the parameters and reads the
 * tables from the module's resource folder. The getters then answer from memory, except
 * GetOptionInfo, which reads its table afresh. SetMediaType turns a media name into the media
 * index parameter, which the map and profile getters build on. FreePrinterTables empties most of
 * the set, after which lookups fall back to zero, false or an error code.
 */
#include "frame/printer_settings.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "frame/module.h"
#include "frame/results.h"
#include "frame/services/resource_folder.h"

namespace korvane {
namespace {

// Media entries from index 512 on get no list number; MapMediaIndex answers 0 for them.
constexpr int kMapSize = 512;
constexpr int kOptionEntrySize = 8;

// The tables behind every CPrinterSettings: one set per module.
struct PrinterTables {
  std::vector<int32_t> jobParams;
  std::optional<DeviceCaps> deviceCaps;
  std::vector<uint8_t> media;  // the whole "cROMs\MediaInfo"
  std::vector<uint8_t> options;
  std::vector<uint8_t> optionsMat;
  bool pageParamsAllocated = false;
  PageParams pageParams{};
  std::array<int16_t, kMapSize> mapPhoto{};
  std::array<int16_t, kMapSize> mapMatte{};
  std::array<UIGroup, kPpdGroupCount> optionTable{};
};

// Built on the first call, so it is ready even for code running during static initialisation.
PrinterTables& Tables() {
  static PrinterTables tables;
  return tables;
}

// Atomic, so one thread can set it while another polls. Loading the tables clears it; freeing them
// does not.
std::atomic<int32_t> gCancel{0};

// Copies the block's bytes, so the result does not depend on the block's lifetime. An absent
// folder and a failed read give the same empty answer.
std::optional<std::vector<uint8_t>> ReadTable(int32_t index) {
  const CResourceFolder* folder = Module().resourceFolder.get();
  if (!folder) return std::nullopt;
  MemBlock block = folder->ReadResourceFile(index, 0);
  if (!block) return std::nullopt;
  return std::vector<uint8_t>(block.data(), block.data() + block.size());
}

// Entries the media file really holds, never more than its count says plus the entry at the count.
bool MediaEntryAt(const std::vector<uint8_t>& media, int index, MediaInfoEntry& out) {
  ByteReader in(media);
  const int count = static_cast<int16_t>(in.LE16At(0));
  // A negative count refuses every index. On failure out keeps what the caller put there.
  if (in.Overran() || index < 0 || index > count) return false;
  const size_t at = 2 + static_cast<size_t>(index) * MediaInfoEntry::kSize;
  if (!in.Holds(at, MediaInfoEntry::kSize)) return false;
  int16_t words[13];
  for (int i = 0; i < 13; ++i) words[i] = in.SLE16At(at + 2 * static_cast<size_t>(i));
  out = {words[0], words[1], words[2], words[3],  words[4],  words[5], words[6],
         words[7], words[8], words[9], words[10], words[11], words[12]};
  return true;
}

// Entry index of an option table; -1 when the table holds no such entry.
int OptionEntryAt(ByteSpan table, int index, OptionInfoEntry& out) {
  ByteReader in(table);
  // The count is a signed byte, so 128 or more reads as negative and refuses every index. Entries
  // follow it directly: entry 2 starts at byte 1 + 2 * 8 = 17.
  const int count = static_cast<int8_t>(in.U8At(0));
  if (in.Overran() || index < 0 || index > count) return -1;
  const size_t at = 1 + static_cast<size_t>(index) * kOptionEntrySize;
  if (!in.Holds(at, kOptionEntrySize)) return -1;
  ByteSpan e = in.SpanAt(at, kOptionEntrySize);
  out = {static_cast<int8_t>(e[0]), static_cast<int8_t>(e[1]), static_cast<int8_t>(e[2]),
         static_cast<int8_t>(e[3]), static_cast<int8_t>(e[4]), static_cast<int8_t>(e[5]),
         static_cast<int8_t>(e[6]), static_cast<int8_t>(e[7])};
  return 0;
}

// NaN counts as equal to everything, so an unset or invalid float cannot by itself report a page
// change.
bool SameFloat(float a, float b) {
  return a == b || std::isnan(a) || std::isnan(b);
}

}  // namespace

// Fields sit at fixed little-endian offsets, with gaps that are skipped. The length is not checked
// here; LoadPrinterTables does that before calling. The one-byte fields are signed, so 0xFF reads
// as -1.
DeviceCaps DeviceCaps::Parse(ByteSpan bytes) {
  ByteReader in(bytes);
  DeviceCaps c{};
  c.resolutionX = in.SLE32At(0);
  c.resolutionY = in.SLE32At(4);
  c.mediaWidth = in.SLE32At(8);
  c.mediaHeight = in.SLE32At(12);
  c.pixelWidth = in.SLE32At(16);
  c.pixelHeight = in.SLE32At(20);
  c.marginLeft = in.SLE32At(32);
  c.marginTop = in.SLE32At(36);
  c.bandHeight = in.SLE32At(40);
  c.inputTrays = in.SLE32At(44);
  c.outputBins = in.SLE32At(48);
  auto s8 = [&](size_t at) { return static_cast<int8_t>(in.U8At(at)); };
  c.invert = s8(56);
  c.longEdgeScan = s8(57);
  c.originLeadingEdge = s8(58);
  c.mirrored = s8(59);
  c.numberOfBuffers = s8(60);
  c.deviceFlag = s8(61);
  c.bandPlaneCount = s8(64);
  c.weavePlaneCount = s8(65);
  c.type = s8(68);
  c.colorModel = s8(69);
  c.packing = s8(70);
  c.bitsPerColor = s8(71);
  c.deviceValue = in.SLE16At(74);
  c.minPageWidth = in.SLE32At(80);
  c.minPageHeight = in.SLE32At(84);
  c.printableWidth = in.SLE32At(88);
  c.printableHeight = in.SLE32At(92);
  c.centringMode = in.SLE32At(96);
  c.marginLeft720 = in.SLE16At(100);
  c.marginTop720 = in.SLE16At(102);
  c.marginRight720 = in.SLE16At(104);
  c.marginBottom720 = in.SLE16At(106);
  return c;
}

// size is in bytes: 400 gives 100 parameters, all zero, and a negative size gives none. A missing
// media, option or requested mat table ends the load at once, leaving what was already stored in
// place. A missing device record is no error.
int CPrinterSettings::LoadPrinterTables(int size, int withMat) {
  PrinterTables& t = Tables();
  t.jobParams.assign(static_cast<size_t>(size > 0 ? size : 0) / sizeof(int32_t), 0);
  auto media = ReadTable(kResMediaInfo);
  if (!media) return kErrTables;
  t.media = std::move(*media);
  // Must follow the assignment above, since the maps are built from the stored media table.
  BuildMediaMaps();
  auto options = ReadTable(kResOptionInfo);
  if (!options) return kErrTables;
  t.options = std::move(*options);
  if (withMat == 1) {
    auto mat = ReadTable(kResOptionInfoMat);
    if (!mat) return kErrTables;
    t.optionsMat = std::move(*mat);
  }
  // A device record too short for its fields is no device record.
  if (auto caps = ReadTable(kResDeviceCaps); caps && caps->size() >= DeviceCaps::kSize) {
    t.deviceCaps = DeviceCaps::Parse(*caps);
  }
  gCancel = 0;
  t.pageParamsAllocated = true;
  t.pageParams = {};
  return LoadPPD() == -1 ? kErrTables : 0;
}

// The media maps and the PPD option table are not cleared; a later load rewrites them when it
// reaches those steps.
void CPrinterSettings::FreePrinterTables(int) {
  PrinterTables& t = Tables();
  t.pageParamsAllocated = false;
  t.pageParams = {};
  t.deviceCaps.reset();
  t.options.clear();
  t.optionsMat.clear();
  t.media.clear();
  t.jobParams.clear();
}

// An index out of range, or a call before loading, gives 0, which callers cannot tell from a
// stored 0.
int CPrinterSettings::GetJobParam(int index) const {
  const auto& params = Tables().jobParams;
  if (index < 0 || index >= kJobParamCount || static_cast<size_t>(index) >= params.size()) return 0;
  return params[static_cast<size_t>(index)];
}

void CPrinterSettings::SetJobParam(int value, int index) {
  auto& params = Tables().jobParams;
  if (index < 0 || index >= kJobParamCount || static_cast<size_t>(index) >= params.size()) return;
  params[static_cast<size_t>(index)] = value;
}

bool CPrinterSettings::GetDeviceCaps(DeviceCaps& out) const {
  if (!Tables().deviceCaps) return false;
  out = *Tables().deviceCaps;
  return true;
}

int CPrinterSettings::GetPlaneCount() const {
  return Tables().deviceCaps ? Tables().deviceCaps->weavePlaneCount : 0;
}

// out is unchanged when there is no such entry, so callers should initialise it.
void CPrinterSettings::GetMediaInfo(int index, MediaInfoEntry& out) const {
  MediaEntryAt(Tables().media, index, out);
}

int CPrinterSettings::MediaCount() const {
  ByteReader in(Tables().media);
  const int count = static_cast<int16_t>(in.LE16At(0));
  return in.Overran() || count < 0 ? 0 : count;
}

// Numbers the entries of each ink's list from 1, leaving 0 for "not in this list". Flags 1, 3, 2
// in the first three entries give photo numbers 1, 2, 0 and matte numbers 0, 1, 2.
void CPrinterSettings::BuildMediaMaps() {
  PrinterTables& t = Tables();
  t.mapPhoto.fill(0);
  t.mapMatte.fill(0);
  int16_t nextPhoto = 1, nextMatte = 1;
  const int count = MediaCount();
  for (int i = 0; i < count && i < kMapSize; ++i) {
    MediaInfoEntry e{};
    if (!MediaEntryAt(t.media, i, e)) break;
    const uint8_t flags = static_cast<uint8_t>(e.listFlags);
    if (flags & 1) t.mapPhoto[static_cast<size_t>(i)] = nextPhoto++;
    if (flags & 2) t.mapMatte[static_cast<size_t>(i)] = nextMatte++;
  }
}

int CPrinterSettings::MapMediaIndex(int index) const {
  if (index < 0 || index >= kMapSize) return 0;
  const auto& map = GetJobParam(kBlackInkType) == 0 ? Tables().mapPhoto : Tables().mapMatte;
  return map[static_cast<size_t>(index)];
}

// Prefers the edited table and reads it on every call, so edits show without a reload. The
// fallback applies only when the edited table cannot be read, not when it lacks the entry, which
// gives -1.
int CPrinterSettings::GetOptionInfo(int index, OptionInfoEntry& out) const {
  const bool photo = GetJobParam(kBlackInkType) == 0;
  auto table = ReadTable(photo ? kResOptionInfoEdited : kResOptionInfoMatEdited);
  if (!table) table = ReadTable(photo ? kResOptionInfo : kResOptionInfoMat);
  if (!table) return kErrTables;
  return OptionEntryAt(*table, index, out);
}

// Works on the tables kept at load time, so edited tables have no effect here. The error codes are
// positive ints: 0xD505 for an empty table, 0xFFFF for a bad item or entry.
int CPrinterSettings::GetOptionInfoByte(int media, int item, int16_t& out) const {
  const auto& table = GetJobParam(kBlackInkType) == 0 ? Tables().options : Tables().optionsMat;
  if (table.empty()) return 0xD505;
  OptionInfoEntry e{};
  if (item < 0 || item > 7 || OptionEntryAt(table, media, e) != 0) return 0xFFFF;
  const int8_t bytes[8] = {e.densityOffset, e.headSetting,   e.dryingTime, e.sn130Minus71,
                           e.sn5Selector,   e.sn128Selector, e.sn133,      e.sn1};
  out = bytes[item];
  return 0;
}

int CPrinterSettings::GetProfileIds(int type) const {
  const int cmyk = GetJobParam(kCmykProfileId);
  const int rgb = GetJobParam(kRgbProfileId);
  const int media = MapMediaIndex(GetJobParam(kMediaIndex));
  switch (type) {
    case 0:
      // One byte each for cmyk and rgb, then media: 5, 3 and 2 pack to 0x020305. An id above 255
      // would spill into the next field.
      return static_cast<int>(static_cast<uint32_t>(cmyk) | static_cast<uint32_t>(rgb) << 8 |
                              static_cast<uint32_t>(media) << 16);
    case 1:
      return cmyk;
    case 2:
      return rgb;
    case 3:
      return media;
    default:
      return type;
  }
}

// Returns 1 when a compared field changed. The new values are kept either way, so each call
// compares with the one before; after a load that is an all-zero record.
int CPrinterSettings::UpdatePageParams(const PageParams& next) {
  PageParams& kept = Tables().pageParams;
  const bool differs =
      !SameFloat(kept.resolutionX, next.resolutionX) || !SameFloat(kept.resolutionY, next.resolutionY) ||
      !SameFloat(kept.mediaWidth, next.mediaWidth) || !SameFloat(kept.mediaHeight, next.mediaHeight) ||
      kept.pixelWidth != next.pixelWidth || kept.pixelHeight != next.pixelHeight ||
      kept.byteWidth != next.byteWidth || kept.colorModel != next.colorModel ||
      kept.bitsPerColor != next.bitsPerColor || kept.packing != next.packing;
  kept = next;
  return differs ? 1 : 0;
}

void CPrinterSettings::GetPageParams(PageParams& out) const {
  out = Tables().pageParams;
}

int CPrinterSettings::IsCancelled() const {
  return gCancel.load();
}

void CPrinterSettings::SetCancel(int value) {
  gCancel.store(value);
}

const UIGroup* CPrinterSettings::OptionTable() const {
  return Tables().optionTable.data();
}

int CPrinterSettings::LoadPPD() {
  auto& table = Tables().optionTable;
  std::memset(table.data(), 0, sizeof(UIGroup) * table.size());
  const CResourceFolder* folder = Module().resourceFolder.get();
  if (!folder) return -1;
  // The hidden group list is built even when parsing fails, and only the parser's answer is
  // returned.
  const int answer = ParsePPDFile(*folder, table.data());
  BuildHiddenGroupList(*folder);
  return answer;
}

int CPrinterSettings::GetPageSizeName(int optionIndex, std::string& out) const {
  // The qualifier is needed: inside the class the plain name would find this member instead of the
  // free function.
  return korvane::GetPageSizeName(Tables().optionTable.data(), optionIndex, out);
}

// Returns 1 when the media index was set, else 0. The media group parameter must be set
// beforehand, because an entry has to match both the code and the group.
int SetMediaType(const char* name) {
  if (!name || name[0] < 'A' || name[0] > 'Z') return 0;
  const CResourceFolder* folder = Module().resourceFolder.get();
  // The name's place in the media-name table only says where the scan starts.
  int position = 1;
  std::string text;
  if (folder) {
    for (int n = 1; folder->ReadQuotedString(text, 4000, n) == 0; ++n) {
      if (text == name) {
        position = n;
        break;
      }
    }
  }
  DebugTrace("SetMediaType:Media: %s, %s ID=%d \n", name, text.c_str(), position);
  // A name too short to carry the three digits of a media code names no media.
  if (std::strlen(name) < 4) return 0;
  // For example, "M123" gives 1 * 100 + 2 * 10 + 3 = 123; the leading letter plays no part.
  const int code = (name[1] - '0') * 100 + (name[2] - '0') * 10 + (name[3] - '0');
  CPrinterSettings settings;
  const int group = settings.GetJobParam(kMediaGroup);
  const int count = settings.MediaCount();
  // Names count from 1 and entries from 0, so the fifth name starts at entry 4. The scan only goes
  // forward, and the first match wins.
  for (int i = position - 1; i <= count; ++i) {
    MediaInfoEntry e{};
    if (!MediaEntryAt(Tables().media, i, e)) continue;
    if (e.mediaCode == code && e.mediaGroup == group) {
      settings.SetJobParam(i, kMediaIndex);
      return 1;
    }
  }
  return 0;
}

}  // namespace korvane
