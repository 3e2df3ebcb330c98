// The lifecycle exports: start, job start and end, status, control and end.
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "frame/backend.h"
#include "frame/band_entry.h"
#include "frame/colour_model.h"
#include "frame/lifecycle.h"
#include "frame/logosync.h"
#include "frame/module.h"
#include "frame/page_device.h"
#include "frame/page_geometry.h"
#include "frame/printer_control.h"
#include "frame/services/first_start.h"
#include "frame/services/io_handler.h"
#include "frame/services/job_trailer.h"
#include "frame/services/preview_writer.h"
#include "frame/services/printer_status.h"
#include "frame/services/resource_folder.h"
#include "frame/vanto_backend.h"

namespace korvane {
namespace {

constexpr int kParameterCount = 256;
constexpr int32_t kJobParamsSize = 112;
constexpr const char* kVpThString = "VPTH000.BIN";  // kept by the folder, read by nothing

// Start at zero and are atomic, so a parameter can be set on one thread and read on another
// without a lock. End doesn't clear them: a value lasts into the next start until something sets
// it again.
std::array<std::atomic<int32_t>, kParameterCount> gParameters{};

// The handle and the records behind it, zero-filled when made.
struct PrivateHandleStorage {
  // The handle points at its neighbours in this block, so the block must stay where it was
  // allocated; a copy would still point into the first one.
  PrivateHandle handle{};
  BorderlessInfo borderless{};
  JobTrailerRecord trailer{};
  std::array<char, kJobTrailerBufferSize> text{};
};
// The owner. Module().privateHandle and the host's record only borrow the address.
std::unique_ptr<PrivateHandleStorage> gPrivateHandle;

// The strings the description points to live as long as the module.
std::string gModelName, gModelString, gHostString;
// The engine record keeps a pointer to this, so it can't be a local of DescribeRaster.
OCAConfiguration gOca{};

int32_t SetParameterImpl(uint32_t index, int32_t value) {
  return SetParameter(index, value);
}
int32_t GetParameterImpl(uint32_t index, int32_t* out) {
  return GetParameter(index, out);
}

// Fills the callback slots that have no work here, so that the host finds an address there and not
// null.
void EmptyOperation() {}

}  // namespace

int32_t SetParameter(uint32_t index, int32_t value) {
  // The index is unsigned, so a negative number from a caller arrives as a huge one and is refused
  // as well.
  if (index >= kParameterCount) return -1;
  gParameters[index] = value;
  return 0;
}

int32_t GetParameter(uint32_t index, int32_t* out) {
  if (index >= kParameterCount || !out) return -1;
  *out = gParameters[index];
  return 0;
}

PrivateHandle* CreatePrivateHandle() {
  // The new block is complete before the old one is released. Pointers taken from an earlier
  // handle are invalid from here on.
  gPrivateHandle = std::make_unique<PrivateHandleStorage>();
  gPrivateHandle->handle.borderless = &gPrivateHandle->borderless;
  gPrivateHandle->handle.trailer = &gPrivateHandle->trailer;
  gPrivateHandle->trailer.text = gPrivateHandle->text.data();
  Module().privateHandle = &gPrivateHandle->handle;
  return Module().privateHandle;
}

void FreePrivateHandle() {
  gPrivateHandle.reset();
  // Clears the borrowed pointer too, or PrepareHandle and others would find a freed handle.
  Module().privateHandle = nullptr;
}

namespace {

// The model's name and strings from the resource tables: 0, -1 or -11002 as FillRipDescription.
int ReadModelStrings(RipDescription* description) {
  // Tells two failures apart: a missing folder or model text is a general error, a missing 5001
  // string has its own code. The description is written only after all three reads have succeeded.
  const CResourceFolder* folder = Module().resourceFolder.get();
  if (!folder || folder->ReadQuotedString(gModelName, 5000, 1) != 0 ||
      folder->ReadQuotedString(gModelString, 5000, 3) != 0) {
    return KORVANE_ERR_GENERAL;
  }
  if (folder->ReadQuotedString(gHostString, 5001, 4) != 0) return KORVANE_ERR_STRINGS;
  // Points into the global strings. Reading them again can move their buffers, so these pointers
  // have to be set after each read.
  description->modelName = gModelName.data();
  description->modelString = gModelString.data();
  description->extraKeys = BuildExtraKeyList();
  return 0;
}

// The private handle's callbacks and its first borderless state.
void PrepareHandle(RipDescription* description) {
  // Without a handle the description simply gets null; CreatePrivateHandle has to run first for
  // the callbacks to reach the host.
  PrivateHandle* handle = Module().privateHandle;
  if (handle) {
    handle->version = 2;
    handle->setParameter = &SetParameterImpl;
    handle->getParameter = &GetParameterImpl;
    if (handle->borderless) {
      handle->borderless->mode = 0;
      handle->borderless->expandedWidth = 842.0f;
      handle->borderless->expandedHeight = 1191.0f;
    }
  }
  description->privateHandle = handle;
}

// The raster description from the device record. False when the description ends early: a
// device model 1 without 8 bits per colour leaves the rest of the record as it was.
bool DescribeRaster(EngineRecord& e, const DeviceCaps& caps, int spoolRequest) {
  e.type = caps.type;
  e.colorModel = static_cast<uint8_t>(caps.colorModel);
  e.bitsPerColor = static_cast<uint8_t>(caps.bitsPerColor);
  e.packing = static_cast<uint8_t>(caps.packing);
  e.invert = static_cast<uint8_t>(caps.invert);
  if (e.colorModel == kModelRgbSettings) {
    // The fields set above stay written, and FillRipDescription then answers 0 without filling the
    // callback table.
    if (e.bitsPerColor != 8) return false;
    const int32_t gray[5] = {40, 6, 6, 6, 6};
    // Five 32-bit values, 20 bytes in all.
    std::memcpy(e.graySettings, gray, sizeof gray);
  }
  e.inputTrays = caps.inputTrays;
  e.outputBins = caps.outputBins;
  e.deviceFlag = static_cast<uint8_t>(caps.deviceFlag);
  e.spoolRequest = spoolRequest;
  e.packedOutput = caps.packing != 0 ? 1 : 0;
  e.deviceValue = caps.deviceValue;
  e.cleared104 = e.cleared108 = e.cleared136 = e.cleared140 = 0;
  e.cleared164[0] = e.cleared164[1] = 0;
  for (int32_t& word : e.cleared176) word = 0;
  e.separationColorNames = nullptr;
  e.separationOrder = nullptr;
  // Set afresh for each description, since the host receives the address of this one shared
  // record.
  gOca = OCAConfiguration{&CSOCAAdjust, 0, 0};
  e.oca = &gOca;
  e.resolutionX = static_cast<float>(caps.resolutionX);
  e.resolutionY = static_cast<float>(caps.resolutionY);
  e.mediaWidth = static_cast<float>(caps.mediaWidth);
  e.mediaHeight = static_cast<float>(caps.mediaHeight);
  e.marginLeft = caps.marginLeft;
  e.marginTop = caps.marginTop;
  e.longEdgeScan = static_cast<uint8_t>(caps.longEdgeScan);
  e.originLeadingEdge = static_cast<uint8_t>(caps.originLeadingEdge);
  e.mirrored = static_cast<uint8_t>(caps.mirrored);
  e.numberOfBuffers = static_cast<uint8_t>(caps.numberOfBuffers);
  e.pixelWidth = caps.pixelWidth;
  e.pixelHeight = caps.pixelHeight;
  // Types 0 and 3 take the page as a single band as high as the page; the others use the table's
  // band height.
  e.bandHeight = e.type == 0 || e.type == 3 ? caps.pixelHeight : caps.bandHeight;
  // Comes last because it is computed from the width, bit depth and colour model stored above.
  e.byteWidth = ByteWidth(e.pixelWidth, e.bitsPerColor, e.colorModel, false);
  return true;
}

// The callback table and the device class.
void FillCallbacks(RipDescription* description) {
  auto empty = reinterpret_cast<KorvaneEmptyFn>(&EmptyOperation);
  description->callback236 = empty;
  description->callback240 = empty;
  description->setPageDevice = &RIP_SetPageDevice;
  description->getFeatures = &RIP_GetFeatures;
  description->getTrayDetails = &RIP_GetTrayDetails;
  description->renderMain = &RIP_RenderMain;
  description->externalCommand = &RIP_ExternalCommand;
  description->callback264 = empty;
  description->callback272 = empty;
  description->adjustMatrix = &RIP_AdjustMatrix;
  description->getConfirmation = &RIP_GetConfirmation;
  description->callback284 = empty;
  description->endPage = &RIP_EndPage;
  // The host's field is a plain char pointer, but the text is a literal and must not be written
  // to.
  description->deviceClass = const_cast<char*>("Printer");
  description->reserved16 = 0;
  description->reserved296 = 0;
}

}  // namespace

int FillRipDescription(RipDescription* description, int spoolRequest) {
  DeviceCaps caps{};
  // Checked before anything is written, so a missing device table leaves the description
  // untouched.
  if (!CPrinterSettings().GetDeviceCaps(caps)) return KORVANE_ERR_TABLES;
  if (const int code = ReadModelStrings(description); code != 0) return code;
  PrepareHandle(description);
  if (!DescribeRaster(description->engine, caps, spoolRequest)) return 0;
  FillCallbacks(description);
  return 0;
}

namespace {

// Builds the module's objects in the order they depend on each other. A start that fails part-way
// leaves what it has made in Module; the next start replaces it, and End releases it.
int32_t Start(PPAStartInfo* start, PPAInterface* host) {
  if (!start || !host) return KORVANE_START_INCOMPLETE;
  ModuleObjects& module = Module();
  module.previewFolder.reset();
  // The field is read only for hosts above interface version 1. The reset before it keeps a folder
  // from an earlier start from being used.
  if (host->version > 1 && start->previewFolder) module.previewFolder = std::string(start->previewFolder);

  // Needed first: the clean-up and the model strings further down read from this folder.
  module.resourceFolder = std::make_unique<CResourceFolder>();
  module.resourceFolder->SetRoots(start->inPtr, start->inTempPtr, kVpThString, start->inCommonPtr);

  module.settings = std::make_unique<CPrinterSettings>();
  module.settings->LoadPrinterTables(kJobParamsSize, 1);
  // Everything after this sizes itself from the device table: without one the printer is unknown.
  DeviceCaps caps{};
  if (!module.settings->GetDeviceCaps(caps)) return KORVANE_ERR_TABLES;

  module.statusOwner = std::make_unique<CBackEnd>();
  module.statusOwner->AllocStatusRecords();
  CleanUpAfterUpdate(*module.resourceFolder);

  module.pipeline = std::make_unique<VANTO_BackEnd>();
  module.logoSync = std::make_unique<CBackEnd_LogoSync>();
  // Has to come before FillRipDescription, which copies the handle's address into the description.
  CreatePrivateHandle();
  if (int r = FillRipDescription(&host->description, 0); r != 0) return r;
  host->privateHandle = host->description.privateHandle;

  module.printerControl = std::make_unique<CPrinterControl>();
  // Dropped before the checks, so an incomplete start doesn't leave the port handler of an earlier
  // one in use.
  module.ioHandler.reset();
  if (!start->mXIOPath || start->mXIOPath[0] == '\0') {
    std::printf("mXIOPath == NULL\n");
    return KORVANE_START_INCOMPLETE;
  }
  if (host->targetAddress == 0) {
    std::printf("Target address == NULL\n");
    return KORVANE_START_INCOMPLETE;
  }
  try {
    module.ioHandler = std::make_unique<IOHandler>(static_cast<uint32_t>(host->targetAddress), &errorHandler,
                                                   static_cast<uint32_t>(host->ioParameter), start->mXIOPath);
    module.ioHandler->SetWaitCancelled(&VANTO_BackEnd::CancelEndsPortWaits);
  } catch (const std::bad_alloc&) {
    std::printf("new IOHandler = NULL\n");
    return KORVANE_START_INCOMPLETE;
  }
  // Reached only with a working handler, so after an incomplete start the pipeline has no target
  // from this call.
  module.pipeline->SetIOTarget(host->targetAddress, host->ioParameter, start->mXIOPath);
  return 0;
}

// The null checks let this run after an incomplete start too, when some of the objects were never
// made.
int32_t End() {
  ModuleObjects& module = Module();
  // Goes first, while the pipeline and the settings are still there: the handler was given a
  // VANTO_BackEnd callback to ask about cancelled waits.
  module.ioHandler.reset();
  module.printerControl.reset();
  module.logoSync.reset();
  FreePrivateHandle();
  module.pipeline.reset();
  // The records are freed through their owner, so this has to happen before the owner goes.
  if (module.statusOwner) module.statusOwner->FreeStatusRecords();
  module.statusOwner.reset();
  if (module.settings) module.settings->FreePrinterTables();
  module.settings.reset();
  if (module.resourceFolder) module.resourceFolder->FreeRoots();
  module.resourceFolder.reset();
  module.trailerTexts.reset();
  FreeNameLists();
  module.previewFolder.reset();
  // A job the host never ended ends here: the next start begins with a new print job, and no
  // preview writer outlives the resource folder it reads.
  module.previewWriter.reset();
  module.previewId = 0;
  module.jobPageCounter = 0;
  module.jobActive = 0;
  return 0;
}

int32_t JobStart(PPAJobInfo* job) {
  ModuleObjects& module = Module();
  // A null job counts as spool flags 0 and preview id 0.
  SetParameter(kSpoolFlags, job ? job->spoolFlags : 0);
  if (module.previewFolder) {
    // Keeps the low 16 bits as a signed number: 65537 becomes 1, while 0x8000 becomes negative and
    // so gets no preview writer.
    module.previewId = static_cast<int16_t>(static_cast<uint32_t>(job ? job->previewId : 0) & 0xFFFF);
    if (module.previewId > 0 && module.resourceFolder) {
      module.previewWriter =
          std::make_unique<CPreviewWriter>(*module.resourceFolder, CPrinterSettings().OptionTable());
    }
  }
  std::lock_guard<std::mutex> lock(module.statusLock);
  if (module.status) module.status->QueryPrinterStatus(module.ioHandler.get(), nullptr, nullptr);
  // Set after the query and still under the lock, so a Status call on another thread can't ask the
  // printer in between.
  module.jobActive = 1;
  return 0;
}

int32_t JobEnd(PrivateHandle* privateHandle) {
  ModuleObjects& module = Module();
  // The job is ended before the preview writer goes, and its answer is what the host gets whatever
  // the clean-up does.
  const int32_t answer = EndRipJob(privateHandle);
  if (module.previewId > 0 && module.previewWriter) module.previewWriter.reset();
  module.jobActive = 0;
  return answer;
}

int32_t Status(StatusRecord* out, int32_t cancel, InkRecord* out2) {
  ModuleObjects& module = Module();
  // During a job the pipeline keeps the records current; only between jobs is the printer asked.
  std::lock_guard<std::mutex> lock(module.statusLock);
  if (module.status && module.jobActive != 1)
    module.status->QueryPrinterStatus(module.ioHandler.get(), nullptr, nullptr);
  // Read while the lock is still held, so a status query made under the same lock can't change the
  // records half-way.
  CBackEnd().GetStatusRecords(out, out2);
  // Passed on at each call, zero included, so the host's latest word on cancelling is the one
  // handed to the settings.
  CPrinterSettings().SetCancel(cancel);
  return 0;
}

// No exception crosses into the host: whatever escapes is a general failure.
template <typename Fn>
int32_t Guarded(Fn&& fn) {
  // Wraps the bodies of the exports below. State changed before the exception stays as it was
  // left.
  try {
    return fn();
  } catch (...) {
    return KORVANE_ERR_GENERAL;
  }
}

}  // namespace
}  // namespace korvane

