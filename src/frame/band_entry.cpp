#include "frame/band_entry.h"

#include <cstring>
#include <vector>

#include "frame/lifecycle.h"
#include "frame/module.h"
#include "frame/printer_settings.h"
#include "frame/results.h"
#include "frame/services/memory.h"
#include "frame/services/preview_writer.h"
#include "frame/services/printer_status.h"
#include "frame/vanto_backend.h"

namespace korvane {
namespace {

// PreviewBand and EndPreviewPage use the writer without testing it, so they rely on this check.
bool IsPreviewJob() {
  return Module().previewId > 0 && Module().previewWriter != nullptr;
}

int PreviewBand(const EngineRecord& engine, const RipBandRecord& band) {
  CPreviewWriter& writer = *Module().previewWriter;
  if (band.colourName && std::strcmp(band.colourName, "Gray") == 0) {
    return writer.WriteBand(band.data, 'G', engine.pixelWidth, engine.byteWidth, band.lineCount) < 0
               ? kErrGeneral
               : 0;
  }
  // Four-byte pixels packed without the row padding the host renders with.
  const size_t row = static_cast<size_t>(engine.pixelWidth) * 4;
  if (static_cast<int64_t>(row) > engine.byteWidth) return kErrGeneral;
  std::vector<uint8_t> packed(static_cast<size_t>(band.size));
  for (int32_t line = 0; line < band.lineCount; ++line) {
    // With pixelWidth 100 and byteWidth 416, each line gives 400 bytes and the 16 bytes of padding
    // are left behind.
    std::memcpy(packed.data() + static_cast<size_t>(line) * row,
                band.data + static_cast<size_t>(line) * static_cast<size_t>(engine.byteWidth), row);
  }
  const char kind = engine.colorModel == 2 ? 'R' : 'C';
  return writer.WriteBand(packed.data(), kind, engine.pixelWidth, static_cast<int32_t>(row), band.lineCount) <
                 0
             ? kErrGeneral
             : 0;
}

int EndPreviewPage(const EngineRecord& engine) {
  CPreviewWriter& writer = *Module().previewWriter;
  writer.ClosePage();
  // Three bytes a pixel: a page of 100 by 50 is trimmed to 15000. The product is taken in 64 bits
  // so that a large page does not overflow an int.
  writer.TrimPage(static_cast<int64_t>(engine.pixelWidth) * engine.pixelHeight * 3);
  PreviewPageInfo info;
  info.pixelWidth = engine.pixelWidth;
  info.pixelHeight = engine.pixelHeight;
  info.marginLeft = engine.marginLeft;
  info.marginTop = engine.marginTop;
  info.mediaWidth = engine.mediaWidth;
  info.mediaHeight = engine.mediaHeight;
  writer.AddPageEntry(info, Module().jobPageCounter);
  return writer.WriteIndex();
}

int RenderMain(EngineRecord* engine, RipBandRecord* band, PrivateHandle* privateHandle) {
  int32_t outputPage = 0;
  // With no output page set, the call succeeds without touching the band. A null band turns the
  // call into a query for that value.
  GetParameter(kOutputPage, &outputPage);
  if (outputPage == 0) return 0;
  if (!band) return outputPage;
  if (band->size == 0) return 0;
  if (!engine) return kErrGeneral;
  // The band's lines must lie inside its data before any byte of it is touched.
  const int64_t bytes = static_cast<int64_t>(band->lineCount) * engine->byteWidth;
  // CMYK pixels are turned round a whole word at a time, so the last word must lie in the data too.
  const int64_t touched = engine->colorModel == 3 ? (bytes + 3) / 4 * 4 : bytes;
  // In CMYK, 3 lines of 5 bytes make 15 bytes but touch 16, so a band size of 15 is refused.
  if (!band->data || band->size < 0 || band->lineCount < 0 || band->firstLine < 0 || engine->byteWidth < 0 ||
      touched > band->size) {
    return kErrGeneral;
  }
  const bool lastBand = static_cast<int64_t>(band->firstLine) + band->lineCount >= engine->pixelHeight;
  CPrinterSettings settings;
  if (int cancel = settings.IsCancelled(); cancel != 0) return cancel;
  // Done before the paths part, so the pipeline and the preview get the same byte order.
  if (engine->colorModel == 3) {
    ReverseWordBytes(band->data, static_cast<size_t>(band->lineCount),
                     static_cast<size_t>(engine->byteWidth));
  }
  const bool preview = IsPreviewJob();
  ModuleObjects& module = Module();
  if (band->firstLine == 0) {
    if (!preview) {
      if (int r = StartRipPage(engine, band, privateHandle); r != 0) return r;
    } else {
      // Counted before the page is opened, so OpenPage and the later AddPageEntry use the same
      // page number.
      ++module.jobPageCounter;
      if (module.previewWriter->OpenPage(module.previewId, module.jobPageCounter) != 0) return kErrGeneral;
    }
  }
  // Guards the division. Progress counts this band as done before it is rendered: firstLine 200
  // with 50 lines of 1000 reports 25.
  if (engine->pixelHeight > 0) {
    CBackEnd().SetStatusField(
        kStatusProgress, static_cast<int>((static_cast<int64_t>(band->firstLine) + band->lineCount) * 100 /
                                          engine->pixelHeight));
  }
  if (!preview) {
    if (!module.pipeline) return kErrGeneral;
    if (int r = module.pipeline->RenderBand(band->data, band->size, band->firstLine, band->lineCount,
                                            privateHandle);
        r != 0) {
      return r;
    }
  } else if (int r = PreviewBand(*engine, *band); r != 0) {
    return r;
  }
  if (!lastBand) return 0;
  // A band with a colour name is one separation of the page, so the page stays open until the last
  // separation has reached the bottom.
  if (band->colourName && band->lastSeparation == 0) return 0;
  if (!preview) return EndRipPage(engine, band, privateHandle);
  return EndPreviewPage(*engine);
}

}  // namespace

int StartRipPage(EngineRecord* engine, RipBandRecord* band, PrivateHandle* privateHandle) {
  CPrinterSettings settings;
  // Filled by position, so the order here must follow that of PageParams.
  const PageParams page{1,
                        engine->resolutionX,
                        engine->resolutionY,
                        engine->mediaWidth,
                        engine->mediaHeight,
                        engine->pixelWidth,
                        engine->pixelHeight,
                        engine->byteWidth,
                        engine->colorModel,
                        engine->bitsPerColor,
                        engine->packing,
                        band->copies,
                        0};
  if (engine->spoolRequest == 0) {
    SetParameter(kSpoolFlags, 0);
  } else {
    // A spool request is reduced to a mode, 2 when KORVANE_SPOOL_ONLY is set and 1 otherwise. This
    // comes before the job start below, which reads the mode back.
    int32_t flags = 0;
    GetParameter(kSpoolFlags, &flags);
    SetParameter(kSpoolFlags, (flags & KORVANE_SPOOL_ONLY) ? 2 : 1);
  }
  int changed = settings.UpdatePageParams(page);
  ModuleObjects& module = Module();
  if (!module.pipeline) return kErrGeneral;
  if (module.jobPageCounter == 0) {
    int32_t mode = 0;
    GetParameter(kSpoolFlags, &mode);
    if (int r = module.pipeline->StartPrintJob(privateHandle, mode); r != 0) return r;
    // The job has just been started after the new parameters were stored, so its first page is not
    // reported as a change.
    changed = 0;
  }
  // Reached after a successful job start, so a failed one leaves the counter at zero and the next
  // page tries again.
  ++module.jobPageCounter;
  return module.pipeline->StartPage(changed, privateHandle);
}

int EndRipPage(EngineRecord*, RipBandRecord*, PrivateHandle* privateHandle) {
  return Module().pipeline ? Module().pipeline->EndPage(privateHandle) : 0;
}

// The counter and the status fields are reset even when EndPrintJob fails; its answer is still
// returned.
int EndRipJob(PrivateHandle* privateHandle) {
  ModuleObjects& module = Module();
  const int answer = module.pipeline ? module.pipeline->EndPrintJob(0, privateHandle) : 0;
  module.jobPageCounter = 0;
  CBackEnd status;
  status.SetStatusField(kStatusState, 1);
  status.SetStatusField(kStatusCopiesLeft, 1);
  status.SetStatusField(kStatusProgress, 0);
  return answer;
}

}  // namespace korvane

extern "C" KORVANE_EXPORT int32_t RIP_RenderMain(EngineRecord* engine, RipBandRecord* band, void*,
                                                 PrivateHandle* privateHandle) {
  // No exception may leave through the C interface, so a failed allocation in PreviewBand, for
  // example, becomes -1.
  try {
    return korvane::RenderMain(engine, band, privateHandle);
  } catch (...) {
    return -1;
  }
}
