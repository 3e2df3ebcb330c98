// Lines of the engine's text blocks: blanks and tabs collapse to single blanks, and with comments
// on, an "@" ends the line's text and the next non-empty line carries on in its place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_reader.h"

namespace korvane::imaging {

class TextLines {
 public:
  TextLines(ByteSpan text, bool comments) : text_(text), comments_(comments) {}

  // The next line; false at the end of the text.
  bool Next(std::string& line) {
    line.clear();
    SkipBlanks();
    if (AtEnd()) return false;
    while (!AtEnd() && !IsBreak(text_[at_])) {
      const char ch = static_cast<char>(text_[at_++]);
      if (comments_ && ch == '@') {
        Append(line, ' ');
        while (!AtEnd() && !IsBreak(text_[at_])) ++at_;
        SkipBreaks();
        SkipBlanks();
        continue;
      }
      Append(line, ch == '\t' ? ' ' : ch);
    }
    if (!line.empty() && line.back() == ' ') line.pop_back();
    SkipBreaks();
    return true;
  }

  size_t position() const { return at_; }
  void Seek(size_t at) { at_ = at; }

 private:
  static bool IsBreak(uint8_t b) { return b == '\r' || b == '\n' || b == 0x1A; }
  bool AtEnd() const { return at_ >= text_.size() || text_[at_] == 0x1A || text_[at_] == 0; }
  void SkipBlanks() {
    while (!AtEnd() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }
  void SkipBreaks() {
    while (at_ < text_.size() && (text_[at_] == '\r' || text_[at_] == '\n')) ++at_;
  }
  static void Append(std::string& line, char ch) {
    if (ch == ' ' && (line.empty() || line.back() == ' ')) return;
    line.push_back(ch);
  }

  ByteSpan text_;
  bool comments_;
  size_t at_ = 0;
};

inline std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (at < line.size()) {
    size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    if (end > at) out.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// A decimal number with an optional sign; false for anything else or one out of 32-bit range.
inline bool ParseNumber(std::string_view token, int32_t& value) {
  if (token.empty()) return false;
  size_t i = 0;
  bool negative = false;
  if (token[0] == '-' || token[0] == '+') {
    negative = token[0] == '-';
    i = 1;
  }
  if (i >= token.size()) return false;
  int64_t v = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return false;
    v = v * 10 + (token[i] - '0');
    if (v > INT32_MAX) return false;
  }
  value = static_cast<int32_t>(negative ? -v : v);
  return true;
}

}  // namespace korvane::imaging
