#include "frame/page_device.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/colour_model.h"
#include "frame/host_numbers.h"
#include "frame/page_geometry.h"
#include "frame/printer_settings.h"

namespace korvane {
namespace {

struct KeySlot {
  const char* key;
  int slot;
};

// Where each key is filed for one call; PageDeviceSlot answers these numbers, so they stay fixed.
enum Slot : int {
  kHWResolution = 1,
  kImagingBBox = 2,
  kInputAttributes = 3,
  kMediaColor = 4,
  kMediaType = 5,
  kMediaWeight = 6,
  kNumCopies = 7,
  kOutputDevice = 8,
  kOutputFaceUp = 9,
  kPageDeviceName = 10,
  kPageSize = 11,
  kProcessColorModel = 12,
  kAdvanceDistance = 14,
  kAdvanceMedia = 15,
  kBindDetails = 16,
  kBookletDetails = 17,
  kCutMedia = 18,
  kDeviceRenderingInfo = 19,
  kExitJamRecovery = 20,
  kImageShift = 21,
  kInSlot = 22,
  kLaminate = 23,
  kManualFeed = 24,
  kManualFeedTimeout = 25,
  kMargins = 26,
  kMatchAll = 27,
  kMirrorPrint = 28,
  kNegativePrint = 29,
  kOrientation = 30,
  kOutputAttributes = 31,
  kOutputPageSlot = 32,
  kOutputType = 33,
  kOutSlot = 34,
  kPageOffset = 35,
  kPostRendering = 36,
  kPriority = 37,
  kSeparationOrder = 38,
  kSeparations = 39,
  kSeparationColorNames = 40,
  kTrim = 41,
  kUseCIEColor = 42,
  kDuplexSlot = 43,
  kTumbleSlot = 44,
  kCollateSlot = 45,
  kSlotCount = 46,
};

// In byte order of the keys (capitals before "_", "_" before lower case): searched by halves.
constexpr std::array<KeySlot, kPageDeviceKeyCount> kPageDeviceKeyTable = {{
    {"AdvanceDistance", kAdvanceDistance},
    {"AdvanceMedia", kAdvanceMedia},
    {"BindDetails", kBindDetails},
    {"BookletDetails", kBookletDetails},
    {"Collate", kCollateSlot},
    {"CutMedia", kCutMedia},
    {"DeviceRenderingInfo", kDeviceRenderingInfo},
    {"Duplex", kDuplexSlot},
    {"ExitJamRecovery", kExitJamRecovery},
    {"HWResolution", kHWResolution},
    {"ImageShift", kImageShift},
    {"ImagingBBox", kImagingBBox},
    {"InputAttributes", kInputAttributes},
    {"Laminate", kLaminate},
    {"ManualFeed", kManualFeed},
    {"ManualFeedTimeout", kManualFeedTimeout},
    {"Margins", kMargins},
    {"MatchAll", kMatchAll},
    {"MediaColor", kMediaColor},
    {"MediaType", kMediaType},
    {"MediaWeight", kMediaWeight},
    {"MirrorPrint", kMirrorPrint},
    {"NegativePrint", kNegativePrint},
    {"NumCopies", kNumCopies},
    {"Orientation", kOrientation},
    {"OutputAttributes", kOutputAttributes},
    {"OutputDevice", kOutputDevice},
    {"OutputFaceUp", kOutputFaceUp},
    {"OutputPage", kOutputPageSlot},
    {"OutputType", kOutputType},
    {"PageDeviceName", kPageDeviceName},
    {"PageOffset", kPageOffset},
    {"PageSize", kPageSize},
    {"PostRenderingEnhanceDetails", kPostRendering},
    {"Priority", kPriority},
    {"ProcessColorModel", kProcessColorModel},
    {"SeparationColorNames", kSeparationColorNames},
    {"SeparationOrder", kSeparationOrder},
    {"Separations", kSeparations},
    {"Trim", kTrim},
    {"Tumble", kTumbleSlot},
    {"UseCIEColor", kUseCIEColor},
    {"_inSlot", kInSlot},
    {"_outSlot", kOutSlot},
}};

const char* const kGrayNames[] = {"Gray", nullptr};
const char* const kRgbNames[] = {"Red", "Green", "Blue", nullptr};
const char* const kCmykNames[] = {"Cyan", "Magenta", "Yellow", "Black", nullptr};
const char* const kCmyNames[] = {"Cyan", "Magenta", "Yellow", nullptr};

bool IsNull(const PageDeviceEntry* e) {
  return e->type == KORVANE_PD_NULL || (e->type == KORVANE_PD_STRING && e->value.text == nullptr);
}
bool IsTrue(const PageDeviceEntry* e) {
  return e->type != KORVANE_PD_NULL && e->value.integer != 0;
}
bool TextIs(const PageDeviceEntry* e, const char* text) {
  return e->type == KORVANE_PD_STRING && e->value.text && std::strcmp(e->value.text, text) == 0;
}
bool SameName(const char* a, const char* b) {
  return a && b && std::strcmp(a, b) == 0;
}

// Elements of an array or a dictionary; nothing for any other value.
std::vector<const PageDeviceEntry*> Elements(const PageDeviceEntry* e) {
  std::vector<const PageDeviceEntry*> out;
  if (e->type != KORVANE_PD_ARRAY && e->type != KORVANE_PD_DICTIONARY) return out;
  // A list that runs in a circle ends where it began.
  for (const PageDeviceEntry* p = e->value.first; p && out.size() < 4096; p = p->next) out.push_back(p);
  return out;
}
const char* ElementName(const PageDeviceEntry* e) {
  return e->type == KORVANE_PD_STRING ? e->value.text : nullptr;
}

// The two reals of a pair, or of an array of two numbers.
bool Pair(const PageDeviceEntry* e, float& a, float& b) {
  if (e->type == KORVANE_PD_PAIR) {
    a = e->value.real;
    b = e->second;
    return true;
  }
  auto items = Elements(e);
  if (e->type != KORVANE_PD_ARRAY || items.size() < 2) return false;
  auto number = [](const PageDeviceEntry* x) {
    return x->type == KORVANE_PD_REAL ? x->value.real : static_cast<float>(x->value.integer);
  };
  a = number(items[0]);
  b = number(items[1]);
  return true;
}

bool InList(const char* name, const char* const* names) {
  if (!names) return false;
  for (; *names; ++names) {
    if (SameName(name, *names)) return true;
  }
  return false;
}

// The name lists handed to the host: each slot owns its own copy.
struct NameListStorage {
  KorvaneNameList list{};
  std::vector<std::unique_ptr<char[]>> texts;
  std::vector<char*> pointers;

