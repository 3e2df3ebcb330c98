#include "media.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/file.h"
#include "platform/system.h"

namespace korvane::print {
namespace {

// The media table: a 16-bit count, then 13 signed 16-bit values per entry, little-endian.
constexpr size_t kEntryBytes = 26;
constexpr size_t kCodeOffset = 0;    // the three digits of the media's name
constexpr size_t kListsOffset = 20;  // bit 0: listed for photo black, bit 1: for matte black
constexpr int kPhotoList = 1, kMatteList = 2;

int16_t Le16(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

std::vector<std::string> MediaList::Kinds() const {
  std::vector<std::string> kinds;
  for (const std::string& n : types) {
    const std::string kind = n.substr(0, n.find('_'));
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
  }
  return kinds;
}

std::vector<std::string> MediaList::ModesOf(const std::string& kind) const {
  std::vector<std::string> modes;
  for (const std::string& n : types) {
    if (n.size() > kind.size() + 1 && n.compare(0, kind.size() + 1, kind + "_") == 0)
      modes.push_back(n.substr(kind.size() + 1));
  }
  return modes;
}

// The quoted strings of the media-name table.
MediaList ReadMediaList(const std::string& resources) {
  MediaList list;
  for (const char* root : {"common", "printer"}) {
    auto bytes = platform::ReadWholeFile(platform::JoinPath(resources, root) + "/STR/STR04000.bin");
    if (!bytes) continue;
    std::string text(bytes->begin(), bytes->end());
    for (size_t at = text.find('"'); at != std::string::npos;) {
      const size_t end = text.find('"', at + 1);
      if (end == std::string::npos) break;
      list.types.push_back(text.substr(at + 1, end - at - 1));
      at = text.find('"', end + 1);
    }
    if (!list.types.empty()) break;
  }
  return list;
}

bool MediumWantsMatte(const std::string& resources, const std::string& mediaType) {
  const size_t digits = mediaType.find_first_of("0123456789");
  if (digits == std::string::npos) return false;
  const int code = std::atoi(mediaType.c_str() + digits);
  auto table = platform::ReadWholeFile(platform::JoinPath(resources, "printer") + "/cROMs/MediaInfo");
  if (!table || table->size() < 2) return false;
  const int count = Le16(*table, 0);
  for (int i = 0; i < count && 2 + (static_cast<size_t>(i) + 1) * kEntryBytes <= table->size(); ++i) {
    const size_t at = 2 + static_cast<size_t>(i) * kEntryBytes;
    if (Le16(*table, at + kCodeOffset) != code) continue;
    const int lists = Le16(*table, at + kListsOffset) & 0xFF;
    return (lists & kMatteList) != 0 && (lists & kPhotoList) == 0;
  }
  return false;
}

bool WriteSimulatedReply(const std::string& path, bool matte, std::string& error) {
  // A text reply: state 04, seven ink levels of 100 (hexadecimal 64), and the ink set, whose first
  // character 5 means photo black; any other means matte black, the variant chosen by the
  // character 30 places after the tag.
  std::string reply = "ST:04;IQ:64646464646464;INK:";
  reply += matte ? "1" + std::string(30, '0') : "5" + std::string(30, '0');
  reply += ";";
  if (!platform::WriteFileAtomically(path, std::vector<uint8_t>(reply.begin(), reply.end())) ||
      !platform::SetEnvironmentValue("KORVANE_STATUS_REPLY", path)) {
    error = "cannot write the simulated printer's status reply " + path;
    return false;
  }
  return true;
}

}  // namespace korvane::print
