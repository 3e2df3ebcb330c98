// The media table "cROMs\\MediaInfo" (one entry per media and mode), the option tables
// "cROMs\\OptionInfo" and "cROMs\\OptionInfoMat" (one entry per entry of each black-ink list) and the
// string tables made from the same list: 4000 media-type names, 6112 mode texts, 6001 and 6003 by
// list number, 6011 by media code.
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

std::string ProfileName(const Media& media) {
  return "Chromvale_" + std::to_string(media.code) + ".icc";
}

bool WriteMedia(const DataContext& context) {
  const auto source = ReadMedia(context);
  if (!source) return false;
  ByteWriter table;
  ByteWriter photoOptions;
  ByteWriter matteOptions;
  int entries = 0;
  int photoEntries = 0;
  int matteEntries = 0;
  std::vector<std::string> names;          // table 4000: the media-type names, one per entry
  std::vector<std::string> modeTexts;      // table 6112: by media index + 1
  std::vector<std::string> photoProfiles;  // table 6001: by photo-list number
  std::vector<std::string> matteCodes;     // table 6003: by matte-list number
  table.LE16(static_cast<uint16_t>(source->media.size() * source->modes.size()));
  for (const Media& media : source->media) {
    for (const Mode& mode : source->modes) {
      const int pageX = std::min(mode.horizontal, kPageResolutionCap);
      const int pageY = std::min(mode.vertical, kPageResolutionCap);
      if (mode.horizontal % pageX != 0 || mode.vertical % pageY != 0 || mode.vertical / pageY > 2) {
        return Fail("mode " + ModeName(mode) + " is no whole multiple of its page resolution");
      }
      const int16_t shorts[13] = {
          static_cast<int16_t>(media.code),
          -1,  // weave media type: the weave data's rows serve every media
          0,   // media group
          0,
          static_cast<int16_t>(mode.horizontal / pageX),
          static_cast<int16_t>(mode.vertical / pageY),
          static_cast<int16_t>(mode.bits),
          0,
          static_cast<int16_t>(mode.number),
          static_cast<int16_t>(media.code),  // calibration media number
          static_cast<int16_t>(media.lists),
          static_cast<int16_t>(media.roll),
          static_cast<int16_t>(media.sheet),
      };
      for (int16_t value : shorts) table.LE16(static_cast<uint16_t>(value));
      ++entries;
      names.push_back(std::string(1, media.letter) + std::to_string(media.code) + "_" + ModeName(mode));
      modeTexts.push_back(media.name + ", " + ModeName(mode) + " dpi");
      for (int value : media.options) {
        if (media.lists & kPhotoList) photoOptions.U8(static_cast<uint8_t>(value));
        if (media.lists & kMatteList) matteOptions.U8(static_cast<uint8_t>(value));
      }
      if (media.lists & kPhotoList) {
        ++photoEntries;
        photoProfiles.push_back(ProfileName(media));
      }
      if (media.lists & kMatteList) {
        ++matteEntries;
        matteCodes.push_back(std::to_string(media.code));
      }
    }
  }
  if (entries > 512 || photoEntries > 127 || matteEntries > 127) return Fail("too many media entries");

  // Table 6011: media profile names by the three-digit code, so it runs up to the largest code.
  int largest = 0;
  for (const Media& media : source->media) largest = std::max(largest, media.code);
  std::vector<std::string> byCode(static_cast<size_t>(largest));
  for (const Media& media : source->media) byCode[static_cast<size_t>(media.code - 1)] = ProfileName(media);

  ByteWriter photo;
  photo.U8(static_cast<uint8_t>(photoEntries));
  photo.Bytes(photoOptions.bytes());
  ByteWriter matte;
  matte.U8(static_cast<uint8_t>(matteEntries));
  matte.Bytes(matteOptions.bytes());
  return WriteResource(context.printer, "cROMs\\MediaInfo", table.bytes()) &&
         WriteResource(context.printer, "cROMs\\OptionInfo", photo.bytes()) &&
         WriteResource(context.printer, "cROMs\\OptionInfoMat", matte.bytes()) &&
         WriteResource(context.printer, "STR\\STR04000.bin", StringTable(names)) &&
         WriteResource(context.printer, "STR\\STR06112.bin", StringTable(modeTexts)) &&
         WriteResource(context.printer, "STR\\STR06001.bin", StringTable(photoProfiles)) &&
         WriteResource(context.printer, "STR\\STR06003.bin", StringTable(matteCodes)) &&
         WriteResource(context.printer, "STR\\STR06011.bin", StringTable(byCode));
}

const RegisterWriter kMedia("frame-media", &WriteMedia);

}  // namespace
}  // namespace korvane::mkdata
