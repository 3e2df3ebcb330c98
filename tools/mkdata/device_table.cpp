// The device record "cROMs\\cROMs" (108 bytes, little-endian) from data/printer/device.txt.
#include <cstdio>
#include <string>
#include <vector>

#include "base/byte_writer.h"
#include "data_writer.h"
#include "frame_sources.h"
#include "platform/file.h"

namespace korvane::mkdata {
namespace {

struct DeviceField {
  const char* name;
  int offset;
  int size;  // bytes: 4, 2 or 1
};

// The offsets leave gaps, such as bytes 24 to 31. No name covers them, so they keep the zeros the
// record starts with.
constexpr DeviceField kDeviceFields[] = {
    {"resolution_x", 0, 4},        {"resolution_y", 4, 4},
    {"media_width", 8, 4},         {"media_height", 12, 4},
    {"pixel_width", 16, 4},        {"pixel_height", 20, 4},
    {"margin_left", 32, 4},        {"margin_top", 36, 4},
    {"band_height", 40, 4},        {"input_trays", 44, 4},
    {"output_bins", 48, 4},        {"invert", 56, 1},
    {"long_edge_scan", 57, 1},     {"origin_leading_edge", 58, 1},
    {"mirrored", 59, 1},           {"number_of_buffers", 60, 1},
    {"device_flag", 61, 1},        {"band_plane_count", 64, 1},
    {"weave_plane_count", 65, 1},  {"type", 68, 1},
    {"color_model", 69, 1},        {"packing", 70, 1},
    {"bits_per_color", 71, 1},     {"device_value", 74, 2},
    {"min_page_width", 80, 4},     {"min_page_height", 84, 4},
    {"printable_width", 88, 4},    {"printable_height", 92, 4},
    {"centring_mode", 96, 4},      {"margin_left_720", 100, 2},
    {"margin_top_720", 102, 2},    {"margin_right_720", 104, 2},
    {"margin_bottom_720", 106, 2},
};

// Reads lines of the form "name: value" in any order. A name that is not given leaves its bytes at
// zero, a repeated one takes its last value, and an unknown name or a bad number stops the writer
// before anything is written.
bool WriteDevice(const DataContext& context) {
  const auto text = ReadText(platform::JoinPath(context.source, "printer/device.txt"));
  if (!text) return Fail("data/printer/device.txt is missing");
  std::vector<uint8_t> record(108, 0);
  for (const std::string& line : Lines(*text)) {
    const size_t colon = line.find(':');
    // Without a colon substr takes the whole line as the key; value is then empty, so the line is
    // refused below.
    const std::string key(Trim(std::string_view(line).substr(0, colon)));
    const auto value =
        colon == std::string::npos ? std::nullopt : Number(std::string_view(line).substr(colon + 1));
    const DeviceField* field = nullptr;
    for (const DeviceField& f : kDeviceFields) {
      if (key == f.name) field = &f;
    }
    if (!field || !value) return Fail("device.txt: cannot read \"" + line + "\"");
    for (int i = 0; i < field->size; ++i) {
      const int at = field->offset + i;
      // Lowest byte first: 720 is 0x02D0 and a 2-byte field gets D0 02. The cast to unsigned makes
      // negative numbers two's complement, so -1 fills the field with FF.
      record[static_cast<size_t>(at)] = static_cast<uint8_t>(static_cast<uint32_t>(*value) >> (8 * i));
    }
  }
  return WriteResource(context.printer, "cROMs\\cROMs", record);
}

const RegisterWriter kDevice("frame-device", &WriteDevice);

}  // namespace
}  // namespace korvane::mkdata