  void Assign(const std::vector<const char*>& names) {
    texts.clear();
    pointers.clear();
    for (const char* n : names) {
      if (!n) {
        texts.emplace_back();
      } else {
        const size_t len = std::strlen(n);
        texts.emplace_back(new char[len + 1]);
        std::memcpy(texts.back().get(), n, len + 1);
      }
      pointers.push_back(texts.back().get());
    }
    list.count = static_cast<int32_t>(pointers.size());
    list.names = pointers.data();
  }
};

std::map<const KorvaneNameList*, std::unique_ptr<NameListStorage>>& NameLists() {
  static std::map<const KorvaneNameList*, std::unique_ptr<NameListStorage>> lists;
  return lists;
}

NameListStorage* Owned(const KorvaneNameList* list) {
  auto it = NameLists().find(list);
  return it == NameLists().end() ? nullptr : it->second.get();
}

void DropList(KorvaneNameList** list) {
  NameLists().erase(*list);
  *list = nullptr;
}

using Filed = std::array<PageDeviceEntry*, kSlotCount>;

void Accept(PageDeviceEntry* e, bool accepted) {
  if (e) e->accepted = accepted ? 1 : 0;
}

void RejectBasicKeys(Filed& filed) {
  Accept(filed[kOrientation], false);
  Accept(filed[kPageSize] ? filed[kPageSize] : filed[kInSlot], false);
  Accept(filed[kHWResolution], false);
  Accept(filed[kProcessColorModel], false);
}

bool KeysBeginBelow(const PageDeviceEntry* dict, int count, bool skipPriority) {
  for (const PageDeviceEntry* item : Elements(dict)) {
    if (skipPriority && SameName(item->key, "Priority")) continue;
    if (!item->key || item->key[0] < '0' || item->key[0] >= '0' + count) return false;
  }
  return true;
}

// A SeparationOrder name is known when the page's SeparationColorNames list it, or else, with a
// separations model, the stored separation names do, or else the model's colourants do.
bool OrderNameKnown(const char* name, const std::vector<const char*>& given, int colorModel,
                    const EngineRecord* engine) {
  bool ok = false;
  for (const char* g : given) ok = ok || SameName(name, g);
  if (!ok && colorModel == kModelSeparations) {
    const NameListStorage* stored =
        engine->separationColorNames ? Owned(engine->separationColorNames) : nullptr;
    const KorvaneNameList* list = stored ? &stored->list : nullptr;
    for (int i = 0; list && i < list->count; ++i) ok = ok || SameName(name, list->names[i]);
  } else if (!ok) {
    ok = InList(name, ColourantNames(colorModel));
  }
  return ok;
}

// Rearranges a stored order: the model's colourants first in their own order, then the page's
// other separation names, each taken once where the order holds it; a name the order lacks leaves
// an empty place. The list keeps its length.
void ArrangeSeparationOrder(NameListStorage& stored, const std::vector<const char*>& given, bool haveGiven,
                            int colorModel) {
  const char* const* colourants = ColourantNames(colorModel);
  const auto count = static_cast<size_t>(stored.list.count);
  std::vector<std::string> names;
  names.reserve(count);
  for (int i = 0; i < stored.list.count; ++i)
    names.emplace_back(stored.list.names[i] ? stored.list.names[i] : "");
  std::vector<bool> placed(names.size(), false);
  std::vector<const char*> arranged;
  auto place = [&](const char* wanted) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (stored.list.names[i] && names[i] == wanted) {
        if (placed[i]) break;
        placed[i] = true;
        arranged.push_back(names[i].c_str());
        return;
      }
    }
    arranged.push_back(nullptr);
  };
  for (const char* const* c = colourants; c && *c; ++c) place(*c);
  if (haveGiven) {
    for (const char* g : given) {
      if (g && !InList(g, colourants)) place(g);
    }
  }
  // The order names no more entries than it holds: the arranged list is cut to its size.
  std::vector<const char*> result;
  result.reserve(count);
  for (int i = 0; i < stored.list.count; ++i) {
    result.push_back(static_cast<size_t>(i) < arranged.size() ? arranged[static_cast<size_t>(i)]
                                                              : stored.list.names[i]);
  }
  std::vector<std::string> keep;
  keep.reserve(result.size());
  for (const char* r : result) keep.emplace_back(r ? r : "");
  std::vector<const char*> pointers;
  pointers.reserve(result.size());
  for (size_t i = 0; i < result.size(); ++i) pointers.push_back(result[i] ? keep[i].c_str() : nullptr);
  stored.Assign(pointers);
}

