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

}  // namespace korvane::imaging
