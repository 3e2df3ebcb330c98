// The default ICC profiles under "Color\icc\": the RGB sources (sRGB and Adobe RGB), the CMYK
// sources and one output profile per media, all CMYK ones from the imaging data's inks on the papers
// of data/colour/papers.txt.
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data_writer.h"
#include "frame_sources.h"
#include "imaging_model.h"
#include "platform/file.h"

namespace korvane::mkdata {
namespace {

// Four axes make 11^4 = 14641 nodes, each one call of Forward.
constexpr int kForwardGrid = 11;  // CMYK to Lab, per axis
// Three axes make 17^3 = 4913 nodes. Each runs the solver once or twice, so this number and
// kSolverSteps set most of the running time.
constexpr int kInverseGrid = 17;  // Lab to CMYK, per axis
// The share of common cyan, magenta and yellow up to which no black is used; InverseSampler
// spreads the rest over the whole range of black.
constexpr double kGcrStart = 1.0 / 3.0;
// A fixed count without a test for convergence. Each step calls Forward four times, so one solve
// costs 96 calls.
constexpr int kSolverSteps = 24;

// White is the paper's Lab colour and goes only into the white point tag. Gain is the growth of a
// half-covered area, so 0.1 turns 0.5 into 0.6. Density is an exponent on what the inks let
// through: above 1 it darkens them, below 1 it lightens them.
struct Paper {
  cmsCIELab white;
  double gain, density;
};

// The order C, M, Y, K must match the cmyk arrays of Forward and the channel order of the profile.
struct InkModel {
  std::array<std::array<double, 3>, 4> pass;  // C, M, Y, K: linear red, green, blue a solid lets through
  Paper paper;
};

// Linear red, green and blue of the sRGB primaries to XYZ, adapted to D50: white (1, 1, 1) is D50.
constexpr double kRgbToXyz[3][3] = {
    {0.4360747, 0.3850649, 0.1430804}, {0.2225045, 0.7168786, 0.0606169}, {0.0139322, 0.0971045, 0.7141733}};

cmsCIEXYZ ToXyz(const cmsCIELab& lab) {
  cmsCIEXYZ xyz;
  cmsLab2XYZ(cmsD50_XYZ(), &xyz, &lab);
  return xyz;
}

// Relative colorimetry: the paper itself is the PCS white.
cmsCIELab Forward(const InkModel& model, const double (&cmyk)[4]) {
  // Starts as bare paper, which lets all light through; each ink then multiplies in its own share.
  double share[3] = {1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    const double a0 = std::clamp(cmyk[i], 0.0, 1.0);
    // The parabola 4a(1-a) is 0 at both ends and 1 in the middle, so blank and solid areas stay as
    // they are and mid-tones grow most. The upper limit holds for large gains as well.
    const double a = std::min(1.0, a0 + model.paper.gain * 4 * a0 * (1 - a0));
    const auto& pass = model.pass[static_cast<size_t>(i)];
    for (int c = 0; c < 3; ++c) {
      // The bare part 1 - a passes everything, the covered part only the ink's own share. With a =
      // 0.6, a pass of 0.1 and density 1 that is 0.4 + 0.06 = 0.46.
      share[c] *= 1 - a + a * std::pow(pass[static_cast<size_t>(c)], model.paper.density);
    }
  }
  cmsCIEXYZ xyz;
  double* out[3] = {&xyz.X, &xyz.Y, &xyz.Z};
  // With no ink all shares are 1 and the rows add up to D50, so blank paper comes out as Lab 100,
  // 0, 0 whatever its real white is.
  for (int r = 0; r < 3; ++r)
    *out[r] = kRgbToXyz[r][0] * share[0] + kRgbToXyz[r][1] * share[1] + kRgbToXyz[r][2] * share[2];
  cmsCIELab lab;
  cmsXYZ2Lab(cmsD50_XYZ(), &lab, &xyz);
  return lab;
}

// Cyan, magenta and yellow for a target with black fixed: Gauss-Newton on the Lab difference, kept
// inside the unit cube. Colours outside the gamut end on its surface.
void SolveCmy(const InkModel& model, const cmsCIELab& target, double (&cmyk)[4]) {
  // The search starts from the cyan, magenta and yellow the caller passes in and leaves the result
  // in the same array. Black is read but never changed.
  for (int step = 0; step < kSolverSteps; ++step) {
    const cmsCIELab at = Forward(model, cmyk);
    double jacobian[3][3];
    for (int j = 0; j < 3; ++j) {
      double moved[4] = {cmyk[0], cmyk[1], cmyk[2], cmyk[3]};
      // The trial step points into the cube. Forward clamps its input, so at 1.0 a step upwards
      // would change nothing and leave a column of zeros in the Jacobian.
      const double h = moved[j] > 0.5 ? -1e-4 : 1e-4;
      moved[j] += h;
      const cmsCIELab d = Forward(model, moved);
      // Dividing by h with its sign gives the right slope for downward steps too.
      jacobian[0][j] = (d.L - at.L) / h;
      jacobian[1][j] = (d.a - at.a) / h;
      jacobian[2][j] = (d.b - at.b) / h;
    }
    const double r[3] = {target.L - at.L, target.a - at.a, target.b - at.b};
    // Normal equations with a little damping, which keeps flat corners of the gamut solvable.
    double n[3][4] = {};
    // Builds the transposed Jacobian times the Jacobian in columns 0 to 2 and the transposed
    // Jacobian times the difference in column 3, one 3 x 4 system.
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) n[i][j] += jacobian[k][i] * jacobian[k][j];
      }
      n[i][i] += 1e-3;
      for (int k = 0; k < 3; ++k) n[i][3] += jacobian[k][i] * r[k];
    }
    // Plain elimination without exchanging rows. The damped matrix is symmetric and positive
    // definite, so its pivots stay above zero; without the damping this could divide by zero.
    for (int p = 0; p < 3; ++p) {
      for (int i = p + 1; i < 3; ++i) {
        const double f = n[i][p] / n[p][p];
        for (int j = p; j < 4; ++j) n[i][j] -= f * n[p][j];
      }
    }
    double delta[3];
    // Back substitution from the last row upwards, because each row needs the deltas of the rows
    // below it.
    for (int i = 2; i >= 0; --i) {
      double sum = n[i][3];
      for (int j = i + 1; j < 3; ++j) sum -= n[i][j] * delta[j];
      delta[i] = sum / n[i][i];
    }
    // Clamped at each step and not just at the end, so the next slopes are taken at a point that
    // can be printed. A value held at a limit can still move back later.
    for (int i = 0; i < 3; ++i) cmyk[i] = std::clamp(cmyk[i] + delta[i], 0.0, 1.0);
  }
}

