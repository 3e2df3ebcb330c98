/*
 * Prints a generated page by running the korvane-print program through the shell and hands back
 * the bytes it wrote. Print saves the page as an image file in the object's temporary folder,
 * builds the command line from the mode and paper, then reads the output file. When the write or
 * the run fails it returns no bytes and leaves the reason in error_.
 */
#include "page_job.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "platform/file.h"

namespace korvane::testing {

// The pixel's length sets the channel count: a 2 by 1 page of {255, 0, 0} gets three channels and
// six samples.
PageFile PageFile::Flat(int width, int height, std::vector<uint8_t> pixel) {
  PageFile f;
  f.width = width;
  f.height = height;
  f.channels = static_cast<int>(pixel.size());
  for (int i = 0; i < width * height; ++i) f.samples.insert(f.samples.end(), pixel.begin(), pixel.end());
  return f;
}

std::string PageFile::Netpbm() const {
  const std::string size = std::to_string(width) + " " + std::to_string(height);
  // Any channel count but 3 takes the PAM header with its fixed depth of 4, so such a page must
  // hold four samples a pixel.
  std::string header = channels == 3
                           ? "P6\n" + size + "\n255\n"
                           : "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
                                 "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\n";
  return header + std::string(samples.begin(), samples.end());
}

std::vector<uint8_t> PageJob::Print(const PageFile& page, const std::string& mode, const std::string& extra) {
  const std::string& dir_ = folder_.path();
  const std::string input = dir_ + (page.channels == 3 ? "/page.ppm" : "/page.pam");
  const std::string text = page.Netpbm();
  if (dir_.empty() || !platform::WriteFileAtomically(input, std::vector<uint8_t>(text.begin(), text.end()))) {
    error_ = "cannot write the page";
    return {};
  }
  // The page is drawn one pixel per page dot: at the mode's resolution, which a page holds up to 720.
  const size_t x = mode.find('x');
  // Each axis is capped on its own: "1440x720" gives "720x720", while "360x360" stays. The mode
  // must be two numbers joined by an x, since std::stoi throws on anything else.
  const std::string dpi = std::to_string(std::min(std::stoi(mode.substr(0, x)), 720)) + "x" +
                          std::to_string(std::min(std::stoi(mode.substr(x + 1)), 720));
  // The folder is shared by all Print calls of one object, so an earlier job is removed first;
  // otherwise a run that wrote nothing would return the old bytes.
  const std::string output = dir_ + "/out.prn";
  ::unlink(output.c_str());
  const std::string command = std::string(KORVANE_BINARY_DIR) + "/bin/korvane-print " + input + " -o " +
                              output + " --paper " + paper + " --mode " + mode + " --dpi " + dpi + " " +
                              extra + " --resources " + KORVANE_BINARY_DIR + "/resources 2>" + dir_ +
                              "/stderr";
  const int status = std::system(command.c_str());
  // std::system gives a wait status, whose exit code means something only after a normal exit, so
  // that is tested first.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    auto messages = platform::ReadWholeFile(dir_ + "/stderr");
    error_ = messages ? std::string(messages->begin(), messages->end()) : "korvane-print failed";
    return {};
  }
  auto bytes = platform::ReadWholeFile(output);
  error_.clear();
  return bytes ? *bytes : std::vector<uint8_t>{};
}

}  // namespace korvane::testing
