/*
 * Turns the text sources into checked lists for the table writers. ReadText loads a file, Lines
 * strips it down to the lines that count, and Fields, Number and Size take each line apart;
 * ReadMedia and ReadPapers combine these steps. The small parsers stay silent and answer nullopt,
 * while the two list readers print the reason before they do, so their callers need not report
 * again. One bad line rejects the whole file.
 */
#include "frame_sources.h"

#include <charconv>
#include <cstdio>
#include <sstream>

#include "platform/file.h"

namespace korvane::mkdata {

// Returning false lets a writer report and leave in one statement.
bool Fail(const std::string& why) {
  std::fprintf(stderr, "korvane-mkdata: frame tables: %s\n", why.c_str());
  return false;
}

std::optional<std::string> ReadText(const std::string& path) {
  auto bytes = platform::ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t hash = line.find('#');
    // The cut at '#' takes no notice of quotes, so a name cannot contain that character. Without a
    // '#' the position is npos and the whole line is kept.
    const std::string_view kept = Trim(std::string_view(line).substr(0, hash));
    if (!kept.empty()) lines.emplace_back(kept);
  }
  return lines;
}

std::optional<int> Number(std::string_view token) {
  token = Trim(token);
  int value = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  // The number must fill the token: "720 dpi" and values too large for an int give nullopt, as
  // does an empty token.
  if (token.empty() || error != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return value;
}

std::vector<std::string> Fields(std::string_view text) {
  // Starts with one field, so an empty text yields one empty field and "a,,b" yields three.
  // Callers can therefore check the exact count.
  std::vector<std::string> out(1);
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  // Trimming comes after the quotes are gone, so blanks at the ends of a quoted field are lost
  // too.
  for (std::string& field : out) field = std::string(Trim(field));
  return out;
}

std::optional<std::pair<int, int>> Size(std::string_view text) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto a = Number(text.substr(0, x));
  const auto b = Number(text.substr(x + 1));
  if (!a || !b) return std::nullopt;
  return std::make_pair(*a, *b);
}

// Takes "mode" lines with a size and a bit depth, and "media" lines with six fields. Only a
// complete line reaches a continue; whatever else falls through to the Fail at the end of the
// loop.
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
    if (colon == std::string::npos || space == std::string::npos || space > colon) {
      Fail("media.txt: cannot read \"" + line + "\"");
      return std::nullopt;
    }
    const std::string kind = line.substr(0, space);
    // Between the first space and the colon stands the number: "mode 3: 1440 x 720, 2" gives 3.
    // The check above keeps space before colon, so the length cannot wrap below zero.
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
      Media media{*number, fields[0][0], fields[1], 0, 0, 0, {}};
      // An unknown word gives 0, which the condition further down refuses. The 3 is both list bits
      // together.
      media.lists = fields[2] == "photo"   ? kPhotoList
                    : fields[2] == "matte" ? kMatteList
                    : fields[2] == "both"  ? 3
                                           : 0;
      const auto roll = Number(fields[3]);
      const auto sheet = Number(fields[4]);
      std::istringstream bytes(fields[5]);
      for (int value = 0; bytes >> value;) media.options.push_back(value);
      // Exactly eight option values are needed, because the option tables store them without a
      // length. The code has to have three digits.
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
  // An empty list counts as a fault, so callers may rely on at least one mode and one media.
  if (source.modes.empty() || source.media.empty()) {
    Fail("media.txt lists no modes or no media");
    return std::nullopt;
  }
  return source;
}

std::string ModeName(const Mode& mode) {
  return std::to_string(mode.horizontal) + "x" + std::to_string(mode.vertical);
}

std::string StringTable(const std::vector<std::string>& strings) {
  std::string out;
  for (size_t i = 0; i < strings.size(); ++i) {
    std::string quoted;
    // A quote inside a string is written twice: the text 8" becomes 8"" between its outer quotes.
    for (char c : strings[i]) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    out += std::to_string(i + 1) + ",\"" + quoted + "\"\r\n";
  }
  return out;
}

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
    // Size is tried only when both fields are there, so fields[1] exists.
    const auto size = fields.size() == 2 ? Size(fields[1]) : std::nullopt;
    if (line.rfind("paper ", 0) != 0 || !size) {
      Fail("papers.txt: cannot read \"" + line + "\"");
      return std::nullopt;
    }
    // The line starts with "paper " and has a colon by now, so the colon is at 6 or later and
    // colon - 6 cannot wrap.
    papers.push_back(
        Paper{std::string(Trim(line.substr(6, colon - 6))), fields[0], size->first, size->second});
  }
  return papers;
}

}  // namespace korvane::mkdata
