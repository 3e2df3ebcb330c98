/*
 * Turns the job settings and the media tables into printer commands and sends them through the
 * module's pipeline. Small builders each return one command as bytes, and a Sequence sends them in
 * order and drops the rest after a refusal. The job start opens with the preamble and a reset and
 * then sets the printer up in remote mode; the page set-up follows outside it, with sizes computed
 * from the page parameters. Settings are read anew at each call, so nothing is carried from one
 * page to the next. The pipeline has to exist first, since without one every send fails.
 */
#include "frame/job_commands.h"

#include <string_view>
#include <vector>

#include "base/byte_writer.h"
#include "frame/host_numbers.h"
#include "frame/module.h"
#include "frame/printer_settings.h"
#include "frame/vanto_backend.h"

namespace korvane {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kFormFeed = 0x0C;
constexpr size_t kPreambleSize = 16384;

// Sends commands in order and stops at the first one the sink refuses (low 16 bits non-zero).
class Sequence {
 public:
  // Once a command has failed, answer_ is no longer touched, so answer() still gives the first
  // failure after the remaining calls have run through.
  bool Send(const ByteWriter& command) {
    if (failed_) return false;
    answer_ = SendCommand(command.bytes());
    // Only the low half decides: -1 is a failure, while 0x10000 counts as accepted.
    failed_ = (answer_ & 0xFFFF) != 0;
    return !failed_;
  }
  // A command whose answer the sequence does not look at.
  void SendUnchecked(const ByteWriter& command) {
    // A refusal here neither stops the sequence nor shows in answer(), but an earlier failure
    // still suppresses the command.
    if (!failed_) SendCommand(command.bytes());
  }
  int answer() const { return answer_; }

 private:
  int answer_ = 0;
  bool failed_ = false;
};

ByteWriter Bytes(std::initializer_list<uint8_t> bytes) {
  ByteWriter w;
  for (uint8_t b : bytes) w.U8(b);
  return w;
}

ByteWriter Preamble() {
  ByteWriter w;
  w.Fill(0x11, kPreambleSize);
  return w;
}
ByteWriter Reset() {
  return Bytes({kEsc, 0x40});
}
ByteWriter EnterRemoteMode() {
  // The length 0x08 counts the 0x00 after it and the seven letters of REMOTE1.
  ByteWriter w = Bytes({kEsc, '(', 'R', 0x08, 0x00, 0x00});
  w.Text("REMOTE1");
  return w;
}
ByteWriter ExitRemoteMode() {
  return Bytes({kEsc, 0x00, 0x00, 0x00});
}
ByteWriter FormFeed() {
  return Bytes({kFormFeed});
}

// Remote-mode command: two letters, a 16-bit parameter length, a 0x00 and the parameters.
ByteWriter Remote(const char name[3], std::initializer_list<uint8_t> parameters) {
  ByteWriter w;
  w.U8(static_cast<uint8_t>(name[0]));
  w.U8(static_cast<uint8_t>(name[1]));
  // The length includes the 0x00 written next: SN with its two parameters announces 3, and JE with
  // none announces 1.
  w.LE16(static_cast<uint16_t>(parameters.size() + 1));
  w.U8(0x00);
  for (uint8_t b : parameters) w.U8(b);
  return w;
}
ByteWriter SN(uint8_t a, uint8_t n) {
  return Remote("SN", {a, n});
}
ByteWriter EX(uint8_t form, uint8_t n) {
  return Remote("EX", {0, 0, 0, form, n});
}
ByteWriter DR(uint8_t a, int n) {
  // The value goes out times 100, low byte first: n = 3 gives 300, sent as 44 and 1. Two bytes
  // hold it for n from 0 to 655.
  const int t = n * 100;
  return Remote("DR", {a, static_cast<uint8_t>(t % 256), static_cast<uint8_t>(t / 256)});
}
ByteWriter LD() {
  // Has a length of zero and no 0x00 behind it, so Remote can't build it: that would announce one
  // byte.
  return Bytes({'L', 'D', 0x00, 0x00});
}
ByteWriter JE() {
  return Remote("JE", {});
}
// The job-name texts are fixed and short, so their length always fits the one length byte.
ByteWriter JobText(const char name[3], std::initializer_list<uint8_t> head, std::string_view text,
                   bool zero) {
  ByteWriter w;
  w.U8(static_cast<uint8_t>(name[0]));
  w.U8(static_cast<uint8_t>(name[1]));
  // Counts the 0x00, the head, the text and the closing zero if there is one. For JS that is 1 + 2
  // + 14 + 1 = 18, for JU 1 + 2 + 3 = 6.
  w.LE16(static_cast<uint16_t>(1 + head.size() + text.size() + (zero ? 1 : 0)));
  w.U8(0x00);
  for (uint8_t b : head) w.U8(b);
  w.Text(text);
  if (zero) w.U8(0x00);
  return w;
}

ByteWriter Esc32Pair(uint8_t letter, uint32_t a, uint32_t b) {
  // The 0x08 is the size of the two 32-bit values below and has to change with them.
  ByteWriter w = Bytes({kEsc, '(', letter, 0x08, 0x00});
  w.LE32(a);
  w.LE32(b);
  return w;
}

uint8_t FeedSelector(int o4) {
  switch (o4) {
    case -4:
      return 4;
    case -3:
      return 6;
    case -2:
      return 16;
    case -1:
      return 26;
    default:
      // Anything outside -4 to -1 ends here, including the 0 of an empty option entry.
      return 51;
  }
}

bool IsSheetFeed(int paperSource) {
  // Sources 1 and 3 are the ones that take the roll setting in InitPrinterCommand.
  return paperSource == 0 || paperSource == 2;
}

}  // namespace