void CheckSeparationOrder(const Filed& filed, int colorModel, EngineRecord* engine, int mode) {
  PageDeviceEntry* order = filed[kSeparationOrder];
  const PageDeviceEntry* colourNames = filed[kSeparationColorNames];
  const PageDeviceEntry* separations = filed[kSeparations];
  std::vector<const char*> given;
  if (colourNames) {
    for (const PageDeviceEntry* e : Elements(colourNames)) given.push_back(ElementName(e));
  }
  for (const PageDeviceEntry* e : Elements(order)) {
    if (!OrderNameKnown(ElementName(e), given, colorModel, engine)) {
      order->accepted = 0;
      return;
    }
  }
  order->accepted = 1;
  if (mode == 0) return;
  StoreNameList(&engine->separationOrder, order, 0, colorModel);
  // With Separations true the order stays as the page gave it.
  if ((separations && IsTrue(separations)) || !engine->separationOrder) return;
  if (NameListStorage* stored = Owned(engine->separationOrder)) {
    ArrangeSeparationOrder(*stored, given, colourNames != nullptr, colorModel);
  }
}

}  // namespace

int FindPageDeviceKey(const char* key, int low, int high) {
  if (!key) return -1;
  int mid = (low + high + 1) / 2;
  while (high >= low) {
    const int c = std::strcmp(key, kPageDeviceKeyTable[static_cast<size_t>(mid)].key);
    if (c == 0) return mid;
    if (c < 0) {
      high = mid - 1;
    } else {
      low = mid + 1;
    }
    mid = (low + high + 1) / 2;
  }
  return -1;
}

