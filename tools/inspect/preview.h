// The page images of a preview job: a folder of raw RGB pages (0001.RAW, 0002.RAW, ...) and the
// index PrevInfo.DAT that gives each page's pixel size, all numbers big-endian.
#pragma once

#include <string>
#include <vector>

#include "inspect.h"

namespace korvane::inspect {

// The pages that the index of the folder lists, or with a page image named (0002.RAW) that page
// alone; false with a reason when the index or an image cannot be read or does not hold its page.
bool ReadPreview(const std::string& path, std::vector<Picture>& pages, std::string& why);

}  // namespace korvane::inspect