// Called by Little CMS for each grid node, with 65535 as full ink. The cargo is the InkModel given
// to AddLut, and a return of 0 would stop the sampling.
int ForwardSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const auto& model = *static_cast<const InkModel*>(cargo);
  const double cmyk[4] = {in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0, in[3] / 65535.0};
  const cmsCIELab lab = Forward(model, cmyk);
  cmsFloat2LabEncoded(out, &lab);
  return 1;
}

// Solves first without black and takes the smallest of the three inks as the gray share. Above a
// third it sets black and solves again from the first result, so that the colour inks make room
// for it. A gray of 0.6 gives black (0.6 - 0.333) / 0.667 = 0.4.
int InverseSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const auto& model = *static_cast<const InkModel*>(cargo);
  cmsCIELab target;
  cmsLabEncoded2Float(&target, in);
  double cmyk[4] = {0.5, 0.5, 0.5, 0};
  SolveCmy(model, target, cmyk);
  const double gray = std::min({cmyk[0], cmyk[1], cmyk[2]});
  if (gray > kGcrStart) {
    cmyk[3] = (gray - kGcrStart) / (1 - kGcrStart);
    SolveCmy(model, target, cmyk);
  }
  // Rounds to the nearest step. The values lie in 0 to 1, so the result fits 16 bits.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<cmsUInt16Number>(std::lround(cmyk[i] * 65535));
  return 1;
}

