// Page-device negotiation: which of the host's entries the module accepts, and what they set.
#pragma once

#include "korvane/korvane.h"

namespace korvane {

inline constexpr int kPageDeviceKeyCount = 44;

// The table index of key, or -1. low and high bound the search (0 and 43 for the whole table).
int FindPageDeviceKey(const char* key, int low, int high);
// The slot of table index i.
int PageDeviceSlot(int index);
// The null-terminated list of keys handled beyond the basic ones.
char** BuildExtraKeyList();
// The colourant names of a colour model, null-terminated; null for a model without names.
const char* const* ColourantNames(int colorModel);
// Replaces the stored name list *list by copies of the entry's array elements.
void StoreNameList(KorvaneNameList** list, const PageDeviceEntry* entry, int unused, int colorModel);
// Releases every name list the module made.
void FreeNameLists();

}  // namespace korvane