int PageDeviceSlot(int index) {
  return index >= 0 && index < kPageDeviceKeyCount ? kPageDeviceKeyTable[static_cast<size_t>(index)].slot : 0;
}

char** BuildExtraKeyList() {
  static std::array<char*, 22> keys = [] {
    std::array<char*, 22> out{};
    size_t n = 0;
    for (const KeySlot& k : kPageDeviceKeyTable) {
      // ImageShift, _inSlot, Margins to SeparationColorNames, and UseCIEColor on.
      const bool extra = k.slot == kImageShift || k.slot == kInSlot ||
                         (k.slot >= kMargins && k.slot <= kSeparationColorNames) || k.slot >= kUseCIEColor;
      if (extra) out[n++] = const_cast<char*>(k.key);
    }
    return out;
  }();
  return keys.data();
}

const char* const* ColourantNames(int colorModel) {
  switch (colorModel) {
    case kModelGray:
      return kGrayNames;
    case kModelRgbSettings:
    case kModelRgb:
      return kRgbNames;
    case kModelCmyk:
      return kCmykNames;
    case kModelCmy:
      return kCmyNames;
    default:
      return nullptr;
  }
}

void StoreNameList(KorvaneNameList** list, const PageDeviceEntry* entry, int, int colorModel) {
  std::vector<const char*> names;
  for (const PageDeviceEntry* e : Elements(entry)) names.push_back(ElementName(e));
  const size_t n = names.size();
  NameListStorage* stored = *list ? Owned(*list) : nullptr;
  if (!stored) {
    // A list the host put there is the host's: it is never released here.
    *list = nullptr;
    if (n == 0) return;
  } else {
    if (stored->list.count == static_cast<int32_t>(n)) {
      bool same = true;
      for (size_t i = 0; i < n; ++i) same = same && SameName(stored->list.names[i], names[i]);
      if (same && n > 0) return;
    }
    if (n == 0 && stored->list.count == 0) {
      if (colorModel != kModelSeparations) DropList(list);
      return;
    }
    if (n == 0) {
      DropList(list);
      return;
    }
  }
  if (!*list) {
    auto owned = std::make_unique<NameListStorage>();
    *list = &owned->list;
    NameLists()[*list] = std::move(owned);
  }
  Owned(*list)->Assign(names);
}

void FreeNameLists() {
  NameLists().clear();
}

}  // namespace korvane