// Builds curves, grid, curves and writes them as one tag. A failed step skips the rest through ok,
// and the clean-up at the end runs in either case. The const_cast only serves the library's void
// pointer; both samplers read the model as const.
bool AddLut(cmsHPROFILE profile, cmsTagSignature tag, int grid, int in, int out, cmsSAMPLER16 sampler,
            const InkModel& model) {
  cmsPipeline* pipe =
      cmsPipelineAlloc(nullptr, static_cast<cmsUInt32Number>(in), static_cast<cmsUInt32Number>(out));
  cmsStage* clut =
      cmsStageAllocCLut16bit(nullptr, static_cast<cmsUInt32Number>(grid), static_cast<cmsUInt32Number>(in),
                             static_cast<cmsUInt32Number>(out), nullptr);
  bool ok = pipe && clut && cmsStageSampleCLut16bit(clut, sampler, const_cast<InkModel*>(&model), 0);
  // The lut tags of this version want curves on both sides of the grid; here they pass values on.
  ok =
      ok && cmsPipelineInsertStage(
                pipe, cmsAT_END, cmsStageAllocToneCurves(nullptr, static_cast<cmsUInt32Number>(in), nullptr));
  if (ok) {
    ok = cmsPipelineInsertStage(pipe, cmsAT_END, clut) != 0;
    // The pipeline now owns the grid and frees it with itself. Without clearing the pointer the
    // cmsStageFree below would free it a second time.
    clut = nullptr;
  }
  ok = ok &&
       cmsPipelineInsertStage(pipe, cmsAT_END,
                              cmsStageAllocToneCurves(nullptr, static_cast<cmsUInt32Number>(out), nullptr));
  // The library keeps its own copy of the pipeline, so this one is freed below even after success.
  ok = ok && cmsWriteTag(profile, tag, pipe);
  if (clut) cmsStageFree(clut);
  if (pipe) cmsPipelineFree(pipe);
  return ok;
}

void Describe(cmsHPROFILE profile, const std::string& text) {
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", text.c_str());
  cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
  cmsWriteTag(profile, cmsSigCopyrightTag, mlu);
  cmsMLUfree(mlu);
}

// Saves the profile with a fixed creation date, so that the same sources give the same bytes.
bool Save(cmsHPROFILE profile, const std::string& folder, const std::string& name) {
  cmsUInt32Number size = 0;
  // The first call with no buffer only asks for the size. An ICC header takes 128 bytes, so the
  // check also makes sure that the date patched below lies inside the data.
  if (!cmsSaveProfileToMem(profile, nullptr, &size) || size < 128) return false;
  std::vector<uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) return false;
  // Six big-endian 16-bit numbers at header offset 24: year, month, day, hour, minute, second;
  // 0x07EA is 2026. They are patched into the saved bytes because the library enters the current
  // time when it creates a profile.
  const uint8_t date[12] = {0x07, 0xEA, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};  // 2026-01-01 00:00:00
  std::copy(std::begin(date), std::end(date), bytes.begin() + 24);
  return WriteResource(folder, "Color\\icc\\" + name, bytes);
}

bool WriteCmykProfile(const std::string& folder, const std::string& name, const InkModel& model) {
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  if (!profile) return false;
  cmsSetProfileVersion(profile, 4.3);
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsSetHeaderRenderingIntent(profile, INTENT_PERCEPTUAL);
  // Drops the four characters of the extension: Chromvale_201.icc is described as Chromvale_201.
  Describe(profile, name.substr(0, name.size() - 4));
  // The grids are relative to the paper, so this tag alone carries its real colour, which absolute
  // colorimetry needs.
  const cmsCIEXYZ white = ToXyz(model.paper.white);
  bool ok = cmsWriteTag(profile, cmsSigMediaWhitePointTag, &white) &&
            AddLut(profile, cmsSigAToB0Tag, kForwardGrid, 4, 3, &ForwardSampler, model) &&
            AddLut(profile, cmsSigBToA0Tag, kInverseGrid, 3, 4, &InverseSampler, model) &&
            Save(profile, folder, name);
  cmsCloseProfile(profile);
  return ok;
}

bool WriteRgbProfiles(const std::string& folder) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  bool ok = srgb && Save(srgb, folder, "sRGB.icc");
  if (srgb) cmsCloseProfile(srgb);
  // Adobe RGB (1998): D65 white, its three primaries and a 2.2 gamma.
  cmsCIExyY d65;
  cmsWhitePointFromTemp(&d65, 6504);
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
  // All three channels share one curve. The profile copies it, so it is freed once, after the
  // profile is closed.
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE adobe = gamma ? cmsCreateRGBProfile(&d65, &primaries, curves) : nullptr;
  if (adobe) Describe(adobe, "Adobe RGB (1998) compatible");
  ok = ok && adobe && Save(adobe, folder, "AdobeRGB.icc");
  if (adobe) cmsCloseProfile(adobe);
  if (gamma) cmsFreeToneCurve(gamma);
  return ok;
}