using namespace korvane;

extern "C" {

KORVANE_EXPORT int32_t myPPAstart(PPAStartInfo* start, PPAInterface* host) {
  return Guarded([&] { return Start(start, host); });
}

KORVANE_EXPORT int32_t myPPAend(void) {
  return Guarded([] { return End(); });
}

KORVANE_EXPORT int32_t myPPAjobstart(PPAJobInfo* job) {
  return Guarded([&] { return JobStart(job); });
}

KORVANE_EXPORT int32_t myPPAjobend(PrivateHandle* privateHandle) {
  return Guarded([&] { return JobEnd(privateHandle); });
}

KORVANE_EXPORT int32_t myPPAstatus(StatusRecord* out, int32_t cancel, InkRecord* out2) {
  return Guarded([&] { return Status(out, cancel, out2); });
}

KORVANE_EXPORT int32_t myPPAcontrol(int32_t type, char* data, char* path) {
  return Guarded([&]() -> int32_t {
    // Type 0 sends the file at path and needs the control object made by Start. Types 1 and 2 are
    // accepted without doing anything.
    if (type == 0) {
      CPrinterControl* control = Module().printerControl.get();
      return control ? control->SendFile(path) : KORVANE_ERR_GENERAL;
    }
    if (type == 1 || type == 2) return 0;
    // Any other type gets the data pointer back as a number; in a 64-bit build only its low 32
    // bits remain.
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
  });
}

}  // extern "C"