namespace korvane {
namespace {

// What one call judges with: the filed entries and the call's mode.
struct Negotiation {
  EngineRecord* engine;
  Filed filed{};
  bool inquire;  // mode 0: the host asks what would be accepted
  bool setMode;  // mode 1: accepted values are stored
  bool lenient;  // inquire mode with the flag: media colour, weight and type pass unjudged
  int32_t mode;
};

// Files each entry whose key the table knows under its slot; the last entry of a key wins.
void FileEntries(Negotiation& n, PageDeviceEntry* list) {
  size_t guard = 0;
  for (PageDeviceEntry* e = list; e && guard < 4096; e = e->next, ++guard) {
    const int index = FindPageDeviceKey(e->key, 0, kPageDeviceKeyCount - 1);
    if (index >= 0) n.filed[static_cast<size_t>(PageDeviceSlot(index))] = e;
  }
}

// The page size and orientation that the geometry is computed from; a width of -1 when none.
struct RequestedPage {
  float width = -1.0f;
  float height = -1.0f;
  int orientation = 0;
};

RequestedPage JudgePageSize(Negotiation& n) {
  RequestedPage page;
  if (PageDeviceEntry* e = n.filed[kOrientation]) {
    e->accepted = 1;
    page.orientation = e->value.integer;
  }
  if (PageDeviceEntry* e = n.filed[kPageSize]) {
    float w = -1.0f, h = -1.0f;
    Pair(e, w, h);
    page.width = w;
    page.height = h;
    if (n.inquire) e->accepted = 1;
  }
  Accept(n.filed[kInSlot], true);
  return page;
}

// The resolution and the colour model: either refused refuses the basic keys together.
void JudgeResolutionAndModel(Negotiation& n) {
  bool basicRejected = false;
  if (PageDeviceEntry* e = n.filed[kHWResolution]) {
    float x = 0, y = 0;
    Pair(e, x, y);
    const bool stock = (x == 360.0f || x == 720.0f) && (y == 360.0f || y == 720.0f);
    const bool accepted = (x >= 2 && x <= 35 && y == x) || stock;
    if (n.setMode) {
      n.engine->resolutionX = x;
      n.engine->resolutionY = y;
    }
    e->accepted = accepted ? 1 : 0;
    if (!accepted) {
      RejectBasicKeys(n.filed);
      basicRejected = true;
    }
  }
  if (PageDeviceEntry* e = n.filed[kProcessColorModel]; e && !basicRejected) {
    int model = -1;
    if (TextIs(e, "DeviceGray")) model = kModelGray;
    if (TextIs(e, "DeviceRGB")) model = kModelRgb;
    if (TextIs(e, "DeviceCMYK")) model = kModelCmyk;
    if (model < 0) {
      RejectBasicKeys(n.filed);
    } else {
      e->accepted = 1;
      if (n.setMode) n.engine->colorModel = model;
    }
  }
}

void JudgeSeparations(Negotiation& n) {
  EngineRecord* engine = n.engine;
  const PageDeviceEntry* separations = n.filed[kSeparations];
  const bool separationsTrue = separations && IsTrue(separations);
  if (PageDeviceEntry* e = n.filed[kSeparations]) {
    e->accepted = (!IsTrue(e) || engine->type == 1) ? 1 : 0;
    engine->packing = IsTrue(e) ? 2 : 0;
  }
  if (PageDeviceEntry* e = n.filed[kSeparationColorNames]) {
    const auto items = Elements(e);
    bool accepted = items.empty() || engine->type == 1;
    if (!separationsTrue) {
      if (engine->colorModel == kModelSeparations) {
        accepted = true;
      } else {
        const char* const* colourants = ColourantNames(engine->colorModel);
        accepted = true;
        for (const PageDeviceEntry* item : items)
          accepted = accepted && InList(ElementName(item), colourants);
      }
    }
    // A separations model takes its colourants from this list, so it may not be empty.
    if (engine->colorModel == kModelSeparations && items.empty()) accepted = false;
    e->accepted = accepted ? 1 : 0;
    if (n.setMode && accepted) StoreNameList(&engine->separationColorNames, e, 0, engine->colorModel);
  }
  if (PageDeviceEntry* e = n.filed[kSeparationOrder]) {
    e->accepted = 1;
    CheckSeparationOrder(n.filed, engine->colorModel, engine, n.mode);
  }
}

void JudgeMedia(Negotiation& n) {
  if (PageDeviceEntry* e = n.filed[kMediaColor]) {
    e->accepted = (n.lenient || IsNull(e) || TextIs(e, "White") || TextIs(e, "white")) ? 1 : 0;
  }
  if (PageDeviceEntry* e = n.filed[kMediaWeight]) e->accepted = (n.lenient || IsNull(e)) ? 1 : 0;
  if (PageDeviceEntry* e = n.filed[kMediaType]) {
    if (n.lenient || IsNull(e)) {
      e->accepted = 1;
    } else {
      DebugTrace("Media Name : %s\n", ElementName(e));
      e->accepted = SetMediaType(ElementName(e)) ? 1 : 0;
    }
  }
}

// Trays, bins, output type, copies and face-up, against the device's trays and bins.
void JudgeTraysAndOutput(Negotiation& n, const DeviceCaps& caps) {
  if (PageDeviceEntry* e = n.filed[kInputAttributes]) {
    e->accepted = (IsNull(e) || KeysBeginBelow(e, caps.inputTrays, true)) ? 1 : 0;
  }
  Accept(n.filed[kImagingBBox], true);
  if (PageDeviceEntry* e = n.filed[kOutputAttributes])
    e->accepted = KeysBeginBelow(e, caps.outputBins, false) ? 1 : 0;
  if (PageDeviceEntry* e = n.filed[kOutputType]) {
    e->accepted = (IsNull(e) || (e->type == KORVANE_PD_STRING && e->value.text[0] == '\0')) ? 1 : 0;
  }
  if (PageDeviceEntry* e = n.filed[kNumCopies]; e && (IsNull(e) || e->value.integer >= 0)) e->accepted = 1;
  Accept(n.filed[kOutputFaceUp], true);
}

// Margins, and the mirror and negative switches, which flip the call's copy of the device record.
void JudgePlacement(Negotiation& n, DeviceCaps& caps) {
  if (PageDeviceEntry* e = n.filed[kMargins]) {
    e->accepted = 1;
    float left = 0, top = 0;
    if (n.setMode && Pair(e, left, top)) {
      n.engine->marginLeft = TruncateToInt32(left);
      n.engine->marginTop = TruncateToInt32(top);
    }
  }
  Accept(n.filed[kPageOffset], true);
  Accept(n.filed[kImageShift], true);
  if (PageDeviceEntry* e = n.filed[kMirrorPrint]) {
    e->accepted = 1;
    if (IsTrue(e)) caps.mirrored = caps.mirrored == 0 ? 1 : 0;
  }
  if (PageDeviceEntry* e = n.filed[kNegativePrint]) {
    e->accepted = 1;
    if (IsTrue(e)) caps.invert = caps.invert == 0 ? 1 : 0;
  }
  Accept(n.filed[kExitJamRecovery], true);
}

// The output device and page, the device name and the rendering details.
void JudgeOutput(Negotiation& n, PrivateHandle* privateHandle) {
  if (PageDeviceEntry* e = n.filed[kOutputDevice]; e && (IsNull(e) || TextIs(e, "Printer"))) e->accepted = 1;
  if (PageDeviceEntry* e = n.filed[kOutputPageSlot]) {
    e->accepted = 1;
    if (privateHandle && privateHandle->setParameter)
      privateHandle->setParameter(kOutputPage, e->value.integer);
  }
  Accept(n.filed[kPageDeviceName], true);
  if (PageDeviceEntry* e = n.filed[kPostRendering]) {
    e->accepted = 1;
    if (!n.inquire && !IsNull(e)) {
      for (const PageDeviceEntry* item : Elements(e)) {
        if (SameName(item->key, "MediaType") && ElementName(item)) SetMediaType(ElementName(item));
      }
    }
  }
}

// Keys taken as they come, and the three that set job parameters.
void AcceptJobKeys(Negotiation& n, CPrinterSettings& settings) {
  for (int slot : {kOutSlot, kBookletDetails, kBindDetails, kTrim, kLaminate, kUseCIEColor}) {
    Accept(n.filed[static_cast<size_t>(slot)], true);
  }
  const std::pair<int, int> jobKeys[] = {
      {kDuplexSlot, kDuplex}, {kTumbleSlot, kTumble}, {kCollateSlot, kCollate}};
  for (auto [slot, param] : jobKeys) {
    if (PageDeviceEntry* e = n.filed[static_cast<size_t>(slot)]) {
      e->accepted = 1;
      settings.SetJobParam(e->value.integer, param);
    }
  }
}

// Judges the entries in a fixed order (later judgements read what earlier ones stored), then, in
// set mode with a page size, computes the page.
void SetPageDevice(EngineRecord* engine, PageDeviceEntry* list, int32_t mode, int32_t flag,
                   PrivateHandle* privateHandle) {
  if (!engine) return;
  CPrinterSettings settings;
  DeviceCaps caps{};
  settings.GetDeviceCaps(caps);
  Negotiation n{engine, {}, mode == 0, mode == 1, mode == 0 && flag != 0, mode};
  FileEntries(n, list);
  const RequestedPage page = JudgePageSize(n);
  JudgeResolutionAndModel(n);
  JudgeSeparations(n);
  JudgeMedia(n);
  JudgeTraysAndOutput(n, caps);
  JudgePlacement(n, caps);
  JudgeOutput(n, privateHandle);
  AcceptJobKeys(n, settings);
  if (n.setMode && page.width != -1.0f) {
    ComputePageGeometry(engine, page.width, page.height, page.orientation, caps, privateHandle);
  }
}

}  // namespace
}  // namespace korvane

extern "C" KORVANE_EXPORT void RIP_SetPageDevice(EngineRecord* engine, PageDeviceEntry* list, int32_t mode,
                                                 int32_t flag, PrivateHandle* privateHandle) {
  try {
    korvane::SetPageDevice(engine, list, mode, flag, privateHandle);
  } catch (...) {
    // Nothing more is judged; the entries keep the answers given so far.
  }
}