std::optional<std::vector<double>> Numbers(const std::string& text, size_t count) {
  std::vector<double> values;
  for (const std::string& field : Fields(text)) {
    const std::string t(Trim(field));
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The whole field has to be a number, so "12a" fails. An empty field needs its own test, since
    // strtod stops at once on the terminator and looks as if it had read everything.
    if (t.empty() || *end != '\0') return std::nullopt;
    values.push_back(v);
  }
  if (values.size() != count) return std::nullopt;
  return values;
}

bool WriteProfiles(const DataContext& context) {
  const auto inks = imgdata::ReadInkModel(context);
  if (!inks) return false;
  const auto text = ReadText(platform::JoinPath(context.source, "colour/papers.txt"));
  if (!text) return Fail("cannot read data/colour/papers.txt");
  // Keyed by media code, so a later line with the same code replaces the earlier one; sources keep
  // the order of the file.
  std::map<int, Paper> media;
  std::vector<std::pair<std::string, Paper>> sources;
  for (const std::string& line : Lines(*text)) {
    const size_t colon = line.find(':');
    // Five numbers follow the colon: L, a and b of the white, then gain and density. A line
    // without a colon fails in the same test as one with bad numbers.
    const auto v = colon == std::string::npos ? std::nullopt : Numbers(line.substr(colon + 1), 5);
    if (!v) return Fail("data/colour/papers.txt: bad line \"" + line + "\"");
    const std::string head(Trim(std::string_view(line).substr(0, colon)));
    const Paper paper{{(*v)[0], (*v)[1], (*v)[2]}, (*v)[3], (*v)[4]};
    if (head.rfind("media ", 0) == 0) {
      const auto code = Number(Trim(head.substr(6)));
      if (!code) return Fail("data/colour/papers.txt: bad media code in \"" + line + "\"");
      media[*code] = paper;
    } else if (head.rfind("source ", 0) == 0) {
      sources.emplace_back(std::string(Trim(head.substr(7))), paper);
    } else {
      return Fail("data/colour/papers.txt: unknown line \"" + line + "\"");
    }
  }
  InkModel model{};
  const int channels[4] = {imgdata::kCyan, imgdata::kMagenta, imgdata::kYellow, imgdata::kBlack};
  for (size_t i = 0; i < 4; ++i) {
    // Picks the four inks out of the imaging data's numbering into the C, M, Y, K order of the
    // model.
    for (size_t c = 0; c < 3; ++c) model.pass[i][c] = inks->inks[static_cast<size_t>(channels[i])].pass[c];
  }
  // Kept aside because the loop below overwrites the black of the shared model for each media.
  const auto photoBlack = model.pass[3];
  const auto list = ReadMedia(context);
  if (!list) return false;
  for (const Media& m : list->media) {
    // Each media of the list must have a paper here, while papers for codes not in the list are
    // ignored.
    const auto found = media.find(m.code);
    if (found == media.end())
      return Fail("data/colour/papers.txt gives no paper for media " + std::to_string(m.code));
    model.paper = found->second;
    // Media listed for matte black alone print with it.
    for (size_t c = 0; c < 3; ++c)
      model.pass[3][c] = m.lists == kMatteList ? inks->matteBlack[c] : photoBlack[c];
    if (!WriteCmykProfile(context.printer, "Chromvale_" + std::to_string(m.code) + ".icc", model))
      return Fail("cannot write the profile of media " + std::to_string(m.code));
  }
  // The last media may have left matte black in the model; without this the source profiles would
  // depend on the order of the media list.
  model.pass[3] = photoBlack;
  for (const auto& [name, paper] : sources) {
    model.paper = paper;
    if (!WriteCmykProfile(context.printer, name, model)) return Fail("cannot write " + name);
  }
  // Fail runs only when the writer returns false, and its own false becomes the result.
  return WriteRgbProfiles(context.printer) || Fail("cannot write the RGB profiles");
}

const RegisterWriter kProfiles("colour-profiles", &WriteProfiles);

}  // namespace
}  // namespace korvane::mkdata
