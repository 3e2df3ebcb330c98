// The string tables given word for word: data/strings/STRnnnnn.txt to "STR\\STRnnnnn.bin".
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/byte_writer.h"
#include "data_writer.h"
#include "frame_sources.h"
#include "platform/file.h"

namespace korvane::mkdata {
namespace {

// Stops at the first file that is misnamed or cannot be copied; the tables before it in name order
// have been written by then.
bool WriteStrings(const DataContext& context) {
  const std::string folder = platform::JoinPath(context.source, "strings");
  auto names = platform::ListDirectory(folder);
  // Sorting makes the order of writing, and which bad file is reported first, independent of the
  // order in which the directory is listed.
  std::sort(names.begin(), names.end());
  if (names.empty()) return Fail("data/strings holds no tables");
  for (const std::string& name : names) {
    // STR05000.txt becomes STR\STR05000.bin.
    if (name.size() != 12 || name.rfind("STR", 0) != 0 || name.substr(8) != ".txt") {
      return Fail("data/strings/" + name + " is not named STRnnnnn.txt");
    }
    const auto text = ReadText(platform::JoinPath(folder, name));
    // The first eight characters are the table's name without its ending.
    if (!text || !WriteResource(context.printer, "STR\\" + name.substr(0, 8) + ".bin", *text)) {
      return Fail("cannot copy data/strings/" + name);
    }
  }
  return true;
}

const RegisterWriter kStrings("frame-strings", &WriteStrings);

}  // namespace
}  // namespace korvane::mkdata
