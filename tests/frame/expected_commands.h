// The printer commands the tests expect, written out from the command tables for the test printer
// of module_host.cpp (media entry 0: roll setting 5, sheet setting 20; option entry 0: density -5,
// PH 5, DR 3, SN130 9 + 71, SN5 -2, SN128 2, SN133 7, SN1 4).
#pragma once

#include <string>

#include "module_host.h"

namespace korvane::testing {

inline Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}
inline Bytes SN(int a, int n) {
  return Hex({0x53, 0x4E, 0x03, 0x00, 0x00, a, n});
}
inline Bytes Remote1(int c0, int c1, int n) {
  return Hex({c0, c1, 0x02, 0x00, 0x00, n});
}
inline Bytes Le32(uint32_t v) {
  return Hex({static_cast<int>(v & 0xFF), static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v >> 16 & 0xFF),
              static_cast<int>(v >> 24)});
}

inline const Bytes kReset = Hex({0x1B, 0x40});
inline const Bytes kEnterRemote =
    Hex({0x1B, 0x28, 0x52, 0x08, 0x00, 0x00, 'R', 'E', 'M', 'O', 'T', 'E', '1'});
inline const Bytes kExitRemote = Hex({0x1B, 0x00, 0x00, 0x00});
inline const Bytes kFormFeed = Hex({0x0C});
inline const Bytes kIR2 = Remote1('I', 'R', 2);
inline const Bytes kJE = Hex({0x4A, 0x45, 0x01, 0x00, 0x00});
inline const Bytes kLD = Hex({0x4C, 0x44, 0x00, 0x00});

inline Bytes EndOfJob() {
  return Cat({kReset, kEnterRemote, kIR2, kJE, kLD, kExitRemote});
}
inline Bytes AbortJob() {
  return Cat({kReset, kEnterRemote, Remote1('A', 'C', 0x41), kExitRemote, kFormFeed, kEnterRemote, kIR2, kJE,
              kLD, kExitRemote});
}

// The job sequence; sheet feed (paper source 0) unless roll, which is paper source 1.
inline Bytes JobSequence(bool roll = false) {
  return Cat({
      Bytes(16384, 0x11),
      kReset,
      kEnterRemote,
      Cat({Hex({0x4A, 0x53, 18, 0x00, 0x00, 0x00, 0x00}), Text("VANTO Soft RIP"), Hex({0x00})}),
      Cat({Hex({0x4A, 0x55, 6, 0x00, 0x00, 0x00, 0x00}), Text("RIP")}),
      Cat({Hex({0x4A, 0x48, 9, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00}), Text("RIP")}),
      Remote1('I', 'R', 3),
      roll ? SN(0xB0, 5) : SN(0xB0, 20),  // sheet setting 20 also sets the head to 4
      SN(0x01, 4),
      SN(0x08, 0),
      SN(0x02, 0),
      SN(0x03, 0),
      SN(0x04, 0),
      SN(0x05, 16),  // SN5 selector -2
      SN(0x09, 0),
      SN(0x82, 80),
      SN(0x84, 0),
      SN(0x85, 7),
      SN(0x80, 1),  // SN128 selector 2: (1, 150)
      SN(0x81, 150),
      SN(0x07, 0),
      Hex({0x45, 0x58, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00}),
      Hex({0x46, 0x50, 0x03, 0x00, 0x00, 0x00, 0x00}),
      Hex({0x44, 0x52, 0x04, 0x00, 0x00, 0x40, 0x2C, 0x01}),  // 3 x 100 = 300
      Hex({0x44, 0x52, 0x04, 0x00, 0x00, 0x01, 0x00, 0x00}),
      Remote1('I', 'K', 0x31),
      Hex({0x45, 0x58, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00}),
      Remote1('A', 'C', 0),
      Remote1('A', 'C', 0x40),
      Remote1('P', 'H', roll ? 5 : 4),
      roll ? Hex({0x50, 0x50, 0x03, 0x00, 0x00, 2, 0}) : Hex({0x50, 0x50, 0x03, 0x00, 0x00, 3, 1}),
      kExitRemote,
  });
}

// The page set-up: v = vertical dots per inch, units 2880 / v and 2880 / h, then page length V x L / 72,
// format top and bottom, paper width and length in vertical dots, colour mode k.
struct PageSetup {
  int h = 720, v = 720;
  uint32_t pageLength, top, bottom, width, length;
  int k = 1;
};
inline Bytes PageSequence(const PageSetup& p) {
  return Cat({Hex({0x1B, 0x28, 0x47, 0x01, 0x00, 0x01}),
              Hex({0x1B, 0x28, 0x55, 0x05, 0x00, 2880 / p.v, 2880 / p.v, 2880 / p.h, 0x40, 0x0B}),
              Hex({0x1B, 0x55, 0x31}), Hex({0x1B, 0x28, 0x43, 0x04, 0x00}), Le32(p.pageLength),
              Hex({0x1B, 0x28, 0x63, 0x08, 0x00}), Le32(p.top), Le32(p.bottom),
              Hex({0x1B, 0x28, 0x53, 0x08, 0x00}), Le32(p.width), Le32(p.length),
              Hex({0x1B, 0x28, 0x4B, 0x02, 0x00, 0x00, p.k})});
}

// A 50 x 100 point gray page at 720 dpi: 428 x 874 pixels (margins 36 + 36 across, 36 + 90 down),
// 1000 dots long, format 90 to 90 + 874, paper 500 x 1000 dots.
inline Bytes SmallGrayPage() {
  return PageSequence({720, 720, 1000, 90, 964, 500, 1000, 1});
}

}  // namespace korvane::testing
