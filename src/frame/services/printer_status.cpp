/*
 * Turns a status reply from the printer into cached fields and hands copies of them to the host.
 * QueryPrinterStatus fetches the reply, and ParseStatusReply picks the text or the binary parser
 * by its leading bytes; both parsers store into the same members, which GetStatusRecords then
 * copies out. On the way they set job parameters through mParams and fetch error texts from the
 * resource folder. The serial comes from the binary form alone, and CalibrationKey needs it, so
 * LoadCalibration answers empty until such a reply has arrived.
 */
#include "frame/services/printer_status.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/byte_reader.h"
#include "frame/services/io_handler.h"
#include "frame/services/registry_access.h"
#include "frame/services/resource_folder.h"
#include "platform/file.h"

namespace korvane {
namespace {

constexpr std::string_view kBinaryTag = "@BDC ST2\r\n";
constexpr std::string_view kIgnoredTag = "@RKJ STATUS CODE=";
constexpr std::string_view kNoReply = "No Printer Status";
// The ten bytes of the tag and the two-byte length after them; the first field starts at this
// offset.
constexpr size_t kBinaryHeader = 12;
constexpr int kInkPairs = 7;
constexpr int kMatteVariantPosition = 30;  // counted from the end of "INK:"

// The field ids that ParseBinaryStatus acts on; a field with another id is stepped over by its
// length byte.
enum BinaryField : uint8_t {
  kFieldStatus = 1,
  kFieldError = 2,
  kFieldPaperSource = 6,
  kFieldByte13 = 13,
  kFieldInk = 15,
  kFieldSerial = 31,
  kFieldCalibration = 32,
};

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The sizes are compared first, so memcmp does not run past a reply shorter than the tag.
bool BeginsWith(std::span<const uint8_t> reply, std::string_view tag) {
  return reply.size() >= tag.size() && std::memcmp(reply.data(), tag.data(), tag.size()) == 0;
}

// Offset of the first occurrence of tag in reply[0, n), or -1.
int32_t FindText(std::span<const uint8_t> reply, size_t n, std::string_view tag) {
  const auto part = reply.first(std::min(n, reply.size()));
  const uint8_t* at = FindBytes(part, Bytes(tag), part.size());
  return at ? static_cast<int32_t>(at - part.data()) : -1;
}

// Joins two hex digits into one byte: "14" gives 1 * 16 + 4 = 20.
uint8_t HexByte(ByteReader& in, size_t at) {
  const uint8_t high = HexDigitValue(static_cast<char>(in.U8At(at)));
  const uint8_t low = HexDigitValue(static_cast<char>(in.U8At(at + 1)));
  return static_cast<uint8_t>(high * 16 + low);
}

// The colour numbers of a binary reply run in another order than InkSlot: colour 0 is black, whose
// slot is 3. An unlisted colour gives -1, and ApplyInkInfo then stores no level for its entry.
int InkSlotOfColour(uint8_t colour) {
  switch (colour) {
    case 0:
      return kInkBlack;
    case 1:
      return kInkCyan;
    case 2:
      return kInkMagenta;
    case 3:
      return kInkYellow;
    case 4:
      return kInkLightCyan;
    case 5:
      return kInkLightMagenta;
    case 8:
      return kInkLightBlack;
    case 12:
      return kInkLightLightBlack;
    default:
      return -1;
  }
}

// A serial becomes a registry key component, so it may hold nothing that walks the key tree.
bool SerialNamesAKey(const std::string& serial) {
  if (serial.empty()) return false;
  for (unsigned char c : serial) {
    const bool plain =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

int32_t PrinterStatus::GetStatusRecords(StatusRecordImage* status, InkRecordImage* ink) const {
  if (status) {
    // Relaxed loads keep each value whole but promise no order between fields, so a copy taken
    // while a reply is being parsed can mix old and new values.
    status->state = mState.load(std::memory_order_relaxed);
    status->copiesLeft = mCopiesLeft.load(std::memory_order_relaxed);
    status->progress = mProgress.load(std::memory_order_relaxed);
    status->printerStatus = mPrinterStatus.load(std::memory_order_relaxed);
    status->errorCode = mErrorCode.load(std::memory_order_relaxed);
    std::memcpy(status->message, mMessage, 255);
    status->message[255] = '\0';
  }
  if (ink) {
    ink->hasInkData = mHasInkData.load(std::memory_order_relaxed);
    ink->inkCount = mInkCount.load(std::memory_order_relaxed);
    ink->blackInkType = mBlackInkType.load(std::memory_order_relaxed);
    for (size_t i = 0; i < mLevels.size(); ++i) ink->levels[i] = mLevels[i].load(std::memory_order_relaxed);
    ink->field13 = mField13.load(std::memory_order_relaxed);
    // Clearing the array first pads and ends the text, since at most 11 of its 12 bytes are then
    // filled.
    std::memset(ink->serial, 0, sizeof ink->serial);
    std::memcpy(ink->serial, mSerial.data(), std::min(mSerial.size(), sizeof ink->serial - 1));
  }
  return 0;
}

void PrinterStatus::SetStatusField(int32_t code, int32_t value, const char* text) {
  switch (code) {
    case kStatusState:
      mState = value;
      break;
    case kStatusCopiesLeft:
      mCopiesLeft = value;
      break;
    case kStatusProgress:
      mProgress = value;
      break;
    case kStatusPrinterStatus:
      mPrinterStatus = value;
      break;
    case kStatusErrorCode:
      mErrorCode = value;
      break;
    case kStatusMessage:
      // The whole buffer is cleared first: strncpy fills at most 255 bytes, so the last one stays
      // zero, and nothing of a longer earlier message remains behind a shorter one.
      std::memset(mMessage, 0, sizeof mMessage);
      if (value == 0 && text) std::strncpy(mMessage, text, sizeof mMessage - 1);
      break;
    default:
      break;
  }
}

int32_t PrinterStatus::QueryPrinterStatus(IOHandler* io, StatusRecordImage* status, InkRecordImage* ink) {
  uint8_t reply[kStatusReplySize] = {};
  // With no port object, or inside the status callback, this text is what gets parsed. It holds no
  // "ST:", so ParseTextStatus answers -1 before storing anything and the host receives the values
  // cached earlier.
  std::memcpy(reply, kNoReply.data(), kNoReply.size());
  if (io && !mInStatusCallback) {
    // The first try relies on a channel that is already open; when it fails, the channel is opened
    // just for a second try and closed again.
    if (io->GetStatus(reply) == -1) {
      io->Open(kStatusChannel);
      io->GetStatus(reply);
      io->Close(kStatusChannel);
    }
  }
  ParseStatusReply(reply);
  return GetStatusRecords(status, ink);
}

int32_t PrinterStatus::ParseStatusReply(std::span<const uint8_t> reply) {
  if (reply.empty()) return -1;
  // Both tags are tested before the text parser, which looks for its marks anywhere in the reply.
  // An ignored reply leaves the cached fields as they were.
  if (BeginsWith(reply, kIgnoredTag)) return 0;
  if (BeginsWith(reply, kBinaryTag)) return ParseBinaryStatus(reply);
  return ParseTextStatus(reply);
}

void PrinterStatus::SetErrorMessage(int32_t code) {
  std::string text;
  // Code 0 has no string of its own number, as strings count from 1, so it shows string 8. A
  // failed read can leave part of a string in text, hence the clear.
  if (mFolder.ReadQuotedString(text, kErrorMessageTable, code == 0 ? 8 : code) != 0) text.clear();
  SetStatusField(kStatusMessage, 0, text.c_str());
}

int32_t PrinterStatus::ParseTextStatus(std::span<const uint8_t> reply) {
  const auto whole = reply.first(std::min<size_t>(reply.size(), kStatusReplySize));
  // Trailing zeros are the unused rest of the buffer; dropping them makes n the real end that the
  // bounds below are checked against.
  size_t n = whole.size();
  while (n > 0 && whole[n - 1] == 0) --n;
  ByteReader in(whole.first(n));  // the reply ends at n: nothing past it is read

  const int32_t st = FindText(whole, n, "ST:");
  // Six bytes are the mark, its two hex digits and one byte after them.
  if (st < 0 || static_cast<size_t>(st) + 6 > n) return -1;
  const uint8_t state = HexByte(in, static_cast<size_t>(st) + 3);
  int32_t code = 0;
  // The error code is looked up for state 0 alone, so a reply with another state may lack "ER:".
  if (state == 0) {
    const int32_t er = FindText(whole, n, "ER:");
    if (er < 0 || static_cast<size_t>(er) + 6 > n) return -1;
    code = HexByte(in, static_cast<size_t>(er) + 3);
  }

  // Pairs cut off by the reply's end read zero bytes, never what lies past the reply.
  const int32_t iq = FindText(whole, n, "IQ:");
  if (iq < 0 || static_cast<size_t>(iq) + 6 > n) return -1;
  // The ink fields are stored from here on, before "INK:" is checked; a reply without that mark
  // answers -1 with the new levels kept and the printer status and error code unchanged.
  mHasInkData = 1;
  mInkCount = 8;
  mBlackInkType = kBlackInkPhoto;
  constexpr int kPairOrder[kInkPairs] = {kInkBlack,        kInkCyan,       kInkMagenta,  kInkYellow,
                                         kInkLightMagenta, kInkLightBlack, kInkLightCyan};
  // The pairs follow the reply's order, not the slot order: pair 4 sits at iq + 3 + 8 = iq + 11
  // and goes to light magenta. Seven pairs leave one of the eight slots without a value, which is
  // set to 0 below.
  for (int i = 0; i < kInkPairs; ++i) {
    mLevels[static_cast<size_t>(kPairOrder[i])] =
        HexByte(in, static_cast<size_t>(iq) + 3 + 2 * static_cast<size_t>(i));
  }
  mLevels[kInkLightLightBlack] = 0;

  const int32_t ink = FindText(whole, n, "INK:");
  if (ink < 0 || static_cast<size_t>(ink) + 8 > n) return -1;
  // A '5' right after "INK:" means photo black, job parameter 0. Otherwise it is matte, and the
  // character 30 places after the mark chooses the parameter: 'B' gives 2, another character or a
  // reply too short to hold it gives 1.
  if (in.U8At(static_cast<size_t>(ink) + 4) == '5') {
    mBlackInkType = kBlackInkPhoto;
    mParams.SetJobParam(0, kJobParamBlackInk);
  } else {
    mBlackInkType = kBlackInkMatte;
    const size_t variant = static_cast<size_t>(ink) + 4 + kMatteVariantPosition;
    mParams.SetJobParam(variant < n && in.U8At(variant) == 'B' ? 2 : 1, kJobParamBlackInk);
  }

  // Any state outside the listed ones is still the printer's state; it carries no error code.
  mPrinterStatus = state;
  if (state != 0) {
    mErrorCode = 0;
    SetStatusField(kStatusMessage, 1, nullptr);
    return 0;
  }
  mErrorCode = code;
  SetErrorMessage(code);
  return code;
}

int32_t PrinterStatus::ParseBinaryStatus(std::span<const uint8_t> reply) {
  // The old error and message go before the header is checked, so even a malformed reply clears
  // them.
  mErrorCode = 0;
  SetStatusField(kStatusMessage, 1, nullptr);
  ByteReader header(reply);
  const size_t length = header.LE16At(kBinaryHeader - 2);
  // The stated length must be at least 3, one field with one data byte, and the header plus that
  // length must fit both the buffer size and the bytes received.
  if (header.Overran() || kBinaryHeader + length < 15 || kBinaryHeader + length > kStatusReplySize ||
      kBinaryHeader + length > reply.size()) {
    return -1;
  }
  bool sawStatus = false;
  size_t at = kBinaryHeader;
  size_t remaining = length;
  // Walks id, size and data. With length 3 and bytes 1, 1, 4, the status field sets the printer
  // status to 4, remaining falls from 3 to 0 and the answer is 0. Fields are applied as they are
  // met, so those before a malformed one stay applied.
  while (remaining > 0) {
    // A field must lie wholly inside the stated length before any of it is used.
    if (remaining < 2) return -1;
    const uint8_t id = reply[at];
    const size_t size = reply[at + 1];
    if (size + 2 > remaining) return -1;
    const auto data = reply.subspan(at + 2, size);
    switch (id) {
      case kFieldStatus:
        // A status field without its byte still makes the reply whole; it only carries no state.
        sawStatus = true;
        if (!data.empty()) {
          mPrinterStatus = data[0];
          // A non-zero status wipes an error field that came earlier in the reply; an error field
          // that comes later sets the code again.
          if (data[0] != 0) {
            mErrorCode = 0;
            SetStatusField(kStatusMessage, 1, nullptr);
          }
        }
        break;
      case kFieldError:
        if (!data.empty()) {
          mErrorCode = data[0];
          SetErrorMessage(data[0]);
        }
        break;
      case kFieldPaperSource:
        SetPaperSource(data);
        break;
      case kFieldByte13:
        if (!data.empty()) mField13 = data[0];
        break;
      case kFieldInk:
        ApplyInkInfo(data);
        break;
      case kFieldSerial:
        SetPrinterSerial(data);
        break;
      case kFieldCalibration:
        KeepField32(reply.subspan(at, size + 2));
        break;
      default:
        break;
    }
    at += size + 2;
    remaining -= size + 2;
  }
  return sawStatus ? 0 : -1;
}

void PrinterStatus::SetPaperSource(std::span<const uint8_t> data) {
  if (data.empty()) return;
  // Source 2 becomes parameter 1, source 3 becomes 0 and the others become 3.
  mParams.SetJobParam(data[0] == 2 ? 1 : data[0] == 3 ? 0 : 3, kJobParamPaperSource);
}

// The first byte gives the entry size and the entries follow. For 3, 11, 0, 50, 5, 1, 40 the first
// entry sets black to 50 and the second cyan to 40; the first type, 11, makes the black ink matte.
// Slots that no entry names keep their earlier level.
void PrinterStatus::ApplyInkInfo(std::span<const uint8_t> data) {
  mHasInkData = 1;
  mInkCount = 8;
  if (data.empty()) {
    mBlackInkType = kBlackInkPhoto;
    return;
  }
  const size_t entrySize = data[0];
  size_t consumed = 0;
  uint8_t firstType = 0;
  bool first = true;
  // An entry size of 0 would never advance consumed, so it ends the loop at once.
  while (entrySize != 0 && consumed < data.size() - 1) {
    const size_t start = 1 + consumed;
    // An entry carries type, colour and level; one that would pass the field's end is not read.
    if (start + entrySize > data.size() || start + 3 > data.size()) break;
    const uint8_t type = data[start];
    const uint8_t colour = data[start + 1];
    const uint8_t level = data[start + 2];
    if (first) firstType = type;
    first = false;
    const int slot = InkSlotOfColour(colour);
    if (slot >= 0) mLevels[static_cast<size_t>(slot)] = level;
    // The job parameter follows the type of the black entry, while mBlackInkType below follows the
    // type of the first entry, whatever its colour.
    if (slot == kInkBlack) mParams.SetJobParam(type == 1 ? 0 : 1, kJobParamBlackInk);
    consumed += entrySize;
  }
  mBlackInkType = !first && firstType == 11 ? kBlackInkMatte : kBlackInkPhoto;
}

void PrinterStatus::SetPrinterSerial(std::span<const uint8_t> data) {
  const auto digits = data.first(std::min<size_t>(data.size(), kSerialLength));
  std::string serial(digits.begin(), digits.end());
  serial.resize(std::strlen(serial.c_str()));  // the text ends at its first zero
  mSerial = serial;
}

void PrinterStatus::KeepField32(std::span<const uint8_t> field) {
  // Replaces the vector that GetStatusField32 hands out as a span, so a span taken earlier must
  // not be used after the next reply.
  mField32.assign(field.begin(), field.end());
}

std::string PrinterStatus::CalibrationKey(int32_t mediaNumber) const {
  if (!SerialNamesAKey(mSerial)) return {};
  const std::string driver = ReadRegStringAt(kPrinterKey, "DriverName");
  // Black ink parameter 1 has its own range of keys: media 12 gives "010012" with it and "000012"
  // with any other value.
  const int32_t number = mediaNumber + (mParams.GetJobParam(kJobParamBlackInk) == 1 ? 10000 : 0);
  char last[16];
  std::snprintf(last, sizeof last, "%06d", static_cast<int>(number));
  return "SoftWare\\VANTO\\Printer\\VANTO Chromvale\\" + driver + "\\" + mSerial + "\\" + last;
}

std::span<const uint8_t> PrinterStatus::LoadCalibration(int32_t mediaNumber) {
  // Cleared first, so that no exit below leaves another media's data behind. The returned span
  // points into this member and holds until the next call.
  mCalibration.clear();
  const std::string path = CalibrationKey(mediaNumber);
  if (path.empty()) return {};
  RegKey key;
  if (OpenRegKey(path, key) != 0) return {};
  uint32_t flag = 0;
  std::string file;
  ReadRegDword(key, "Flag", flag, 0);
  ReadRegString(key, "CalFN", file, "");
  CloseRegKey(key);
  // The file counts only while Flag is 1; a missing Flag reads as 0 and so gives no calibration.
  if (flag != 1) return {};
  auto bytes = platform::ReadWholeFile(file);
  if (!bytes) return {};
  mCalibration = std::move(*bytes);
  return mCalibration;
}

}  // namespace korvane
