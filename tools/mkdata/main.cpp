// korvane-mkdata --data DIR --out DIR: writes the default resource folder, DIR/printer and
// DIR/common, from the readable sources in data/. The same sources give the same bytes every time.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "data_writer.h"
#include "platform/file.h"

namespace korvane::mkdata {
namespace {

// Writers register themselves in a shared map during static initialisation, and main then runs
// them one after another on the same folders, stopping at the first failure. The map is a local
// static, so it exists at the first registration whatever order the files are initialised in. It
// is sorted by name, which keeps the run order independent of the registration order.
std::map<std::string, WriteFn>& Writers() {
  static std::map<std::string, WriteFn> writers;
  return writers;
}

}  // namespace

RegisterWriter::RegisterWriter(const char* name, WriteFn write) {
  // A second registration under the same name replaces the first.
  Writers()[name] = write;
}

bool WriteResource(const std::string& folder, std::string_view relative, std::span<const uint8_t> data) {
  const std::string path = platform::NativePath(platform::JoinPath(folder, relative));
  const size_t slash = path.rfind('/');
  // The relative path can name subfolders, so everything before the last slash is made before the
  // file is written.
  if (slash != std::string::npos && !platform::MakeDirectories(path.substr(0, slash))) return false;
  return platform::WriteFileAtomically(path, data);
}

bool WriteResource(const std::string& folder, std::string_view relative, std::string_view text) {
  return WriteResource(folder, relative,
                       std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace korvane::mkdata

int main(int argc, char** argv) {
  using namespace korvane;
  mkdata::DataContext context;
  std::string out;
  // Arguments are read in pairs: an unknown option is skipped with its value, and a last one
  // without a value is ignored, so "--data a --out" ends in the usage message.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--data") == 0) {
      context.source = argv[i + 1];
    } else if (std::strcmp(argv[i], "--out") == 0) {
      out = argv[i + 1];
    }
  }
  if (context.source.empty() || out.empty()) {
    std::fprintf(stderr, "usage: korvane-mkdata --data DIR --out DIR\n");
    return 2;
  }
  context.printer = platform::JoinPath(out, "printer");
  context.common = platform::JoinPath(out, "common");
  if (!platform::MakeDirectories(context.printer) || !platform::MakeDirectories(context.common)) {
    std::fprintf(stderr, "korvane-mkdata: cannot make the folders under %s\n", out.c_str());
    return 1;
  }
  for (const auto& [name, write] : mkdata::Writers()) {
    if (!write(context)) {
      std::fprintf(stderr, "korvane-mkdata: writing the %s data failed\n", name.c_str());
      return 1;
    }
  }
  return 0;
}
