// A host's page-device list: entries chained in order, with every key, text and element living as
// long as the list does.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "korvane/korvane.h"

namespace korvane::test_support {

class EntryList {
 public:
  PageDeviceEntry& Pair(const char* key, float a, float b);
  PageDeviceEntry& Name(const char* key, const std::string& value);
  PageDeviceEntry& Bool(const char* key, bool value);
  PageDeviceEntry& Integer(const char* key, int32_t value);
  PageDeviceEntry& Null(const char* key);
  // A dictionary whose elements have these keys (integer values 1).
  PageDeviceEntry& Dictionary(const char* key, const std::vector<std::string>& keys);
  // An array of names.
  PageDeviceEntry& Names(const char* key, const std::vector<std::string>& names);
  // The first entry, with the chain made; null for an empty list.
  PageDeviceEntry* Head();

 private:
  PageDeviceEntry& Add(const char* key, int16_t type);
  std::deque<PageDeviceEntry> entries_;
  std::deque<std::deque<PageDeviceEntry>> elements_;
  std::deque<std::string> texts_;
};

}  // namespace korvane::test_support
