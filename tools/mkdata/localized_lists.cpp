// The paper dialog's localized lists: data/languages/lists.txt to "STR\<letter>\STR0<table>" in
// the common folder, one file per language, as quoted strings.
#include <string>
#include <vector>

#include "data_writer.h"
#include "frame_sources.h"
#include "platform/file.h"

namespace korvane::mkdata {
namespace {

// One pass over the source text carries two pieces of state, the current table and the letters
// already given for it. A line that starts with a digit opens a table, and each language line
// below it is written out at once. Completeness is checked only when the next table opens or the
// text ends, so a failed run can leave some lists already written.
constexpr std::string_view kLetters = "EFGIJPS";

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';  // a quote inside a string is doubled
  }
  return out + "\"\r\n";
}

std::string Trim(std::string_view text) {
  size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\r')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\r')) --b;
  return std::string(text.substr(a, b - a));
}

bool WriteLists(const DataContext& context) {
  const std::string path = platform::JoinPath(platform::JoinPath(context.source, "languages"), "lists.txt");
  const auto text = ReadText(path);
  if (!text) return Fail("cannot read data/languages/lists.txt");
  std::string table;
  std::string seen;  // the letters the current table has given
  size_t at = 0;
  const auto finish = [&]() {
    // An empty name means that no heading has been read yet, so there is nothing to check.
    return table.empty() || seen.size() == kLetters.size() || Fail("list " + table + " lacks a language");
  };
  while (at < text->size()) {
    // Without a final newline find gives npos; the minimum turns that into the text size, and
    // stepping past it ends the loop.
    const size_t end = std::min(text->find('\n', at), text->size());
    const std::string line = Trim(std::string_view(*text).substr(at, end - at));
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] >= '0' && line[0] <= '9') {
      if (!finish()) return false;
      table = line.substr(0, line.find(' '));
      seen.clear();
      continue;
    }
    // The length test also rejects a language line before the first heading, when the name is
    // still empty.
    if (table.size() != 4 || line.size() < 2 || line[1] != ':' ||
        kLetters.find(line[0]) == std::string::npos) {
      return Fail("data/languages/lists.txt: cannot read the line: " + line);
    }
    std::vector<std::string> items;
    for (size_t from = 2;;) {
      const size_t bar = line.find('|', from);
      items.push_back(Trim(std::string_view(line).substr(from, bar == std::string::npos ? bar : bar - from)));
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
    // The item count leads the file as a string of its own: "E:A4|Letter" gives "2", "A4" and
    // "Letter", each quoted on its own line.
    std::string file = Quoted(std::to_string(items.size()));
    for (const std::string& item : items) file += Quoted(item);
    if (!WriteResource(context.common, std::string("STR\\") + line[0] + "\\STR0" + table, file)) {
      return Fail("cannot write the list " + table);
    }
    seen += line[0];
  }
  // No heading follows the last table, so it is checked here.
  return finish();
}

const RegisterWriter kLists("localized-lists", &WriteLists);

}  // namespace
}  // namespace korvane::mkdata
