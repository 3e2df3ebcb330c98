// The colour library: links between two ICC profiles, built and run by Little CMS.
//
// A link converts 8-bit colours from its source profile's space (RGB, 3 bytes a colour, or CMYK, 4)
// to its output profile's space (CMYK, 4 bytes, or RGB, 3). The intent numbers are the ICC ones,
// 0 perceptual to 3 absolute colorimetric, and 4 for relative colorimetric with black-point
// compensation, which keeps the shadows of a press profile open on paper with another black.
#include <lcms2.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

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

// A link holds its two profiles, read whole when it is made, and builds its transform when it
// first converts: the module sets up links at start that most jobs never use, and the transform's
// precalculated grid is nearly all the cost of a link. Making the link builds the same transform
// once without that grid, so every profile that cannot be linked is refused there, as before.
struct Link {
  uint32_t magic = kLinkMagic;
  cmsHPROFILE source = nullptr;
  cmsHPROFILE output = nullptr;
  cmsUInt32Number inFormat = 0;
  cmsUInt32Number outFormat = 0;
  cmsUInt32Number intent = 0;
  cmsUInt32Number flags = 0;
  cmsHTRANSFORM transform = nullptr;
  int inBytes = 0;
  int outBytes = 0;

  Link() = default;
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;
  ~Link() {
    if (transform) cmsDeleteTransform(transform);
    if (source) cmsCloseProfile(source);
    if (output) cmsCloseProfile(output);
  }
  cmsHTRANSFORM Build(cmsUInt32Number extraFlags) const {
    return cmsCreateTransform(source, inFormat, output, outFormat, intent, flags | extraFlags);
  }
};

// Path fields come from outside: a path without its terminating zero is refused, not read on.
bool Terminated(const char (&field)[kPathSize]) {
  return std::memchr(field, '\0', kPathSize) != nullptr && field[0] != '\0';
}

void Quiet(cmsContext, cmsUInt32Number, const char*) {}

// The whole file in memory, so that a link reads its profile as it was when the link was made.
cmsHPROFILE OpenProfile(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return nullptr;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  const bool readError = std::ferror(file) != 0;
  std::fclose(file);
  if (readError || bytes.empty() || bytes.size() > UINT32_MAX) return nullptr;
  return cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
}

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
  auto* made = new (std::nothrow) Link;
  if (!made) return kNoTransform;
  std::unique_ptr<Link> owner(made);
  made->source = OpenProfile(pair->source);
  if (!made->source) return kSourceUnreadable;
  made->output = OpenProfile(pair->output);
  if (!made->output) return kOutputUnreadable;
  const cmsColorSpaceSignature in = cmsGetColorSpace(made->source);
  const cmsColorSpaceSignature out = cmsGetColorSpace(made->output);
  if ((in != cmsSigRgbData && in != cmsSigCmykData) || (out != cmsSigRgbData && out != cmsSigCmykData))
    return kSpaceUnsupported;
  made->inBytes = in == cmsSigCmykData ? 4 : 3;
  made->outBytes = out == cmsSigCmykData ? 4 : 3;
  made->inFormat = made->inBytes == 4 ? TYPE_CMYK_8 : TYPE_RGB_8;
  made->outFormat = made->outBytes == 4 ? TYPE_CMYK_8 : TYPE_RGB_8;
  made->intent = intentCode;
  made->flags = flags;
  const cmsHTRANSFORM trial = made->Build(cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
  if (!trial) return kNoTransform;
  cmsDeleteTransform(trial);
  *link = owner.release();
  return 0;
}

COLOUR_EXPORT int16_t LgoLinkMatchColors(void* link, int32_t count, const uint8_t* in, uint8_t* out, int32_t,
                                         int32_t, int32_t, int32_t) {
  auto* l = static_cast<Link*>(link);
  if (!l || l->magic != kLinkMagic) return kBadLink;
  if (count < 0 || (count > 0 && (!in || !out))) return kBadCount;
  if (count > 0 && !l->transform) l->transform = l->Build(0);
  if (count > 0 && !l->transform) return static_cast<int16_t>(kNoTransform);
  if (count > 0) cmsDoTransform(l->transform, in, out, static_cast<cmsUInt32Number>(count));
  return 0;
}

COLOUR_EXPORT int32_t LgoDisposeProfLink(void* link) {
  auto* l = static_cast<Link*>(link);
  if (!l || l->magic != kLinkMagic) return kBadLink;
  l->magic = 0;
  delete l;
  return 0;
}
