/*
 * Builds page-device entries that refer to one another and to their texts by raw pointer. The
 * storage is deques, because appending to a deque leaves its existing elements where they are, so
 * pointers and returned references survive later additions. Entries of the list itself stay
 * unlinked until Head runs, so it belongs after the last addition.
 */
#include "page_device_list.h"

namespace korvane::test_support {

PageDeviceEntry& EntryList::Add(const char* key, int16_t type) {
  texts_.emplace_back(key);
  PageDeviceEntry& e = entries_.emplace_back();
  // Points into the list's own copy, so the caller's key may go away. A short string can hold its
  // characters inside the string object, so that object must not move either.
  e.key = texts_.back().data();
  e.type = type;
  e.accepted = 7;  // neither answer, so an unjudged entry shows
  return e;
}

PageDeviceEntry& EntryList::Pair(const char* key, float a, float b) {
  PageDeviceEntry& e = Add(key, KORVANE_PD_PAIR);
  e.value.real = a;
  e.second = b;
  return e;
}

PageDeviceEntry& EntryList::Name(const char* key, const std::string& value) {
  PageDeviceEntry& e = Add(key, KORVANE_PD_STRING);
  texts_.push_back(value);
  e.value.text = texts_.back().data();
  return e;
}

PageDeviceEntry& EntryList::Bool(const char* key, bool value) {
  PageDeviceEntry& e = Add(key, KORVANE_PD_BOOLEAN);
  e.value.integer = value ? 1 : 0;
  return e;
}

PageDeviceEntry& EntryList::Integer(const char* key, int32_t value) {
  PageDeviceEntry& e = Add(key, KORVANE_PD_INTEGER);
  e.value.integer = value;
  return e;
}

PageDeviceEntry& EntryList::Null(const char* key) {
  return Add(key, KORVANE_PD_NULL);
}

PageDeviceEntry& EntryList::Dictionary(const char* key, const std::vector<std::string>& keys) {
  PageDeviceEntry& e = Add(key, KORVANE_PD_DICTIONARY);
  auto& items = elements_.emplace_back();
  for (const std::string& k : keys) {
    texts_.push_back(k);
    PageDeviceEntry& item = items.emplace_back();
    item.key = texts_.back().data();
    item.type = KORVANE_PD_INTEGER;
    item.value.integer = 1;
  }
  // Links are set once all items exist: three keys give 0 to 1 and 1 to 2. Writing i + 1 < size()
  // rather than i < size() - 1 keeps an empty list from wrapping round to a huge bound.
  for (size_t i = 0; i + 1 < items.size(); ++i) items[i].next = &items[i + 1];
  e.value.first = items.empty() ? nullptr : &items[0];
  return e;
}

PageDeviceEntry& EntryList::Names(const char* key, const std::vector<std::string>& names) {
  PageDeviceEntry& e = Add(key, KORVANE_PD_ARRAY);
  auto& items = elements_.emplace_back();
  for (const std::string& n : names) {
    texts_.push_back(n);
    PageDeviceEntry& item = items.emplace_back();
    item.type = KORVANE_PD_STRING;
    item.value.text = texts_.back().data();
  }
  for (size_t i = 0; i + 1 < items.size(); ++i) items[i].next = &items[i + 1];
  e.value.first = items.empty() ? nullptr : &items[0];
  return e;
}

// Relinks the whole chain on each call, so entries added after an earlier Head are joined by the
// next one.
PageDeviceEntry* EntryList::Head() {
  for (size_t i = 0; i + 1 < entries_.size(); ++i) entries_[i].next = &entries_[i + 1];
  return entries_.empty() ? nullptr : &entries_[0];
}

}  // namespace korvane::test_support
