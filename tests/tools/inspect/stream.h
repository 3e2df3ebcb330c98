// Hand-made command streams for the inspector's tests. Every helper appends one command and
// remembers where it began, so a test can name the offset at which a refusal must point.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace korvane::inspect::testing {

struct Stream {
  struct Command {
    size_t start, end;
    bool remote;  // inside remote mode: a job cut off here never left it
    bool row;     // a raster row: the block it belongs to is not complete before it
  };
  std::vector<uint8_t> bytes;
  std::vector<Command> commands;
  bool in_remote = false;

  Stream& Add(std::initializer_list<int> command, bool row = false) {
    const size_t start = bytes.size();
    for (const int b : command) bytes.push_back(static_cast<uint8_t>(b));
    commands.push_back({start, bytes.size(), in_remote, row});
    return *this;
  }
  Stream& Add(const std::vector<uint8_t>& command, bool row = false) {
    const size_t start = bytes.size();
    bytes.insert(bytes.end(), command.begin(), command.end());
    commands.push_back({start, bytes.size(), in_remote, row});
    return *this;
  }
  size_t Next() const { return bytes.size(); }

  static std::vector<uint8_t> LE32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
  }
  static std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }

  // Units on the 2880 base: page and vertical unit 2880 / v, horizontal 2880 / h.
  Stream& Units(int h, int v) {
    return Add({0x1B, 0x28, 0x55, 5, 0, 2880 / v, 2880 / v, 2880 / h, 0x40, 0x0B});
  }
  // Raster resolution on the 14400 base.
  Stream& Resolution(int vertical_step, int horizontal_step) {
    return Add({0x1B, 0x28, 0x44, 4, 0, 0x40, 0x38, vertical_step, horizontal_step});
  }
  Stream& Feed(int32_t lines) { return Add(Join({{0x1B, 0x28, 0x76, 4, 0}, LE32(lines)})); }
  Stream& Feed16(int lines) { return Add({0x1B, 0x28, 0x76, 2, 0, lines & 0xFF, (lines >> 8) & 0xFF}); }
  Stream& X(int32_t column) { return Add(Join({{0x1B, 0x28, 0x24, 4, 0}, LE32(column)})); }
  Stream& Header(int colour, int compression, int bits, int row_bytes, int rows) {
    return Add(
        {0x1B, 0x69, colour, compression, bits, row_bytes & 0xFF, row_bytes >> 8, rows & 0xFF, rows >> 8});
  }
  Stream& Row(std::initializer_list<int> data) { return Add(data, true); }
  Stream& CarriageReturn() { return Add({0x0D}); }
  Stream& FormFeed() { return Add({0x0C}); }
  Stream& Reset() { return Add({0x1B, 0x40}); }
  Stream& EnterRemote() {
    Add({0x1B, 0x28, 0x52, 8, 0, 0, 'R', 'E', 'M', 'O', 'T', 'E', '1'});
    in_remote = true;
    return *this;
  }
  Stream& Remote(const char* name, std::initializer_list<int> parameters) {
    std::vector<uint8_t> c{static_cast<uint8_t>(name[0]), static_cast<uint8_t>(name[1]),
                           static_cast<uint8_t>(parameters.size()), 0};
    for (const int p : parameters) c.push_back(static_cast<uint8_t>(p));
    return Add(c);
  }
  Stream& ExitRemote() {
    Add({0x1B, 0, 0, 0});  // still counts as inside: a job cut off before it never left
    in_remote = false;
    return *this;
  }
};

}  // namespace korvane::inspect::testing
