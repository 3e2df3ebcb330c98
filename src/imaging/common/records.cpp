#include "imaging/common/records.h"

#include <algorithm>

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
  switch (inkSystem) {
    case 1:
    case 5:
      return 4;
    case 3:
      return 6;
    case 4:
    case 6:
    case 7:
      return 7;
    case 9:
      return 8;
    default:
      return -1;
  }
}

}  // namespace korvane::imaging
