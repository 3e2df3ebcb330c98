// The sixteen ways a request's colours go through a link: CMYK or RGB link, CMYK or RGB output,
// 8- or 16-bit components, interleaved or planar. One template; the table of which member batches
// and which stops at an error is the family's only difference beyond its four parameters.
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "frame/logosync.h"

namespace korvane {
namespace {

// The request's components, whatever their size and layout. 16-bit components carry byte values:
// only the low byte is read, and a value 0 to 255 is written back.
template <typename T, bool Interleaved>
struct Components {
  explicit Components(const ColourMatchRequest& r)
      : planes{static_cast<T*>(r.data), static_cast<T*>(r.plane1), static_cast<T*>(r.plane2),
               static_cast<T*>(r.plane3)} {}
  uint8_t Get(int32_t colour, int c) const { return static_cast<uint8_t>(At(colour, c) & 0xFF); }
  void Set(int32_t colour, int c, uint8_t value) const { At(colour, c) = value; }
  T& At(int32_t colour, int c) const {
    const size_t i = static_cast<size_t>(colour);
    return Interleaved ? planes[0][4 * i + static_cast<size_t>(c)] : planes[c][i];
  }
  T* planes[4];
};

template <bool CmykLink, bool CmykOut, int Bits, bool Interleaved>
struct LinkConvertTraits {
  using Component = std::conditional_t<Bits == 8, uint8_t, uint16_t>;
  // Only 8-bit interleaved requests on a CMYK link go to the library in one call.
  static constexpr bool kBatch = CmykLink && Bits == 8 && Interleaved;
  // The planar 8-bit members on a CMYK link give up at the first colour the library refuses.
  static constexpr bool kStopsAtError = CmykLink && Bits == 8 && !Interleaved;
  static constexpr int kOutBytes = CmykOut ? 4 : 3;
};

// A link's input: a CMYK colour as it stands; an RGB colour with each component turned round, as
// the host hands RGB colours over as amounts of ink.
template <bool CmykLink, int Bits, bool Interleaved, typename View>
void LinkInput(const View& v, int32_t colour, uint8_t* in) {
  if constexpr (CmykLink) {
    for (int c = 0; c < 4; ++c) in[c] = v.Get(colour, c);
  } else {
    for (int c = 0; c < 3; ++c) in[c] = static_cast<uint8_t>(255 - v.Get(colour, c));
    in[3] = Bits == 16 && !Interleaved ? static_cast<uint8_t>(255 - v.Get(colour, 3)) : 0;
  }
}

template <bool CmykOut, typename View>
void WriteOutput(const View& v, int32_t colour, const uint8_t* out) {
  if constexpr (CmykOut) {
    for (int c = 0; c < 4; ++c) v.Set(colour, c, out[c]);
  } else {
    for (int c = 0; c < 3; ++c) v.Set(colour, c, static_cast<uint8_t>(255 - out[c]));
    v.Set(colour, 3, 0);
  }
}

template <bool CmykLink, bool CmykOut, int Bits, bool Interleaved>
int LinkConvert(LgoLinkMatchColorsFn match, LinkHandle link, const ColourMatchRequest& r) {
  using Traits = LinkConvertTraits<CmykLink, CmykOut, Bits, Interleaved>;
  const Components<typename Traits::Component, Interleaved> view(r);
  if (r.count <= 0) return 0;
  if constexpr (Traits::kBatch) {
    const size_t n = static_cast<size_t>(r.count);
    std::unique_ptr<uint8_t[]> in(new (std::nothrow) uint8_t[4 * n]);
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[4 * n]);
    if (!in || !out) return -1;
    std::memcpy(in.get(), view.planes[0], 4 * n);
    const int status = match(link, r.count, in.get(), out.get(), 0, 0, 0, 0);
    if (status != 0) return status;
    for (size_t i = 0; i < n; ++i)
      WriteOutput<CmykOut>(view, static_cast<int32_t>(i), &out[Traits::kOutBytes * i]);
    return 0;
  } else {
    // One colour a call. A colour the library refuses keeps its values; the first refusal is the
    // answer, so a later success cannot hide it.
    int first = 0;
    for (int32_t i = 0; i < r.count; ++i) {
      uint8_t in[4] = {};
      uint8_t out[4] = {};
      LinkInput<CmykLink, Bits, Interleaved>(view, i, in);
      const int status = match(link, 1, in, out, 0, 0, 0, 0);
      if (status != 0) {
        if (first == 0) first = status;
        if (Traits::kStopsAtError) return first;
        continue;
      }
      WriteOutput<CmykOut>(view, i, out);
    }
    return first;
  }
}

template <bool CmykLink, bool CmykOut>
int Dispatch(LgoLinkMatchColorsFn match, LinkHandle link, const ColourMatchRequest& r) {
  const bool interleaved = r.interleaved == 1;
  if (r.bits == 8) {
    return interleaved ? LinkConvert<CmykLink, CmykOut, 8, true>(match, link, r)
                       : LinkConvert<CmykLink, CmykOut, 8, false>(match, link, r);
  }
  if (r.bits == 16) {
    return interleaved ? LinkConvert<CmykLink, CmykOut, 16, true>(match, link, r)
                       : LinkConvert<CmykLink, CmykOut, 16, false>(match, link, r);
  }
  return -1;
}

}  // namespace

bool CBackEnd_LogoSync::UsesCmykLink(int32_t colourType) {
  return colourType == 0 || colourType == 2;
}

bool CBackEnd_LogoSync::UsesRgbLink(int32_t colourType) {
  return colourType == 1 || (colourType >= 4 && colourType <= 7);
}

int CBackEnd_LogoSync::MatchColors(ColourMatchRequest* request, PrivateHandle*) {
  if (!request || request->requestKind != 3) return -1;
  const ColourMatchRequest& r = *request;
  const bool cmykLink = UsesCmykLink(r.colourType);
  if (!cmykLink && !UsesRgbLink(r.colourType)) return -1;
  LinkHandle link = cmykLink ? record_.cmykLink : record_.rgbLink;
  if (!link || !library_.linkMatchColors) return -1;
  if (r.count > 0 && (!r.data || (r.interleaved != 1 && (!r.plane1 || !r.plane2 || !r.plane3)))) return -1;
  const bool cmykOut = record_.output.colourSpace == kIccCmykSignature;
  const LgoLinkMatchColorsFn match = library_.linkMatchColors;
  if (cmykLink) return cmykOut ? Dispatch<true, true>(match, link, r) : Dispatch<true, false>(match, link, r);
  return cmykOut ? Dispatch<false, true>(match, link, r) : Dispatch<false, false>(match, link, r);
}

}  // namespace korvane
