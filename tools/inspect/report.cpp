/*
 * Prints a finished job to a stream, either as indented lines for a reader or as one JSON object.
 * Both writers walk the job the same way, from pages to inks, double strikes and passes, and write
 * each value as they reach it, so nothing is buffered or kept between calls. The size names and
 * the ink list printer serve both forms. An error in the job does not suppress its pages: they are
 * printed first and the error follows.
 */
#include "report.h"

#include <cinttypes>

namespace korvane::inspect {
namespace {

// Indexed by the dot code of a 2-bit page. The loops below start at 1, so the empty name of code 0
// is never printed.
constexpr const char* kSizeNames[4] = {"", "small", "medium", "large"};

// Bit n of the mask stands for ink n: a mask of 5 prints inks 0 and 2. The separator is empty
// until the first name is out, so an empty mask prints nothing and there is none at the end.
void InkList(std::FILE* out, uint32_t inks, const char* separator, bool quoted) {
  const char* sep = "";
  for (int ink = 0; ink < kInkCount; ++ink) {
    if ((inks >> ink & 1) == 0) continue;
    std::fprintf(out, quoted ? "%s\"%s\"" : "%s%s", sep, InkName(ink));
    sep = separator;
  }
}

void JsonString(std::FILE* out, const std::string& text) {
  std::fputc('"', out);
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      std::fprintf(out, "\\%c", c);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      std::fprintf(out, "\\u%04x", static_cast<unsigned char>(c));
    } else {
      std::fputc(c, out);
    }
  }
  std::fputc('"', out);
}

}  // namespace

// The flag governs only the lines of single passes; ink totals and double strikes are printed
// either way.
void WriteText(std::FILE* out, const std::string& name, const Job& job, bool list_passes) {
  std::fprintf(out, "%s: %zu page%s\n", name.c_str(), job.pages.size(), job.pages.size() == 1 ? "" : "s");
  for (size_t i = 0; i < job.pages.size(); ++i) {
    const Page& page = job.pages[i];
    std::fprintf(out, "page %zu: %d x %d dpi, %d bit%s, %d x %d dots, %zu passes%s\n", i + 1,
                 page.horizontal_resolution, page.vertical_resolution, page.bits_per_pixel,
                 page.bits_per_pixel == 1 ? "" : "s", page.Width(), page.Height(), page.passes.size(),
                 page.form_feed ? "" : ", no form feed");
    for (int ink = 0; ink < kInkCount; ++ink) {
      const DotCounts& dots = page.dots[static_cast<size_t>(ink)];
      // Inks without dots are left out here, while the JSON form lists them with a count of 0.
      if (dots.total() == 0) continue;
      std::fprintf(out, "  %-17s %12" PRId64 " dots", InkName(ink), dots.total());
      // The split into small, medium and large is given for 2-bit pages alone; other depths show
      // just the total.
      if (page.bits_per_pixel == 2) {
        for (int size = 1; size <= 3; ++size) {
          std::fprintf(out, ", %s %" PRId64, kSizeNames[size], dots.by_code[static_cast<size_t>(size)]);
        }
      }
      if (page.struck_twice[static_cast<size_t>(ink)] != 0) {
        std::fprintf(out, ", struck twice %" PRId64, page.struck_twice[static_cast<size_t>(ink)]);
      }
      std::fputc('\n', out);
    }
    for (const DoubleStrike& strike : page.first_double_strikes) {
      std::fprintf(out, "  struck twice: %s at column %d, line %d (row at byte %zu)\n", InkName(strike.ink),
                   strike.x, strike.y, strike.offset);
    }
    if (!list_passes) continue;
    for (size_t p = 0; p < page.passes.size(); ++p) {
      const Pass& pass = page.passes[p];
      std::fprintf(out,
                   "  pass %zu at byte %zu: line %d, column %d, %d rows %d lines apart, dots %d columns "
                   "apart, %" PRId64 " dots: ",
                   p + 1, pass.offset, pass.y, pass.x, pass.rows, pass.pitch, pass.spacing, pass.dots);
      InkList(out, pass.inks, ", ", false);
      std::fputc('\n', out);
    }
  }
  if (job.error)
    std::fprintf(out, "refused at byte %zu: %s\n", job.error->offset, job.error->message.c_str());
}