int SendCommand(std::span<const uint8_t> bytes) {
  VANTO_BackEnd* pipeline = Module().pipeline.get();
  // Without a pipeline the answer is -1, whose low 16 bits are set, so a Sequence stops at its
  // first checked command.
  return pipeline ? pipeline->WriteData(bytes.data(), static_cast<int>(bytes.size())) : -1;
}

int InitPrinterCommand(PrivateHandle*) {
  CPrinterSettings settings;
  const int source = settings.GetJobParam(kPaperSource);
  const int cutter = settings.GetJobParam(kCutter);
  const int jobOption = settings.GetJobParam(kJobOption);
  const int borderless = settings.GetJobParam(kBorderlessMode);
  const int blackInk = settings.GetJobParam(kBlackInkType);
  const int mediaIndex = settings.GetJobParam(kMediaIndex);
  MediaInfoEntry media{};
  settings.GetMediaInfo(mediaIndex, media);
  // A media without an option entry sends the zeros of an empty one.
  OptionInfoEntry o{};
  settings.GetOptionInfo(settings.MapMediaIndex(mediaIndex) - 1, o);
  // Kept apart from the option entry because some sheet settings replace it below, before the PH
  // command sends it.
  int headSetting = o.headSetting;

  Sequence s;
  s.Send(Preamble());
  s.Send(Reset());
  // The commands from here to ExitRemoteMode are remote-mode commands, so a new one belongs
  // between the two.
  s.Send(EnterRemoteMode());
  s.Send(JobText("JS", {0, 0}, "VANTO Soft RIP", true));
  s.Send(JobText("JU", {0, 0}, "RIP", false));
  s.Send(JobText("JH", {2, 0, 0, 0, 0}, "RIP", false));
  s.Send(Remote("IR", {3}));
  if (source == 1 || source == 3) {
    s.Send(SN(0xB0, static_cast<uint8_t>(media.rollSetting)));
  } else {
    s.Send(SN(0xB0, static_cast<uint8_t>(media.sheetSetting)));
    // Sheet settings 20 and 21 force head setting 4, and 52 forces 3. With roll sources the option
    // entry's own value stands.
    if (media.sheetSetting == 20 || media.sheetSetting == 21) headSetting = 4;
    if (media.sheetSetting == 52) headSetting = 3;
  }
  s.Send(SN(0x01, static_cast<uint8_t>(o.sn1)));
  for (uint8_t a : {0x08, 0x02, 0x03, 0x04}) s.Send(SN(a, 0));
  s.Send(SN(0x05, FeedSelector(o.sn5Selector)));
  s.Send(SN(0x09, 0));
  // The table stores this value less 71: an entry of 0 sends 71, and -71 sends 0.
  s.Send(SN(0x82, static_cast<uint8_t>(o.sn130Minus71 + 71)));
  s.Send(SN(0x84, cutter == 2 ? 1 : cutter == 3 ? 2 : 0));
  s.Send(SN(0x85, static_cast<uint8_t>(o.sn133)));
  // Each row holds the values for SN 0x80 and 0x81. Selector 2 sends 1 and 150; a selector outside
  // 1 to 3 falls back to row 0, which keeps the index within the table.
  static constexpr uint8_t kSuction[4][2] = {{0, 0}, {2, 0}, {1, 150}, {2, 150}};
  const int suction = o.sn128Selector >= 1 && o.sn128Selector <= 3 ? o.sn128Selector : 0;
  s.Send(SN(0x80, kSuction[suction][0]));
  s.Send(SN(0x81, kSuction[suction][1]));
  s.Send(SN(0x07, 0));
  s.Send(EX(5, source == 2 ? 1 : 0));
  s.Send(borderless > 0 ? Remote("FP", {0xD5, 0xFF}) : Remote("FP", {0, 0}));
  s.Send(DR(0x40, o.dryingTime));
  s.Send(DR(0x01, 0));
  s.Send(Remote("IK", {static_cast<uint8_t>(blackInk == 1 ? 0x51 : 0x31)}));
  s.Send(EX(20, jobOption == 1 ? 1 : 0));
  // A cutter setting other than 0 wins over the job option: cutter 0 with job option 1 sends 2,
  // but cutter 3 with the same option sends 1.
  s.Send(Remote("AC", {static_cast<uint8_t>(cutter != 0 ? 1 : jobOption == 1 ? 2 : 0)}));
  s.Send(Remote("AC", {0x40}));
  s.Send(Remote("PH", {static_cast<uint8_t>(headSetting)}));
  if (source == 3) s.Send(Remote("PP", {1, 0xFF}));
  if (source == 1) s.Send(Remote("PP", {2, 0}));
  // At most one of the three PP commands goes out, since the source values they test for don't
  // overlap.
  if (IsSheetFeed(source)) s.Send(Remote("PP", {3, 1}));
  s.Send(ExitRemoteMode());
  // Keeps the low 16 bits with their sign: -1 stays -1, and an accepted answer of 0x10000 becomes
  // 0.
  return static_cast<int16_t>(s.answer());
}

