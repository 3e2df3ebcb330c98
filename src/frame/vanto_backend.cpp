/*
 * Drives a print job from opening the port to closing it, with mState deciding which calls have an
 * effect. A job starts its two engines, opens the port and sends its opening commands; RenderBand
 * then halftones line pairs into two shared band buffers and hands the lines to the weave stage.
 * WriteData sends bytes to the port, to a spool file or to both, and EndPage replays that file for
 * further copies. Negative port answers seen while writing are kept in mPortFailure and come out
 * at the end of a band, page or job.
 */
#include "frame/vanto_backend.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "frame/job_commands.h"
#include "frame/lifecycle.h"
#include "frame/module.h"
#include "frame/results.h"
#include "frame/services/io_handler.h"
#include "frame/services/language.h"
#include "frame/services/printer_status.h"
#include "frame/stages/backend_hbz.h"
#include "frame/stages/backend_ktx.h"
#include "platform/system.h"

namespace korvane {
namespace {

constexpr int kReplayBlock = 65536;
constexpr int kCopyCountModulus = 32768;

void Report(const char* step, int code) {
  ConsoleMessage("VANTO_BackEnd (%s) err = %ld\n", step, static_cast<long>(code));
}

}  // namespace

VANTO_BackEnd::VANTO_BackEnd() {
  InitStages();
}

VANTO_BackEnd::~VANTO_BackEnd() {
  // A host that unloads in mid-job still gets its engines back; the port has gone before us.
  if (mState != PipelineState::kIdle) {
    DropSpoolFile();
    if (mHalftone) mHalftone->HBZ_End(nullptr);
    if (mWeave) mWeave->KTX_End(nullptr);
    mState = PipelineState::kIdle;
  }
  FreeStages();
}

int VANTO_BackEnd::InitStages() {
  DeviceCaps caps{};
  Settings().GetDeviceCaps(caps);
  // Negative capabilities count as 0 and give empty buffers.
  const int64_t width = std::max<int64_t>(caps.pixelWidth, 0);
  const int64_t planes = std::max<int64_t>(caps.bandPlaneCount, 0);
  // The divisions round to whole units before the multiplications. A width of 4960 with 4 planes
  // gives 2480 * 4 * 8 = 79360 bytes here and 155 * 4 * 512 = 317440 bytes for the gray lines.
  mBandBufferSize = static_cast<size_t>((width * 4 + 7) / 8 * planes * 8);
  mGrayLineBuffer.assign(static_cast<size_t>((width + 31) / 32 * planes * 512), 0);
  for (int i = 0; i < 2; ++i) {
    mBandStorage[i].assign(mBandBufferSize, 0);
    // These pointers look into the vectors, so the storage must not be resized while the stages
    // use them; StartPage only refills it in place.
    mBandBuffers[i] = mBandStorage[i].data();
  }
  mHalftone = std::make_unique<CBackEnd_HBZ>();
  // If the line buffers cannot be had, mWeave stays null while the answer is still 0. The failure
  // shows up in StartPrintJob, which refuses to start without a weave stage.
  if (mHalftone->AllocLineBuffers(static_cast<int>(width)) == 0) {
    mWeave = std::make_unique<CBackEnd_KTX>();
    mCopyBuffer.assign(kReplayBlock, 0);
  }
  return 0;
}

// After this mHalftone is null, and StartPrintJob uses it unchecked, so InitStages must run again
// before another job.
void VANTO_BackEnd::FreeStages() {
  mCopyBuffer.clear();
  mGrayLineBuffer.clear();
  for (int i = 0; i < 2; ++i) {
    mBandStorage[i].clear();
    mBandBuffers[i] = nullptr;
  }
  mBandBufferSize = 0;
  if (mHalftone) mHalftone->FreeLineBuffers();
  mWeave.reset();
  mHalftone.reset();
}

// Only stores the values; they take effect when ResetIOHandler next builds a handler.
void VANTO_BackEnd::SetIOTarget(int32_t target, int32_t ioParameter, const char* portPath) {
  mTarget = target;
  mIoParameter = ioParameter;
  mPortPath = portPath ? portPath : "";
}

void VANTO_BackEnd::ResetIOHandler() {
  ModuleObjects& module = Module();
  // The old handler is destroyed before the new one is built, so two handlers never exist side by
  // side. The new one must be given the cancel question again.
  module.ioHandler.reset();
  module.ioHandler = std::make_unique<IOHandler>(static_cast<uint32_t>(mTarget), &errorHandler,
                                                 static_cast<uint32_t>(mIoParameter), mPortPath.c_str());
  module.ioHandler->SetWaitCancelled(&CancelEndsPortWaits);
}

bool VANTO_BackEnd::CancelEndsPortWaits() {
  return CPrinterSettings().IsCancelled() == 1;
}

int VANTO_BackEnd::OpenPort() {
  int answer = 0;
  for (;;) {
    // Fetched anew on each pass, because ResetIOHandler replaces the object.
    IOHandler* io = Module().ioHandler.get();
    answer = io ? io->Open(kDataChannel) : kPortNoTransport;
    if (answer == kPortReset) {
      ResetIOHandler();
      SetStatusField(kStatusState, 0);
    } else if (answer == kPortBusy) {
      SetStatusField(kStatusState, 0);
    } else {
      SetStatusField(kStatusState, 1);
      SetStatusField(kStatusPrinterStatus, 3);
      SetStatusField(kStatusErrorCode, 0);
      return answer;
    }
    // On a cancel the last busy or reset answer goes back to the caller.
    if (CancelEndsPortWaits()) return answer;
    // A busy printer needs time, not a tight loop.
    platform::SleepMilliseconds(kPortBusyPauseMs);
  }
}

int VANTO_BackEnd::StartPrintJob(PrivateHandle* privateHandle, int spoolMode) {
  mSpoolMode = static_cast<SpoolMode>(spoolMode);
  mPortFailure = 0;
  mSpoolFailed = false;
  // A start that fails part-way gives back what it built, so no engine outlives its job.
  auto releaseEngines = [&] {
    mHalftone->HBZ_End(privateHandle);
    if (mWeave) mWeave->KTX_End(privateHandle);
  };
  if (int r = mHalftone->HBZ_Start(privateHandle); r != 0) {
    Report("Halftone", r);
    releaseEngines();
    return KORVANE_ERR_HALFTONE_START;
  }
  DebugTrace("Success process = %s\n", "HBZ_Start");
  if (!mWeave || mWeave->KTX_Start(mBandBuffers, privateHandle) != 0) {
    Report("KTX", KORVANE_ERR_WEAVE_START);
    releaseEngines();
    return KORVANE_ERR_WEAVE_START;
  }
  DebugTrace("Success process = %s\n", "KTX_Start");
  // Remembers whether this call opened the port. A start from any other state than idle finds it
  // open and must not close it when a later step fails.
  const bool portOpened = mState == PipelineState::kIdle;
  if (portOpened) {
    if (int r = OpenPort(); r != 0) {
      Report("IO Open", r);
      releaseEngines();
      return r;
    }
    DebugTrace("Success process = %s\n", "IO Open");
  }
  // A spool file left open would also receive the opening commands, as WriteData copies bytes into
  // any open spool file.
  DropSpoolFile();
  // Only the low 16 bits of the answer count, read as a signed number.
  if (int r = static_cast<int16_t>(InitPrinterCommand(privateHandle)); r != 0) {
    Report("InitPrinterCommand", r);
    releaseEngines();
    if (portOpened && Module().ioHandler) Module().ioHandler->Close(kDataChannel);
    mPortFailure = 0;
    return r;
  }
  DebugTrace("Success process = %s\n", "InitPrinterCommand");
  mState = PipelineState::kJobStarted;
  return 0;
}

int VANTO_BackEnd::EndPrintJob(int, PrivateHandle* privateHandle) {
  // The module's own block, not the host's handle: a job ended without one still sets up its
  // colour links again at the next job's first request.
  SetParameter(kColourSetupDone, 0);
  if (mState == PipelineState::kIdle) return 0;
  // Only a job whose last page was closed gets the normal ending; one with an open page, or with
  // no page yet, is aborted.
  if (mState == PipelineState::kPageClosed) {
    EndJobCommand(privateHandle);
  } else {
    if (mWeave) mWeave->FlushPage();
    // The spool file goes after the flush and before the abort commands: with a spool-only file
    // open, WriteData would put those commands into the file and not on the port.
    DropSpoolFile();
    AbortJobCommand(privateHandle);
  }
  mState = PipelineState::kIdle;
  if (IOHandler* io = Module().ioHandler.get()) {
    io->Flush();
    io->Close(kDataChannel);
  }
  const int answer = mHalftone->HBZ_End(privateHandle);
  DebugTrace("Success process = %s, Err = %d\n", "HBZ_End", answer);
  if (mWeave) mWeave->KTX_End(privateHandle);
  // Taken even when the halftone stage failed, so that an old port failure does not surface later;
  // the halftone answer has priority.
  const int portFailure = TakePortFailure();
  return answer != 0 ? answer : portFailure;
}

int VANTO_BackEnd::StartPage(int changed, PrivateHandle* privateHandle) {
  if (mState == PipelineState::kIdle) return 0;
  // The closed page's job ends as any job does, with the end-of-job sequence, before the new one.
  if (changed == 1) {
    if (int r = EndPrintJob(1, privateHandle); r != 0) return r;
    if (int r = StartPrintJob(privateHandle, static_cast<int>(mSpoolMode)); r != 0) return r;
  }
  // Set before the spool file is opened, so that after a failure below EndPrintJob takes the abort
  // path.
  mState = PipelineState::kPageOpen;
  PageParams page{};
  Settings().GetPageParams(page);
  SetStatusField(kStatusCopiesLeft, page.copies);
  mSpoolFailed = false;
  // Three copies in kDirectWithCopies go to the port once and into the file for the rest; a single
  // copy in that mode needs no file. kDirect never spools.
  const bool spool =
      mSpoolMode == SpoolMode::kSpoolOnly || (mSpoolMode != SpoolMode::kDirect && page.copies > 1);
  if (spool) {
    mSpoolFile = platform::File::Open(kRasterSpoolFile, platform::File::Mode::kWrite);
    // The page or its copies live only in the spool file: without it the job cannot be what was asked.
    if (!mSpoolFile) return kErrGeneral;
  }
  // The file must already be open, so that the page's opening commands are spooled and repeated
  // with each copy.
  StartPrinterCommand(privateHandle);
  for (int i = 0; i < 2; ++i) std::fill(mBandStorage[i].begin(), mBandStorage[i].end(), 0);
  return 0;
}

int VANTO_BackEnd::EndPage(PrivateHandle* privateHandle) {
  if (mState == PipelineState::kIdle) return 0;
  mState = PipelineState::kPageClosed;
  int answer = 0;
  // FlushPage reports failure with 0, the reverse of most calls here.
  if (mWeave && mWeave->FlushPage() == 0) answer = KORVANE_ERR_WEAVE_LINES;
  // Sent while the spool file is still open, so that each replayed copy has its page ending too.
  EndPageCommand(privateHandle);
  if (mSpoolFailed && answer == 0) answer = kErrGeneral;
  if (mSpoolFile) {
    // Closes the file, which ReplaySpoolFile opens again for reading.
    mSpoolFile.reset();
    PageParams page{};
    Settings().GetPageParams(page);
    // ReplaySpoolFile sends the file one time less than its count. For 3 copies, a page already
    // printed passes 3 and gets 2 replays; a spool-only page passes 4 and gets 3.
    const int copies = mSpoolMode == SpoolMode::kSpoolOnly ? page.copies + 1 : page.copies;
    const int replay = ReplaySpoolFile(copies, privateHandle);
    if (answer == 0) answer = replay;
  }
  IOHandler* io = Module().ioHandler.get();
  const int flush = io ? io->Flush() : 0;
  if (answer == 0) answer = flush;
  const int portFailure = TakePortFailure();
  return answer != 0 ? answer : portFailure;
}

int VANTO_BackEnd::RenderBand(const uint8_t* data, int32_t dataSize, int firstLine, int lineCount,
                              PrivateHandle* privateHandle) {
  MediaInfoEntry media{};
  Settings().GetMediaInfo(Settings().GetJobParam(kMediaIndex), media);
  PageParams page{};
  Settings().GetPageParams(page);
  // StartPrintJob leaves the idle state only when mWeave exists, so the loop below can use it
  // unchecked as long as FreeStages is not called in mid-job.
  if (mState == PipelineState::kIdle) return kErrGeneral;
  const int v = media.verticalFactor;
  if (v != 1 && v != 2) return kErrGeneral;
  SetStatusField(kStatusPrinterStatus, 3);
  SetStatusField(kStatusErrorCode, 0);

  // Bytes in one plane row: dots rounded up to whole bytes, times the bits per dot. Factor 1, 4961
  // pixels and 2 bits give 621 * 2 = 1242.
  const int64_t planeRow =
      (static_cast<int64_t>(media.horizontalFactor) * page.pixelWidth + 7) / 8 * media.bitsPerDot;
  DeviceCaps caps{};
  Settings().GetDeviceCaps(caps);
  // Refuse what would overrun: the band's stated lines must lie in its data, the engines read
  // byteWidth bytes of each line, every plane row must fit the band buffers, and every output line
  // must have a number.
  const int64_t stride = page.byteWidth;
  const bool fits =
      lineCount >= 0 && firstLine >= 0 && stride >= 0 && planeRow >= 0 &&
      static_cast<int64_t>(lineCount) * stride <= dataSize &&
      planeRow * std::max<int64_t>(caps.bandPlaneCount, 0) <= static_cast<int64_t>(mBandBufferSize) &&
      2 * stride <= static_cast<int64_t>(mGrayLineBuffer.size()) && (data || lineCount == 0) &&
      static_cast<int64_t>(v) * (static_cast<int64_t>(firstLine) + lineCount) <= INT32_MAX - 2;
  if (!fits) return kErrGeneral;

  const int64_t outputLines = static_cast<int64_t>(v) * lineCount;
  int y = v * firstLine;
  int64_t done = 0;
  int inputLine = 0;
  int answer = 0;
  while (done < outputLines) {
    const uint8_t* first = data + static_cast<int64_t>(inputLine) * stride;
    // The last pair of an odd band has no second line of its own: the first stands in for it.
    const bool hasSecond = v == 2 || inputLine + 1 < lineCount;
    const uint8_t* second = v == 2 ? first : (hasSecond ? first + stride : first);
    inputLine += v == 2 ? 1 : 2;
    // An all-zero RGB line is solid black, not paper, so only gray and CMYK lines can be blank.
    const bool blank = page.colorModel != 2 && IsBlank(first, static_cast<size_t>(stride)) &&
                       (!hasSecond || v == 2 || IsBlank(second, static_cast<size_t>(stride)));
    // A blank pair skips halftoning and leaves older dots in the band buffers, but its lines still
    // go to the weave stage, marked as blank.
    if (!blank) {
      const uint8_t* const lines[2] = {first, second};
      if (mHalftone->HalftoneLines(page, data, mBandBuffers, y, static_cast<int>(planeRow), page.colorModel,
                                   lines) != 0) {
        return KORVANE_ERR_HALFTONE_LINES;
      }
    }
    answer = mWeave->WriteLineA(y, page.pixelHeight, blank ? 1 : 0, privateHandle);
    if (answer != 0) return KORVANE_ERR_WEAVE_LINES;
    if (++done >= outputLines) break;
    answer = mWeave->WriteLineB(y + 1, page.pixelHeight, blank ? 1 : 0, privateHandle);
    if (answer != 0) return KORVANE_ERR_WEAVE_LINES;
    ++done;
    y += 2;
  }
  // The error returns above do not take a kept port failure; it stays for EndPage or EndPrintJob
  // to pick up.
  const int portFailure = TakePortFailure();
  return portFailure != 0 ? portFailure : answer;
}

int VANTO_BackEnd::WriteData(const uint8_t* bytes, int length) {
  int answer = 0;
  // In spool-only mode, bytes written while no spool file is open, such as the job's opening
  // commands, still go to the port.
  if (!(mSpoolMode == SpoolMode::kSpoolOnly && mSpoolFile)) {
    IOHandler* io = Module().ioHandler.get();
    int32_t count = length;
    answer = io ? io->Write(bytes, &count) : kPortNoTransport;
    KeepPortFailure(answer);
  }
  if (mSpoolFile && length > 0) {
    if (!mSpoolFile->Write({bytes, static_cast<size_t>(length)})) {
      // The rest of the page goes to the port; the copies that needed the file are lost.
      DropSpoolFile();
      mSpoolFailed = true;
    }
  }
  return answer;
}

int VANTO_BackEnd::ReplaySpoolFile(int count, PrivateHandle*) {
  auto file = platform::File::Open(kRasterSpoolFile, platform::File::Mode::kRead);
  if (!file) return kErrGeneral;
  const int64_t size = file->Size();
  // Each exit after the file is open passes through here, so it is closed and deleted after a
  // failure too.
  auto finish = [&](int answer) {
    file.reset();
    platform::RemoveFile(kRasterSpoolFile);
    KeepPortFailure(answer);
    return answer;
  };
  IOHandler* io = Module().ioHandler.get();
  if (!io) return finish(kPortNoTransport);
  // Reads fill the whole buffer, and the end-of-file test below compares with kReplayBlock, so the
  // buffer must have at least that size.
  if (mCopyBuffer.size() < kReplayBlock) mCopyBuffer.assign(kReplayBlock, 0);
  // Passes run from 1 to n - 1, so a count of 3 sends the file twice. The count wraps at 32768.
  const int n = count % kCopyCountModulus;
  int answer = 0;
  for (int i = 1; i < n; ++i) {
    file->Seek(0);
    SetStatusField(kStatusCopiesLeft, count - i);
    int64_t sent = 0;
    for (;;) {
      if (Settings().IsCancelled() == 1) {
        // The printer is mid-page: a block of zeros ends the raster it is waiting for.
        std::vector<uint8_t> zeros(kReplayBlock, 0);
        int32_t length = kReplayBlock;
        // Puts the page back to open, so that EndPrintJob aborts the job instead of ending it
        // normally.
        mState = PipelineState::kPageOpen;
        answer = io->Write(zeros.data(), &length);
        if (answer != 0) return finish(answer);
        break;
      }
      const int64_t got = file->Read(mCopyBuffer);
      if (got <= 0) break;
      sent += got;
      // Progress starts again with each copy: 65536 of 200000 bytes sent shows 32.
      SetStatusField(kStatusProgress, size > 0 ? static_cast<int>(sent * 100 / size) : 100);
      int32_t length = static_cast<int32_t>(got);
      answer = io->Write(mCopyBuffer.data(), &length);
      if (answer != 0) return finish(answer);
      if (got < kReplayBlock) break;
    }
  }
  return finish(answer);
}

int VANTO_BackEnd::GetJobParam10() const {
  return Settings().GetJobParam(kBottomMarginMode);
}

// An empty line counts as blank.
int VANTO_BackEnd::IsBlank(const uint8_t* input, size_t count) {
  return std::all_of(input, input + count, [](uint8_t b) { return b == 0; }) ? 1 : 0;
}

int VANTO_BackEnd::TakePortFailure() {
  const int failure = mPortFailure;
  mPortFailure = 0;
  return failure;
}

void VANTO_BackEnd::KeepPortFailure(int code) {
  // The first negative code stays until it is taken; later ones and non-negative answers are
  // ignored.
  if (code < 0 && mPortFailure == 0) mPortFailure = code;
}

void VANTO_BackEnd::DropSpoolFile() {
  if (!mSpoolFile) return;
  // Closed before the removal, since some platforms refuse to delete an open file.
  mSpoolFile.reset();
  platform::RemoveFile(kRasterSpoolFile);
}

}  // namespace korvane
