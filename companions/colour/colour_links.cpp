// The colour library: links between two ICC profiles, built and run by Little CMS.
//
// A link converts 8-bit colours from its source profile's space (RGB, 3 bytes a colour, or CMYK, 4)
// to its output profile's space (CMYK, 4 bytes, or RGB, 3). The intent numbers are the ICC ones,
// 0 perceptual to 3 absolute colorimetric, and 4 for relative colorimetric with black-point
// compensation, which keeps the shadows of a press profile open on paper with another black.
#include <lcms2.h>

#include <cstdint>
#include <cstring>
#include <new>

#define COLOUR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int32_t kPathSize = 1024;

struct ProfilePair {
  int32_t leading;
  char source[kPathSize];
  char output[kPathSize];
};

struct LinkParameters {
  int32_t modeA, modeB, one, kind, zero[3];
};

// Answers of the library; 0 is success.
enum : int32_t {
  kBadArgument = 5201,
  kSourceUnreadable = 5202,
  kOutputUnreadable = 5203,
  kSpaceUnsupported = 5204,
  kIntentUnsupported = 5205,
  kNoTransform = 5206,
};
enum : int16_t { kBadLink = 1, kBadCount = 2 };

// Quality 2 asks for the finer precalculated grid.
constexpr int32_t kQualityHigh = 2;
constexpr uint32_t kLinkMagic = 0x4C494E4B;  // 'LINK'

struct Link {
  uint32_t magic = kLinkMagic;
  cmsHTRANSFORM transform = nullptr;
  int inBytes = 0;
  int outBytes = 0;
};

// Path fields come from outside: a path without its terminating zero is refused, not read on.
bool Terminated(const char (&field)[kPathSize]) {
  return std::memchr(field, '\0', kPathSize) != nullptr && field[0] != '\0';
}

void Quiet(cmsContext, cmsUInt32Number, const char*) {}

struct Profile {
  explicit Profile(const char* path) : handle(cmsOpenProfileFromFile(path, "r")) {}
  ~Profile() {
    if (handle) cmsCloseProfile(handle);
  }
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;
  cmsHPROFILE handle;
};

}  // namespace

// Options are flags of the transform: the quality bits only.
COLOUR_EXPORT int32_t SetOptions(int32_t current, int32_t quality, int32_t) {
  return quality == kQualityHigh ? current | static_cast<int32_t>(cmsFLAGS_HIGHRESPRECALC) : current;
}

COLOUR_EXPORT int32_t LgoProfiles2DVL(int32_t, int32_t, int32_t, const ProfilePair* pair,
                                      const uint16_t* intent, int32_t options, const LinkParameters* params,
                                      void** link) {
  if (!pair || !intent || !params || !link) return kBadArgument;
  *link = nullptr;
  if (!Terminated(pair->source) || !Terminated(pair->output)) return kBadArgument;
  cmsSetLogErrorHandler(&Quiet);
  uint32_t intentCode = *intent;
  uint32_t flags = static_cast<uint32_t>(options) & cmsFLAGS_HIGHRESPRECALC;
  if (intentCode == 4) {
    intentCode = INTENT_RELATIVE_COLORIMETRIC;
    flags |= cmsFLAGS_BLACKPOINTCOMPENSATION;
  } else if (intentCode > INTENT_ABSOLUTE_COLORIMETRIC) {
    return kIntentUnsupported;
  }
  Profile source(pair->source);
  if (!source.handle) return kSourceUnreadable;
  Profile output(pair->output);
  if (!output.handle) return kOutputUnreadable;
  const cmsColorSpaceSignature in = cmsGetColorSpace(source.handle);
  const cmsColorSpaceSignature out = cmsGetColorSpace(output.handle);
  if ((in != cmsSigRgbData && in != cmsSigCmykData) || (out != cmsSigRgbData && out != cmsSigCmykData))
    return kSpaceUnsupported;
  auto* made = new (std::nothrow) Link;
  if (!made) return kNoTransform;
  made->inBytes = in == cmsSigCmykData ? 4 : 3;
  made->outBytes = out == cmsSigCmykData ? 4 : 3;
  made->transform =
      cmsCreateTransform(source.handle, made->inBytes == 4 ? TYPE_CMYK_8 : TYPE_RGB_8, output.handle,
                         made->outBytes == 4 ? TYPE_CMYK_8 : TYPE_RGB_8, intentCode, flags);
  if (!made->transform) {
    delete made;
    return kNoTransform;
  }
  *link = made;
  return 0;
}

COLOUR_EXPORT int16_t LgoLinkMatchColors(void* link, int32_t count, const uint8_t* in, uint8_t* out, int32_t,
                                         int32_t, int32_t, int32_t) {
  auto* l = static_cast<Link*>(link);
  if (!l || l->magic != kLinkMagic || !l->transform) return kBadLink;
  if (count < 0 || (count > 0 && (!in || !out))) return kBadCount;
  if (count > 0) cmsDoTransform(l->transform, in, out, static_cast<cmsUInt32Number>(count));
  return 0;
}

COLOUR_EXPORT int32_t LgoDisposeProfLink(void* link) {
  auto* l = static_cast<Link*>(link);
  if (!l || l->magic != kLinkMagic) return kBadLink;
  l->magic = 0;
  cmsDeleteTransform(l->transform);
  delete l;
  return 0;
}
