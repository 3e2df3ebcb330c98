#include "resample.h"

#include <algorithm>
#include <vector>

namespace korvane::print {
namespace {

// Box filtering on a common grid: along an axis, a source pixel is out units long and an output
// pixel in units, so that count source pixels and Size(count) output pixels span the same length.
// Output pixel j takes each source pixel it overlaps, weighted by the length of the overlap; the
// weights of a whole output pixel add up to in, and the last one's to what the source still covers.
struct Tap {
  int32_t source;
  int64_t weight;
};

struct Span {
  size_t first = 0, count = 0;  // into the taps
  int64_t total = 0;
};

class BoxAxis {
 public:
  BoxAxis(AxisScale scale, int64_t sourceCount) {
    const int64_t outCount = scale.Size(sourceCount);
    spans_.resize(static_cast<size_t>(outCount));
    for (int64_t j = 0; j < outCount; ++j) {
      const int64_t begin = j * scale.in, end = begin + scale.in;
      Span& span = spans_[static_cast<size_t>(j)];
      span.first = taps_.size();
      for (int64_t i = begin / scale.out; i < sourceCount && i * scale.out < end; ++i) {
        const int64_t weight = std::min(end, (i + 1) * scale.out) - std::max(begin, i * scale.out);
        if (weight <= 0) continue;
        taps_.push_back(Tap{static_cast<int32_t>(i), weight});
        span.total += weight;
      }
      span.count = taps_.size() - span.first;
      // A last output pixel that only rounding brought in takes the last source pixel whole.
      if (span.count == 0) {
        taps_.push_back(Tap{static_cast<int32_t>(sourceCount - 1), 1});
        span.count = 1;
        span.total = 1;
      }
    }
  }
  size_t size() const { return spans_.size(); }
  const Span& span(size_t j) const { return spans_[j]; }
  const Tap& tap(size_t k) const { return taps_[k]; }

 private:
  std::vector<Span> spans_;
  std::vector<Tap> taps_;
};

uint8_t Average(int64_t sum, int64_t total) {
  return static_cast<uint8_t>((sum + total / 2) / total);
}

class Resampled final : public PageImage {
 public:
  Resampled(std::unique_ptr<PageImage> source, AxisScale x, AxisScale y)
      : source_(std::move(source)), x_(x, source_->width()), y_(y, source_->height()) {
    width_ = static_cast<int>(x_.size());
    height_ = static_cast<int>(y_.size());
    kind_ = source_->kind();
  }

  bool NextRow(std::vector<uint8_t>& row) override {
    if (row_ >= y_.size()) return false;
    const size_t n = static_cast<size_t>(channels());
    const Span& span = y_.span(row_);
    sums_.assign(static_cast<size_t>(width_) * n, 0);
    for (size_t k = span.first; k < span.first + span.count; ++k) {
      const Tap& tap = y_.tap(k);
      if (!Across(tap.source)) return false;
      for (size_t s = 0; s < sums_.size(); ++s) sums_[s] += tap.weight * across_[s];
    }
    row.resize(sums_.size());
    for (size_t s = 0; s < sums_.size(); ++s) row[s] = Average(sums_[s], span.total);
    ++row_;
    return true;
  }
  std::string Failure() override { return source_->Failure(); }

 private:
  // Source row `index` scaled across into across_; rows are read in order and each once, since
  // consecutive output rows share at most their boundary row.
  bool Across(int32_t index) {
    if (index == acrossIndex_) return true;
    while (read_ <= index) {
      if (!source_->NextRow(line_)) return false;
      ++read_;
    }
    const size_t n = static_cast<size_t>(channels());
    across_.resize(x_.size() * n);
    for (size_t j = 0; j < x_.size(); ++j) {
      const Span& span = x_.span(j);
      for (size_t c = 0; c < n; ++c) {
        int64_t sum = 0;
        for (size_t k = span.first; k < span.first + span.count; ++k) {
          const Tap& tap = x_.tap(k);
          sum += tap.weight * line_[static_cast<size_t>(tap.source) * n + c];
        }
        across_[j * n + c] = Average(sum, span.total);
      }
    }
    acrossIndex_ = index;
    return true;
  }

  std::unique_ptr<PageImage> source_;
  BoxAxis x_, y_;
  size_t row_ = 0;
  int32_t read_ = 0, acrossIndex_ = -1;
  std::vector<uint8_t> line_, across_;
  std::vector<int64_t> sums_;
};

}  // namespace

int64_t AxisScale::Size(int64_t count) const {
  return std::max<int64_t>(1, (count * out + in / 2) / in);
}

std::unique_ptr<PageImage> Resample(std::unique_ptr<PageImage> image, AxisScale x, AxisScale y) {
  if (x.Identity() && y.Identity()) return image;
  return std::make_unique<Resampled>(std::move(image), x, y);
}

}  // namespace korvane::print