// Separators go out before each element except the first, which keeps the arrays free of a
// trailing comma that JSON would reject. Braces are opened and closed in separate calls, so a new
// key must go in before the call that closes its object.
void WriteJson(std::FILE* out, const Job& job) {
  std::fprintf(out, "{\"pages\": [");
  for (size_t i = 0; i < job.pages.size(); ++i) {
    const Page& page = job.pages[i];
    std::fprintf(
        out,
        "%s\n  {\"resolution\": [%d, %d], \"bits\": %d, \"width\": %d, \"height\": %d, "
        "\"paper\": [%d, %d], \"page_resolution\": %d, \"form_feed\": %s, \"offset\": %zu,\n   \"inks\": {",
        i ? "," : "", page.horizontal_resolution, page.vertical_resolution, page.bits_per_pixel, page.Width(),
        page.Height(), page.paper_width, page.paper_length, page.page_resolution,
        page.form_feed ? "true" : "false", page.offset);
    for (int ink = 0; ink < kInkCount; ++ink) {
      const DotCounts& dots = page.dots[static_cast<size_t>(ink)];
      std::fprintf(out, "%s\"%s\": {\"dots\": %" PRId64, ink ? ", " : "", InkName(ink), dots.total());
      // These three keys are absent on pages of other depths, so a script has to look at "bits"
      // before it reads them.
      if (page.bits_per_pixel == 2) {
        for (int size = 1; size <= 3; ++size) {
          std::fprintf(out, ", \"%s\": %" PRId64, kSizeNames[size], dots.by_code[static_cast<size_t>(size)]);
        }
      }
      // The brace that closes the ink's object comes with this last key because the size keys
      // above are optional.
      std::fprintf(out, ", \"struck_twice\": %" PRId64 "}", page.struck_twice[static_cast<size_t>(ink)]);
    }
    std::fprintf(out, "},\n   \"struck_twice\": %" PRId64 ", \"first_double_strikes\": [",
                 page.StruckTwice());
    for (size_t k = 0; k < page.first_double_strikes.size(); ++k) {
      const DoubleStrike& s = page.first_double_strikes[k];
      std::fprintf(out, "%s{\"ink\": \"%s\", \"x\": %d, \"y\": %d, \"offset\": %zu}", k ? ", " : "",
                   InkName(s.ink), s.x, s.y, s.offset);
    }
    std::fprintf(out, "],\n   \"passes\": [");
    for (size_t p = 0; p < page.passes.size(); ++p) {
      const Pass& pass = page.passes[p];
      std::fprintf(
          out,
          "%s\n    {\"offset\": %zu, \"y\": %d, \"x\": %d, \"pitch\": %d, \"rows\": %d, \"spacing\": %d, "
          "\"dots\": %" PRId64 ", \"inks\": [",
          p ? "," : "", pass.offset, pass.y, pass.x, pass.pitch, pass.rows, pass.spacing, pass.dots);
      InkList(out, pass.inks, ", ", true);
      std::fprintf(out, "]}");
    }
    std::fprintf(out, "]}");
  }
  std::fprintf(out, "],\n \"remote\": [");
  for (size_t r = 0; r < job.remote.size(); ++r) {
    std::fprintf(out, "%s{\"offset\": %zu, \"name\": \"%s\", \"parameters\": [", r ? ", " : "",
                 job.remote[r].offset, job.remote[r].name.c_str());
    for (size_t k = 0; k < job.remote[r].parameters.size(); ++k) {
      std::fprintf(out, "%s%u", k ? ", " : "", job.remote[r].parameters[k]);
    }
    std::fprintf(out, "]}");
  }
  std::fprintf(out, "],\n \"error\": ");
  // The key is present in either case, with null for a job without an error. The message is free
  // text and may hold quotes, hence JsonString.
  if (job.error) {
    std::fprintf(out, "{\"offset\": %zu, \"message\": ", job.error->offset);
    JsonString(out, job.error->message);
    std::fprintf(out, "}");
  } else {
    std::fprintf(out, "null");
  }
  std::fprintf(out, "}\n");
}

}  // namespace korvane::inspect
