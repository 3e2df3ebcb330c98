#include "imaging/common/records.h"

#include <algorithm>
#include <iterator>

namespace korvane::imaging {

const void* ResDirFind(int32_t id, const ResourceDirectory* directory) {
  if (directory == nullptr) return nullptr;
  const int32_t count = std::clamp(directory->count, int32_t{0}, ResourceDirectory::kCapacity);
  for (int32_t i = 0; i < count; ++i) {
    if (directory->entries[i].id == id) return directory->entries[i].value;
  }
  return nullptr;
}

const void* ResDirFind(int32_t id, const EngineCreateRecord* record) {
  return record == nullptr ? nullptr : ResDirFind(id, record->resources);
}

int32_t Ht1InkCount(int32_t inkSystem) {
  // Ink systems 1 to 9 are the ink sets: four inks (1, 5), six (3), seven (4, 6, 7) or all eight
  // (9); 0, 2 and 8 name no set the colour engines print with.
  constexpr int32_t kInksOfSet[] = {-1, 4, -1, 6, 7, 4, 7, 7, -1, 8};
  if (inkSystem < 0 || inkSystem >= static_cast<int32_t>(std::size(kInksOfSet))) return -1;
  return kInksOfSet[inkSystem];
}

}  // namespace korvane::imaging
