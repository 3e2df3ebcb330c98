// The frame's tables from data/printer and data/strings: the device record "cROMs\cROMs", the
// media table "cROMs\MediaInfo", the option tables "cROMs\OptionInfo" and "cROMs\OptionInfoMat",
// the paper-size table "cROMs\Paper_Size", the PPD "cROMs\PPDFile" and the string tables
// "STR\STRnnnnn.bin", the given ones word for word and the ones made from the media list.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_writer.h"
#include "data_writer.h"
#include "platform/file.h"

namespace korvane::mkdata {
namespace {

// Modes finer than this are described to the page as 720 and by a whole multiple in the media
// table: 1440 becomes 720 with factor 2.
constexpr int kPageResolutionCap = 720;
// The list values are separate bits, so a media can be in both lists with the value 3, and
// WriteMedia tests them with &.
constexpr uint8_t kPhotoList = 1;
constexpr uint8_t kMatteList = 2;

// Always answers false, for use as the return value of a writer. The readers that return an
// optional call it for the message and then return nullopt themselves.
bool Fail(const std::string& why) {
  std::fprintf(stderr, "korvane-mkdata: frame tables: %s\n", why.c_str());
  return false;
}

std::optional<std::string> ReadText(const std::string& path) {
  // The bytes are taken over unchanged, line ends included, which lets WriteStrings use this for
  // exact copies.
  auto bytes = platform::ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::string_view Trim(std::string_view text) {
  // Carriage returns count as blanks, so sources with Windows line ends read the same. The result
  // is a view into the caller's text and must not outlive it.
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// The lines of a source without comments and blank lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t hash = line.find('#');
    // The view points into line, which the next getline overwrites, so emplace_back makes a string
    // of its own from it.
    const std::string_view kept = Trim(std::string_view(line).substr(0, hash));
    if (!kept.empty()) lines.emplace_back(kept);
  }
  return lines;
}

std::optional<int> Number(std::string_view token) {
  token = Trim(token);
  int value = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  // from_chars stops at the first character it cannot use; comparing end with the end of the token
  // turns leftovers into a failure instead of a shortened number.
  if (token.empty() || error != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return value;
}

// Splits "a, "b, c", d" at commas outside quotes; quotes are removed.
std::vector<std::string> Fields(std::string_view text) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      // A quote only switches the state and is not copied, so a comma between two quotes stays in
      // its field.
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  for (std::string& field : out) field = std::string(Trim(field));
  return out;
}

// "360 x 720" -> {360, 720}.
std::optional<std::pair<int, int>> Size(std::string_view text) {
  // Splits at the first 'x'. Number trims both halves, so "360x720" and "360 x 720" give the same
  // pair.
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto a = Number(text.substr(0, x));
  const auto b = Number(text.substr(x + 1));
  if (!a || !b) return std::nullopt;
  return std::make_pair(*a, *b);
}

// ---- device record ----

struct DeviceField {
  const char* name;
  int offset;
  int size;  // bytes: 4, 2 or 1
};

// Each name is a key of device.txt with its place in the 108 bytes. The last entry ends at 106 + 2
// = 108, the size of the record, and a field added here must stay within it.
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

bool WriteDevice(const DataContext& context) {
  const auto text = ReadText(platform::JoinPath(context.source, "printer/device.txt"));
  if (!text) return Fail("data/printer/device.txt is missing");
  // Zeroed first, so the gaps between fields and the names missing from the source have a fixed
  // value.
  std::vector<uint8_t> record(108, 0);
  for (const std::string& line : Lines(*text)) {
    const size_t colon = line.find(':');
    const std::string key(Trim(std::string_view(line).substr(0, colon)));
    const auto value =
        colon == std::string::npos ? std::nullopt : Number(std::string_view(line).substr(colon + 1));
    const DeviceField* field = nullptr;
    for (const DeviceField& f : kDeviceFields) {
      // The names are unique, so searching on after a hit does no harm.
      if (key == f.name) field = &f;
    }
    if (!field || !value) return Fail("device.txt: cannot read \"" + line + "\"");
    for (int i = 0; i < field->size; ++i) {
      // Shifts by 8 bits per byte, lowest first. A 4-byte value of 1440 (0x05A0) is stored as A0
      // 05 00 00, and a 1-byte field takes the lowest byte alone.
      record[static_cast<size_t>(field->offset + i)] =
          static_cast<uint8_t>(static_cast<uint32_t>(*value) >> (8 * i));
    }
  }
  return WriteResource(context.printer, "cROMs\\cROMs", record);
}

// ---- media, modes and the tables made from them ----

struct Mode {
  int number, horizontal, vertical, bits;
};

struct Media {
  int code;
  char letter;
  std::string name;
  // Bits kPhotoList and kMatteList; never 0 after ReadMedia, so each media lands in at least one
  // option table.
  uint8_t lists;
  int roll, sheet;
  // Eight values, stored as single bytes in the option tables.
  std::vector<int> options;
};

struct MediaSource {
  std::vector<Mode> modes;
  std::vector<Media> media;
};

// Keeps the order of the file for modes and media, and that order fixes the entry numbers in the
// tables made by WriteMedia.
std::optional<MediaSource> ReadMedia(const DataContext& context) {
  const auto text = ReadText(platform::JoinPath(context.source, "printer/media.txt"));
  if (!text) {
    Fail("data/printer/media.txt is missing");
    return std::nullopt;
  }
  MediaSource source;
  for (const std::string& line : Lines(*text)) {
    const size_t colon = line.find(':');
    const size_t space = line.find(' ');
    // The first space must come before the colon, which refuses "media:201" before the kind and
    // the number are cut out.
    if (colon == std::string::npos || space == std::string::npos || space > colon) {
      Fail("media.txt: cannot read \"" + line + "\"");
      return std::nullopt;
    }
    const std::string kind = line.substr(0, space);
    const auto number = Number(std::string_view(line).substr(space + 1, colon - space - 1));
    const auto fields = Fields(std::string_view(line).substr(colon + 1));
    if (kind == "mode" && number && fields.size() == 2) {
      const auto size = Size(fields[0]);
      const auto bits = Number(fields[1]);
      if (size && bits) {
        source.modes.push_back(Mode{*number, size->first, size->second, *bits});
        continue;
      }
    } else if (kind == "media" && number && fields.size() == 6 && fields[0].size() == 1) {
      // Starts with empty list, roll and sheet values; they are filled in only after all fields
      // have been read and checked.
      Media media{*number, fields[0][0], fields[1], 0, 0, 0, {}};
      media.lists = fields[2] == "photo"   ? kPhotoList
                    : fields[2] == "matte" ? kMatteList
                    : fields[2] == "both"  ? 3
                                           : 0;
      const auto roll = Number(fields[3]);
      const auto sheet = Number(fields[4]);
      std::istringstream bytes(fields[5]);
      for (int value = 0; bytes >> value;) media.options.push_back(value);
      // The range 100 to 999 also guards WriteMedia, which uses code - 1 as an index and makes a
      // table as long as the largest code.
      if (media.lists && roll && sheet && media.options.size() == 8 && *number >= 100 && *number <= 999) {
        media.roll = *roll;
        media.sheet = *sheet;
        source.media.push_back(std::move(media));
        continue;
      }
    }
    Fail("media.txt: cannot read \"" + line + "\"");
    return std::nullopt;
  }
  if (source.modes.empty() || source.media.empty()) {
    Fail("media.txt lists no modes or no media");
    return std::nullopt;
  }
  return source;
}

// Serves as the keyword in the PPD and as the end of the entry name in table 4000, so a change
// here alters both.
std::string ModeName(const Mode& mode) {
  return std::to_string(mode.horizontal) + "x" + std::to_string(mode.vertical);
}

// A string table in the form the module reads: numbered, quoted, doubled quotes inside.
std::string StringTable(const std::vector<std::string>& strings) {
  std::string out;
  for (size_t i = 0; i < strings.size(); ++i) {
    std::string quoted;
    for (char c : strings[i]) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    // Numbering starts at 1, so the string at index i is looked up as i + 1; WriteMedia relies on
    // this for the table by code.
    out += std::to_string(i + 1) + ",\"" + quoted + "\"\r\n";
  }
  return out;
}

// The file name under which the profile of this media is listed in tables 6001 and 6011. It must
// match the name the profile writer gives its file.
std::string ProfileName(const Media& media) {
  return "Chromvale_" + std::to_string(media.code) + ".icc";
}

// Makes one entry for each pair of media and mode, all modes of the first media first. The media
// table, the option tables and the string tables grow in the same loop, so their numbers stay in
// step; an entry added to one alone would shift the others. Everything is built in memory and
// checked before the first file is written.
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
  // The count comes before the entries. It is right because the loops add one entry for each pair
  // or leave with an error.
  table.LE16(static_cast<uint16_t>(source->media.size() * source->modes.size()));
  for (const Media& media : source->media) {
    for (const Mode& mode : source->modes) {
      const int pageX = std::min(mode.horizontal, kPageResolutionCap);
      const int pageY = std::min(mode.vertical, kPageResolutionCap);
      // The rest catches modes that are not a multiple of the capped value: 1000 is capped to 720
      // and leaves 280. Vertically a factor of 2 is the limit, so 1440 passes and 2880 does not;
      // horizontally there is no such limit.
      if (mode.horizontal % pageX != 0 || mode.vertical % pageY != 0 || mode.vertical / pageY > 2) {
        return Fail("mode " + ModeName(mode) + " is no whole multiple of its page resolution");
      }
      // One entry is 13 little-endian 16-bit numbers, 26 bytes. Their order is the file format, so
      // nothing may be moved or left out.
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
      // Media 201 with letter P in mode 1440x720 is named P201_1440x720.
      names.push_back(std::string(1, media.letter) + std::to_string(media.code) + "_" + ModeName(mode));
      modeTexts.push_back(media.name + ", " + ModeName(mode) + " dpi");
      // The eight values are repeated for each mode, since the option tables have one row per
      // entry and not per media. A media in both lists goes into both tables.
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
  // The list counts are stored in a single byte below, and this limit keeps them well within it.
  if (entries > 512 || photoEntries > 127 || matteEntries > 127) return Fail("too many media entries");

  // Table 6011: media profile names by the three-digit code, so it runs up to the largest code.
  int largest = 0;
  for (const Media& media : source->media) largest = std::max(largest, media.code);
  // Codes without a media keep an empty string, so that the later rows do not move up.
  std::vector<std::string> byCode(static_cast<size_t>(largest));
  // StringTable counts from 1, so index code - 1 gives the row numbered like the code: media 201
  // sits at index 200 and is written as row 201.
  for (const Media& media : source->media) byCode[static_cast<size_t>(media.code - 1)] = ProfileName(media);

  // An option table is its entry count in one byte, then eight bytes for each entry. The count is
  // known only after the loop, which is why the rows were gathered in a writer of their own.
  ByteWriter photo;
  photo.U8(static_cast<uint8_t>(photoEntries));
  photo.Bytes(photoOptions.bytes());
  ByteWriter matte;
  matte.U8(static_cast<uint8_t>(matteEntries));
  matte.Bytes(matteOptions.bytes());
  // The chain stops at the first file that cannot be written; the ones before it stay on disk.
  return WriteResource(context.printer, "cROMs\\MediaInfo", table.bytes()) &&
         WriteResource(context.printer, "cROMs\\OptionInfo", photo.bytes()) &&
         WriteResource(context.printer, "cROMs\\OptionInfoMat", matte.bytes()) &&
         WriteResource(context.printer, "STR\\STR04000.bin", StringTable(names)) &&
         WriteResource(context.printer, "STR\\STR06112.bin", StringTable(modeTexts)) &&
         WriteResource(context.printer, "STR\\STR06001.bin", StringTable(photoProfiles)) &&
         WriteResource(context.printer, "STR\\STR06003.bin", StringTable(matteCodes)) &&
         WriteResource(context.printer, "STR\\STR06011.bin", StringTable(byCode));
}

// ---- papers and the PPD ----

struct Paper {
  std::string keyword, name;
  int width, height;
};

// A line reads "paper keyword: name, width x height". One bad line gives nullopt, so no caller
// works with a partial list.
std::optional<std::vector<Paper>> ReadPapers(const DataContext& context) {
  const auto text = ReadText(platform::JoinPath(context.source, "printer/papers.txt"));
  if (!text) {
    Fail("data/printer/papers.txt is missing");
    return std::nullopt;
  }
  std::vector<Paper> papers;
  for (const std::string& line : Lines(*text)) {
    const size_t colon = line.find(':');
    const auto fields =
        colon == std::string::npos ? std::vector<std::string>{} : Fields(line.substr(colon + 1));
    // An empty size also stands for a missing colon or a wrong number of fields, so the test below
    // needs only the prefix and this value.
    const auto size = fields.size() == 2 ? Size(fields[1]) : std::nullopt;
    if (line.rfind("paper ", 0) != 0 || !size) {
      Fail("papers.txt: cannot read \"" + line + "\"");
      return std::nullopt;
    }
    // Trim returns a view into the temporary from substr. That temporary lives to the end of the
    // statement, long enough for the string to copy it.
    papers.push_back(
        Paper{std::string(Trim(line.substr(6, colon - 6))), fields[0], size->first, size->second});
  }
  return papers;
}

// Keeps the order of papers.txt, the same one in which WritePpd lists the page sizes, so row n
// belongs to the n-th paper option. Unlike the media table this one is big-endian.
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
  // The two extra entries counted above, each with a width and a height of 4 bytes: 16 zero bytes.
  table.Fill(0, 16);
  return WriteResource(context.printer, "cROMs\\Paper_Size", table.bytes());
}

// One PPD option: keyword, text shown to the user, and the PostScript code in quotes that ends
// with *End. The bare newlines become CR LF in WritePpd.
std::string Option(const std::string& group, const std::string& keyword, const std::string& translation,
                   const std::string& code) {
  return "*" + group + " " + keyword + "/" + translation + ": \"\n" + code + "\"\n*End\n";
}

// Copies the template line by line and replaces each *%FILL line with the options of the group it
// names. The options come from the same lists as the binary tables, so the PPD and the tables
// agree.
bool WritePpd(const DataContext& context) {
  const auto papers = ReadPapers(context);
  const auto media = ReadMedia(context);
  const auto text = ReadText(platform::JoinPath(context.source, "printer/chromvale.ppd"));
  // ReadPapers and ReadMedia have already printed their reason; only the missing template still
  // needs a message.
  if (!papers || !media || !text) return text ? false : Fail("data/printer/chromvale.ppd is missing");
  std::string out;
  std::istringstream in(*text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("*%FILL ", 0) != 0) {
      out += line + "\r\n";
      continue;
    }
    // The rest of the line after the seven characters of the marker. It is compared exactly, so a
    // blank at the end would make the group unknown.
    const std::string group = line.substr(7);
    std::string options;
    if (group == "PageSize") {
      for (const Paper& paper : *papers) {
        options += Option(group, paper.keyword, paper.name,
                          "<</PageSize [" + std::to_string(paper.width) + " " + std::to_string(paper.height) +
                              "] /ImagingBBox null>> setpagedevice");
      }
    } else if (group == "MediaType") {
      for (const Media& m : media->media) {
        // Letter and code together, such as P201, the same beginning as the entry names in table
        // 4000.
        const std::string keyword = std::string(1, m.letter) + std::to_string(m.code);
        options += Option(group, keyword, m.name, "<</MediaType (" + keyword + ")>> setpagedevice");
      }
    } else if (group == "Resolution" || group == "RKQuality") {
      // The quality group shows the same modes: the reader lays its options over the resolution's.
      for (const Mode& mode : media->modes) {
        options +=
            Option(group, ModeName(mode),
                   std::to_string(mode.horizontal) + " x " + std::to_string(mode.vertical) + " dpi",
                   "<</HWResolution [" + std::to_string(std::min(mode.horizontal, kPageResolutionCap)) + " " +
                       std::to_string(std::min(mode.vertical, kPageResolutionCap)) + "]>> setpagedevice");
      }
    } else {
      // A group nobody fills stops the writer; otherwise the PPD would be written without its
      // options.
      return Fail("chromvale.ppd: nothing fills the group " + group);
    }
    // Template lines get their CR LF above, and the generated options get theirs here, so the file
    // has one kind of line end.
    for (char c : options) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  return WriteResource(context.printer, "cROMs\\PPDFile", out);
}

// ---- the string tables given as they are ----

bool WriteStrings(const DataContext& context) {
  const std::string folder = platform::JoinPath(context.source, "strings");
  auto names = platform::ListDirectory(folder);
  // A directory listing has no fixed order; sorting makes each run copy the tables, and meet a
  // fault, in the same order.
  std::sort(names.begin(), names.end());
  if (names.empty()) return Fail("data/strings holds no tables");
  for (const std::string& name : names) {
    // STR05000.txt becomes STR\STR05000.bin.
    if (name.size() != 12 || name.rfind("STR", 0) != 0 || name.substr(8) != ".txt") {
      // Eight characters of name and four of extension make 12. A stray file in the folder is an
      // error rather than skipped, though tables sorted before it have been copied by then.
      return Fail("data/strings/" + name + " is not named STRnnnnn.txt");
    }
    const auto text = ReadText(platform::JoinPath(folder, name));
    // The text goes out unparsed, so numbering and quoting have to be right in the source already.
    if (!text || !WriteResource(context.printer, "STR\\" + name.substr(0, 8) + ".bin", *text)) {
      return Fail("cannot copy data/strings/" + name);
    }
  }
  return true;
}

// These objects register the writers when the program starts, before main. No writer uses
// another's output: each reads its sources anew, so they can be changed or run separately.
const RegisterWriter kDevice("frame-device", &WriteDevice);
const RegisterWriter kMedia("frame-media", &WriteMedia);
const RegisterWriter kPapers("frame-papers", &WritePapers);
const RegisterWriter kPpd("frame-ppd", &WritePpd);
const RegisterWriter kStrings("frame-strings", &WriteStrings);

}  // namespace
}  // namespace korvane::mkdata
