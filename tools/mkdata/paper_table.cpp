// The big-endian paper-size table "cROMs\\Paper_Size" from data/printer/papers.txt.
#include <cstdio>
#include <string>
#include <vector>

#include "base/byte_writer.h"
#include "data_writer.h"
#include "frame_sources.h"
#include "platform/file.h"

namespace korvane::mkdata {
namespace {

bool WritePapers(const DataContext& context) {
  const auto papers = ReadPapers(context);
  if (!papers) return false;
  // Two entries more than the PPD lists: the reader never looks up the last two.
  ByteWriter table;
  table.BE16(static_cast<uint16_t>(papers->size() + 2));
  for (const Paper& paper : *papers) {
    table.BE32(static_cast<uint32_t>(paper.width));
    table.BE32(static_cast<uint32_t>(paper.height));
  }
  table.Fill(0, 16);
  return WriteResource(context.printer, "cROMs\\Paper_Size", table.bytes());
}

const RegisterWriter kPapers("frame-papers", &WritePapers);

}  // namespace
}  // namespace korvane::mkdata