void StartPrinterCommand(PrivateHandle* privateHandle) {
  CPrinterSettings settings;
  const int source = settings.GetJobParam(kPaperSource);
  const bool borderless = settings.GetJobParam(kBorderlessMode) > 0;
  MediaInfoEntry media{};
  settings.GetMediaInfo(settings.GetJobParam(kMediaIndex), media);
  PageParams page{};
  settings.GetPageParams(page);
  // The page resolution times the media's factor: 360 with a factor of 2 gives 720.
  const int32_t h = Wrap32(int64_t{media.horizontalFactor} * TruncateToInt32(page.resolutionX));
  const int32_t v = Wrap32(int64_t{media.verticalFactor} * TruncateToInt32(page.resolutionY));
  const uint8_t k = page.colorModel != 0 ? 2 : 1;
  // Whole units per 1/72 inch, rounded down: 720 gives 10, 1000 gives 13, and anything from 0 to
  // 71 gives 0.
  const int32_t vPer72 = v / 72;

  // Without a borderless record the page's own size stands in for the expanded one.
  const BorderlessInfo* info = privateHandle ? privateHandle->borderless : nullptr;
  const float pageWidth = info ? info->pageWidth : page.mediaWidth;
  const float pageHeight = info ? info->pageHeight : page.mediaHeight;

  Sequence s;
  s.Send(Bytes({kEsc, '(', 'G', 0x01, 0x00, 0x01}));
  // 2880 divided by the resolution: 720 sends 4 and 1440 sends 2. A resolution of 0 sends 0
  // instead of dividing by it. The command's last two bytes are the same 2880, low byte first.
  const uint8_t unitV = v != 0 ? static_cast<uint8_t>(2880u / static_cast<uint32_t>(v)) : 0;
  const uint8_t unitH = h != 0 ? static_cast<uint8_t>(2880u / static_cast<uint32_t>(h)) : 0;
  s.Send(Bytes({kEsc, '(', 'U', 0x05, 0x00, unitV, unitV, unitH, 0x40, 0x0B}));
  // The page set-up goes on even if the printer refuses the print direction.
  s.SendUnchecked(
      Bytes({kEsc, 'U', static_cast<uint8_t>(settings.GetJobParam(kPrintDirection) != 0 ? 0x30 : 0x31)}));

  int32_t length = 0;
  if (borderless) {
    length = Wrap32(int64_t{TruncateToInt32(static_cast<double>(pageHeight) - 8.0)} * vPer72 +
                    (IsSheetFeed(source) ? 0 : 22));
  } else {
    length = TruncateToInt32(page.mediaHeight);
  }
  ByteWriter pageLength = Bytes({kEsc, '(', 'C', 0x04, 0x00});
  // Multiplies in 64 bits before dividing, so nothing is lost to rounding or overflow on the way.
  // A page height of 842 without borders at v = 720 gives 8420.
  pageLength.LE32(static_cast<uint32_t>(static_cast<int64_t>(v) * length / 72));
  s.Send(pageLength);

  // An eighth of the vertical resolution, divided first: 720 gives 90, and a value below 360 gives
  // 0.
  const int32_t top = borderless ? 0 : v / 360 * 45;
  s.Send(
      Esc32Pair('c', static_cast<uint32_t>(top),
                static_cast<uint32_t>(top + static_cast<int64_t>(media.verticalFactor) * page.pixelHeight)));

  int32_t width = 0, paperLength = 0;
  if (borderless) {
    // Borderless pages lose 9 from the width and 8 from the height before scaling. With vPer72 =
    // 10, a 595 by 842 page gives 5860 by 8340, against 5950 by 8420 with borders. Both sides use
    // the vertical figure.
    width = Wrap32(int64_t{TruncateToInt32(static_cast<double>(pageWidth) - 9.0)} * vPer72);
    paperLength = Wrap32(int64_t{TruncateToInt32(static_cast<double>(pageHeight) - 8.0)} * vPer72);
  } else {
    width = Wrap32(int64_t{TruncateToInt32(page.mediaWidth)} * vPer72);
    paperLength = Wrap32(int64_t{TruncateToInt32(page.mediaHeight)} * vPer72);
  }
  if (s.Send(Esc32Pair('S', static_cast<uint32_t>(width), static_cast<uint32_t>(paperLength)))) {
    s.Send(Bytes({kEsc, '(', 'K', 0x02, 0x00, 0x00, k}));
  }
}

int EndPageCommand(PrivateHandle*) {
  // Sent outside a Sequence and its answer dropped, so the result is 0 even when the form feed was
  // refused.
  SendCommand(FormFeed().bytes());
  return 0;
}

void VANTO_BackEnd::EndJobCommand(PrivateHandle*) {
  Sequence s;
  // Unchecked, so that a refused reset doesn't hold back the commands that close the job.
  s.SendUnchecked(Reset());
  s.Send(EnterRemoteMode());
  s.Send(Remote("IR", {2}));
  s.Send(JE());
  s.Send(LD());
  s.Send(ExitRemoteMode());
}

void VANTO_BackEnd::AbortJobCommand(PrivateHandle*) {
  Sequence s;
  s.Send(Reset());
  s.Send(EnterRemoteMode());
  s.Send(Remote("AC", {0x41}));
  s.Send(ExitRemoteMode());
  // The form feed is no remote-mode command, so the sequence leaves that mode for it and enters it
  // again for the closing commands.
  s.SendUnchecked(FormFeed());
  s.Send(EnterRemoteMode());
  s.Send(Remote("IR", {2}));
  s.Send(JE());
  s.Send(LD());
  s.Send(ExitRemoteMode());
}

}  // namespace korvane
