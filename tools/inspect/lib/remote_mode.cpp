// Remote mode: between ESC ( R "REMOTE1" and ESC 00 00 00 the printer takes two-letter settings,
// each with a 16-bit parameter length, until the exit sequence.
#include <string_view>

#include "job_reader.h"

namespace korvane::inspect {
namespace {

// For a fixed form `length` is the exact parameter length; for a text form it is the least one.
struct RemoteForm {
  std::string_view name;
  int length;  // parameter bytes; for the texts, the bytes around the text
  bool text;
};

constexpr RemoteForm kRemoteForms[] = {
    {"IR", 2, false}, {"SN", 3, false}, {"EX", 6, false}, {"FP", 3, false}, {"DR", 4, false},
    {"IK", 2, false}, {"AC", 2, false}, {"PH", 2, false}, {"PP", 3, false}, {"LD", 0, false},
    {"JE", 1, false}, {"JS", 4, true},  {"JU", 3, true},  {"JH", 6, true},
};

const RemoteForm* FindForm(std::string_view name) {
  for (const RemoteForm& form : kRemoteForms) {
    if (form.name == name) return &form;
  }
  return nullptr;
}

}  // namespace

// Expects pos_ at the first setting and leaves it behind the exit sequence. Each setting is
// stepped over by its stated length, so a 0x1B among its parameters is not taken for the exit.
bool JobReader::RemoteMode(size_t at) {
  while (pos_ < bytes_.size()) {
    if (U8(pos_) == 0x1B) {
      if (!Has(4)) return CutOff(pos_, "remote-mode exit");
      if (U8(pos_ + 1) != 0 || U8(pos_ + 2) != 0 || U8(pos_ + 3) != 0)
        return Fail(pos_, "unknown remote-mode exit");
      pos_ += 4;
      return true;
    }
    if (!RemoteSetting(pos_)) return false;
  }
  // Reported at `at`, the start handed in by the caller, since the data has run out by now.
  return Fail(at, "remote mode never left");
}

bool JobReader::RemoteSetting(size_t at) {
  if (!Has(4)) return CutOff(at, "remote command");
  const std::string name{static_cast<char>(U8(at)), static_cast<char>(U8(at + 1))};
  const size_t length = LE16(at + 2);
  if (!Has(4 + length)) return CutOff(at, ("remote command " + name).c_str());
  const RemoteForm* form = FindForm(name);
  if (form == nullptr) return Fail(at, "unknown remote command " + name);
  // SN must have exactly 3 parameter bytes, while JS takes 4 or more: a length of 9 leaves 5 for
  // the text.
  const bool fits =
      form->text ? length >= static_cast<size_t>(form->length) : length == static_cast<size_t>(form->length);
  if (!fits) return Fail(at, "remote command " + name + " of the wrong length");
  // A setting without parameters, such as LD, has no first byte to check.
  if (length > 0 && U8(at + 4) != 0) return Fail(at, "remote command " + name + " does not begin with 00");
  const auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(at + 4);
  job_.remote.push_back({at, name, {first, first + static_cast<std::ptrdiff_t>(length)}});
  // The four bytes are the name and the length field; the parameters follow them.
  pos_ += 4 + length;
  return true;
}

}  // namespace korvane::inspect
