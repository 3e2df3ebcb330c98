// The job trailer as the host picks it up: texts kept between calls, the snippet in the handle's buffer.
#include "frame/module.h"
#include "frame/page_geometry.h"
#include "frame/printer_settings.h"
#include "frame/services/job_trailer.h"
#include "frame/services/resource_folder.h"

namespace korvane {

void BuildJobTrailerText(int colorModel) {
  ModuleObjects& module = Module();
  if (!module.resourceFolder) return;
  // Made once and then rebuilt in place for later jobs; End releases it.
  if (!module.trailerTexts) module.trailerTexts = std::make_unique<JobTrailerTexts>();
  CPrinterSettings s;
  TrailerJob job;
  job.colorModel = colorModel;
  job.mediaIndex = s.GetJobParam(kMediaIndex);
  job.rgbProfile = s.GetJobParam(kRgbProfileId);
  job.cmykProfile = s.GetJobParam(kCmykProfileId);
  job.blackInk = s.GetJobParam(kBlackInkType);
  job.rgbMode = s.GetJobParam(kRgbColourMode);
  // Maps the index stored a few lines above, so it has to come after it.
  job.mappedMedia = s.MapMediaIndex(job.mediaIndex);
  module.trailerTexts->Build(*module.resourceFolder, job);
}

void SetJobTrailer(EngineRecord* engine, PrivateHandle* privateHandle) {
  // The trailer pointer is read only once the version has proved to be above 1. PrepareHandle sets
  // 2.
  if (!engine || !privateHandle || privateHandle->version <= 1 || !privateHandle->trailer) return;
  CPrinterSettings s;
  privateHandle->trailer->position = s.GetJobParam(kTrailerPosition);
  // If no texts were built before, an empty set takes their place, so the dereference below always
  // has an object.
  if (!Module().trailerTexts) Module().trailerTexts = std::make_unique<JobTrailerTexts>();
  TrailerPage page;
  page.mediaWidth = engine->mediaWidth;
  page.mediaHeight = engine->mediaHeight;
  page.resolutionX = engine->resolutionX;
  page.resolutionY = engine->resolutionY;
  page.pixelWidth = engine->pixelWidth;
  page.pixelHeight = engine->pixelHeight;
  page.longEdgeScan = engine->longEdgeScan;
  page.originLeadingEdge = engine->originLeadingEdge;
  page.position = privateHandle->trailer->position;
  page.paperSource = s.GetJobParam(kPaperSource);
  // The text pointer leads into the buffer that CreatePrivateHandle attached, so the snippet is
  // gone once the handle is freed or made anew.
  StoreJobTrailer(ComposeJobTrailer(*Module().trailerTexts, page), privateHandle->trailer->text);
}

}  // namespace korvane
