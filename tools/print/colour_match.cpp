#include "colour_match.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace korvane::print {
namespace {

constexpr int32_t kMatchRequest = 3;
constexpr int32_t kRgbColours = 1;
constexpr int32_t kCmykColours = 0;
constexpr int32_t kModuleMatches = 255;

// One request for the distinct colours of a row: a page holds far fewer colours than pixels. The
// module hands RGB colours to its link turned round, as amounts of ink, and so they are given.
class Matched final : public PageImage {
 public:
  Matched(std::unique_ptr<PageImage> image, const EngineRecord& engine, PrivateHandle* handle)
      : image_(std::move(image)), adjust_(engine.oca->adjust), ids_(engine.oca->profileIds), handle_(handle) {
    width_ = image_->width();
    height_ = image_->height();
    kind_ = PixelKind::kCmyk;
  }

  // Matches the colours given (4 bytes each, as the request carries them) in place.
  int32_t Convert(std::vector<uint8_t>& colours) {
    // A request of one colour falls under the single-object rules; a row is no object.
    if (colours.size() == 4) colours.insert(colours.end(), colours.begin(), colours.end());
    ColourMatchRequest r{};
    r.count = static_cast<int32_t>(colours.size() / 4);
    r.interleaved = 1;
    r.data = colours.data();
    r.colourType = image_->kind() == PixelKind::kRgb ? kRgbColours : kCmykColours;
    r.requestKind = kMatchRequest;
    r.bits = 8;
    r.matchingSwitch = kModuleMatches;
    r.profileIds = ids_;
    return adjust_(&r, handle_);
  }

  bool NextRow(std::vector<uint8_t>& row) override {
    if (!image_->NextRow(in_)) return false;
    const bool rgb = image_->kind() == PixelKind::kRgb;
    const size_t n = static_cast<size_t>(width_);
    index_.clear();
    colours_.clear();
    slot_.resize(n);
    for (size_t x = 0; x < n; ++x) {
      uint8_t c[4];
      if (rgb) {
        for (int k = 0; k < 3; ++k) c[k] = static_cast<uint8_t>(255 - in_[3 * x + static_cast<size_t>(k)]);
        c[3] = 0;
      } else {
        for (int k = 0; k < 4; ++k) c[k] = in_[4 * x + static_cast<size_t>(k)];
      }
      const uint32_t key = static_cast<uint32_t>(c[0]) | static_cast<uint32_t>(c[1]) << 8 |
                           static_cast<uint32_t>(c[2]) << 16 | static_cast<uint32_t>(c[3]) << 24;
      auto [it, added] = index_.try_emplace(key, colours_.size() / 4);
      if (added) colours_.insert(colours_.end(), c, c + 4);
      slot_[x] = it->second;
    }
    status_ = Convert(colours_);
    if (status_ != 0) return false;
    row.resize(4 * n);
    for (size_t x = 0; x < n; ++x) std::copy_n(&colours_[4 * slot_[x]], 4, &row[4 * x]);
    return true;
  }
  std::string Failure() override {
    if (status_ != 0)
      return "the module could not match a line's colours (code " + std::to_string(status_) + ")";
    return image_->Failure();
  }

 private:
  std::unique_ptr<PageImage> image_;
  CSOCAAdjustFn adjust_;
  int32_t ids_;
  PrivateHandle* handle_;
  int32_t status_ = 0;
  std::vector<uint8_t> in_, colours_;
  std::vector<size_t> slot_;
  std::unordered_map<uint32_t, size_t> index_;
};

}  // namespace

std::unique_ptr<PageImage> MatchColours(std::unique_ptr<PageImage> image, const EngineRecord& engine,
                                        PrivateHandle* handle, std::string& error) {
  if (image->kind() == PixelKind::kGray) return image;
  if (!engine.oca || !engine.oca->adjust) {
    error = "the module offers no colour matching";
    return nullptr;
  }
  auto matched = std::make_unique<Matched>(std::move(image), engine, handle);
  // The first request sets the job's links up: a profile that cannot serve shows here, before a
  // single line is printed.
  std::vector<uint8_t> probe = {0, 0, 0, 0, 255, 255, 255, 255};
  const int32_t status = matched->Convert(probe);
  if (status == -1) {
    error =
        "the module has no colour link for these pages: the source profile is missing or replaced by a table";
    return nullptr;
  }
  if (status == -5102) {
    error = "the module finds no output profile for this media (code -5102)";
    return nullptr;
  }
  if (status == -5103) {
    error = "the module's colour library is not installed (code -5103)";
    return nullptr;
  }
  if (status != 0) {
    error = "the module's colour library refuses the profiles (code " + std::to_string(status) +
            "): a profile is damaged or of an unsupported kind";
    return nullptr;
  }
  return matched;
}

}  // namespace korvane::print
