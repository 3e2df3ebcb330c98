#include "frame/services/printer_status.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "frame/services/io_handler.h"
#include "frame/services/registry_access.h"
#include "services_fixture.h"

namespace korvane {
namespace {

class Params : public JobParamAccess {
 public:
  int32_t GetJobParam(int32_t index) const override {
    const auto found = values.find(index);
    return found == values.end() ? 0 : found->second;
  }
  void SetJobParam(int32_t value, int32_t index) override { values[index] = value; }
  std::map<int32_t, int32_t> values;
};

class Status : public testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // Message 8 stands for "no error"; 26 is a paper jam.
    std::string table;
    for (int i = 1; i <= 30; ++i) table += "\"message " + std::to_string(i) + "\"\r\n";
    Put(printer_, "STR\\STR21000.bin", table);
  }
  // A reply buffer as the port gives it: 256 bytes, zeros after the reply.
  static std::vector<uint8_t> Reply(const std::string& text) {
    std::vector<uint8_t> reply(256, 0);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(text.size(), 256)),
              reply.begin());
    return reply;
  }
  static std::string Binary(const std::string& fields) {
    std::string reply = "@BDC ST2\r\n";
    reply += static_cast<char>(fields.size() & 0xFF);
    reply += static_cast<char>(fields.size() >> 8);
    return reply + fields;
  }
  StatusRecordImage StatusNow() {
    StatusRecordImage out{};
    status_.GetStatusRecords(&out, nullptr);
    return out;
  }
  InkRecordImage InkNow() {
    InkRecordImage out{};
    status_.GetStatusRecords(nullptr, &out);
    return out;
  }

  Params params_;
  PrinterStatus status_{folder_, params_};
};

TEST_F(Status, TextReplyGivesStateLevelsAndInkSet) {
  params_.values[15] = 1;
  EXPECT_EQ(status_.ParseStatusReply(Reply("ST:03;IQ:506070804F5A60;INK:5abc;")), 0);
  EXPECT_EQ(StatusNow().printerStatus, 3);
  const InkRecordImage ink = InkNow();
  EXPECT_EQ(ink.hasInkData, 1);
  EXPECT_EQ(ink.inkCount, 8);
  EXPECT_EQ(ink.blackInkType, kBlackInkPhoto);
  // cyan, magenta, yellow, black, light cyan, light magenta, light black, light light black
  EXPECT_EQ(std::vector<int>(ink.levels, ink.levels + 8),
            (std::vector<int>{0x60, 0x70, 0x80, 0x50, 0x60, 0x4F, 0x5A, 0}));
  EXPECT_EQ(params_.values[15], 0);
}

TEST_F(Status, TextReplyErrorTakesItsMessage) {
  const std::string iq = "IQ:01020304050607;";
  EXPECT_EQ(status_.ParseStatusReply(Reply("ST:00;ER:1A;" + iq + "INK:1234;")), 26);
  EXPECT_EQ(StatusNow().errorCode, 26);
  EXPECT_STREQ(StatusNow().message, "message 26");
  EXPECT_EQ(status_.ParseStatusReply(Reply("ST:00;ER:00;" + iq + "INK:1234;")), 0);
  EXPECT_STREQ(StatusNow().message, "message 8");
  // Matte black: the variant letter 30 characters after the tag chooses 2 over 1.
  EXPECT_EQ(params_.values[15], 1);
  EXPECT_EQ(InkNow().blackInkType, kBlackInkMatte);
  std::string variant = "INK:1" + std::string(29, 'x') + "B;";
  EXPECT_EQ(status_.ParseStatusReply(Reply("ST:04;" + iq + variant)), 0);
  EXPECT_EQ(params_.values[15], 2);
  EXPECT_EQ(StatusNow().errorCode, 0);
  EXPECT_STREQ(StatusNow().message, "");
}

TEST_F(Status, TextReplyWithoutInkSetChangesLevelsOnly) {
  status_.SetStatusField(kStatusPrinterStatus, 7, nullptr);
  EXPECT_EQ(status_.ParseStatusReply(Reply("ST:03;IQ:11223344556677;")), -1);
  EXPECT_EQ(StatusNow().printerStatus, 7);
  EXPECT_EQ(InkNow().levels[kInkBlack], 0x11);
  // A field needs three characters after its tag; pairs past the reply's end are zero bytes, which
  // are no hexadecimal digits (255 each): (255 x 16 + 255) mod 256 = 0xEF.
  EXPECT_EQ(status_.ParseStatusReply(Reply("ST:03;IQ:99")), -1);
  EXPECT_EQ(InkNow().levels[kInkBlack], 0x11);
  EXPECT_EQ(status_.ParseStatusReply(Reply("ST:03;IQ:9988")), -1);
  const InkRecordImage cut = InkNow();
  EXPECT_EQ(cut.levels[kInkBlack], 0x99);
  EXPECT_EQ(cut.levels[kInkCyan], 0x88);
  for (int slot : {kInkMagenta, kInkYellow, kInkLightMagenta, kInkLightBlack, kInkLightCyan})
    EXPECT_EQ(cut.levels[slot], 0xEF) << slot;
  EXPECT_EQ(status_.ParseStatusReply(Reply("ST:0")), -1);
  EXPECT_EQ(status_.ParseStatusReply(Reply("No Printer Status")), -1);
  EXPECT_EQ(StatusNow().printerStatus, 7);
  EXPECT_EQ(status_.ParseStatusReply(Reply("@RKJ STATUS CODE=12")), 0);
}

TEST_F(Status, BinaryReplyFields) {
  status_.SetStatusField(kStatusErrorCode, 9, nullptr);
  status_.SetStatusField(kStatusMessage, 0, "old");
  EXPECT_EQ(status_.ParseStatusReply(Reply(Binary(std::string("\x01\x00", 2)))), -1);  // L = 2 is too short
  EXPECT_EQ(StatusNow().errorCode, 0);
  EXPECT_STREQ(StatusNow().message, "");

  // Field 15 alone: levels stored, but no status field makes the reply invalid.
  const std::string inks =
      std::string("\x0f\x07\x03", 3) + std::string("\x0b\x00\x41", 3) + std::string("\x01\x0c\x42", 3);
  EXPECT_EQ(status_.ParseStatusReply(Reply(Binary(inks))), -1);
  EXPECT_EQ(InkNow().levels[kInkBlack], 0x41);
  EXPECT_EQ(InkNow().levels[kInkLightLightBlack], 0x42);
  EXPECT_EQ(InkNow().blackInkType, kBlackInkMatte);  // first cartridge type 11
  EXPECT_EQ(params_.values[15], 1);

  const std::string fields = std::string("\x01\x01\x04", 3) + std::string("\x06\x01\x02", 3) +
                             std::string("\x0d\x01\x5a", 3) +
                             "\x1f\x0a"
                             "AB12345678" +
                             std::string("\x20\x02\x07\x08", 4);
  EXPECT_EQ(status_.ParseStatusReply(Reply(Binary(fields))), 0);
  EXPECT_EQ(StatusNow().printerStatus, 4);
  EXPECT_EQ(params_.values[0], 1);
  EXPECT_EQ(InkNow().field13, 0x5a);
  EXPECT_STREQ(InkNow().serial, "AB12345678");
  const auto field32 = status_.GetStatusField32();
  EXPECT_EQ(std::vector<uint8_t>(field32.begin(), field32.end()),
            (std::vector<uint8_t>{0x20, 0x02, 0x07, 0x08}));

  // A status field of no bytes still counts: the reply is whole, the printer status stays.
  EXPECT_EQ(status_.ParseStatusReply(Reply(Binary(std::string("\x01\x00\x0d\x01\x5b", 5)))), 0);
  EXPECT_EQ(StatusNow().printerStatus, 4);
  EXPECT_EQ(InkNow().field13, 0x5b);

  const std::string error = std::string("\x01\x01\x00", 3) + std::string("\x02\x01\x1a", 3);
  EXPECT_EQ(status_.ParseStatusReply(Reply(Binary(error))), 0);
  EXPECT_EQ(StatusNow().errorCode, 26);
  EXPECT_STREQ(StatusNow().message, "message 26");
}

TEST_F(Status, PaperSourceFieldMapsItsByte) {
  // The field's byte names the source: 2 is source 1, 3 is source 0, any other value source 3.
  for (const auto& [byte, source] : {std::pair{2, 1}, {3, 0}, {0, 3}, {7, 3}}) {
    const std::string fields = std::string("\x01\x01\x03\x06\x01", 5) + static_cast<char>(byte);
    ASSERT_EQ(status_.ParseStatusReply(Reply(Binary(fields))), 0);
    EXPECT_EQ(params_.values[kJobParamPaperSource], source) << byte;
  }
}

TEST_F(Status, BinaryFieldsPastTheStatedLengthAreNotRead) {
  // The serial field says 10 bytes but the reply's length ends after 4 of them.
  std::string fields = std::string("\x01\x01\x03", 3) +
                       "\x1f\x0a"
                       "EVIL";
  EXPECT_EQ(status_.ParseStatusReply(Reply(Binary(fields) + "123456")), -1);
  EXPECT_STREQ(InkNow().serial, "");
  // A length beyond the 256-byte reply is refused outright.
  std::string huge = "@BDC ST2\r\n";
  huge += '\xf5';
  huge += '\x00';
  EXPECT_EQ(status_.ParseStatusReply(Reply(huge + std::string("\x01\x01\x03", 3))), -1);
}

TEST_F(Status, CalibrationKeyNamesMediaAndInk) {
  RegKey key;
  ASSERT_EQ(CreateRegKey(kPrinterKey, key), 0);
  ASSERT_EQ(SetRegString(key, "DriverName", "Chromvale 24"), 0);
  ASSERT_EQ(status_.ParseStatusReply(Reply(Binary(std::string("\x01\x01\x03", 3) + "\x1f\x0a"
                                                                                   "SN00000042"))),
            0);
  params_.values[15] = 1;
  EXPECT_EQ(status_.CalibrationKey(42),
            "SoftWare\\VANTO\\Printer\\VANTO Chromvale\\Chromvale 24\\SN00000042\\010042");
  params_.values[15] = 0;
  EXPECT_EQ(status_.CalibrationKey(42),
            "SoftWare\\VANTO\\Printer\\VANTO Chromvale\\Chromvale 24\\SN00000042\\000042");

  Put(dir_, "/cal.bin", "CURVES");
  ASSERT_EQ(CreateRegKey(status_.CalibrationKey(42), key), 0);
  ASSERT_EQ(SetRegString(key, "CalFN", dir_ + "/cal.bin"), 0);
  EXPECT_TRUE(status_.LoadCalibration(42).empty());  // no Flag yet
  ASSERT_EQ(SetRegDword(key, "Flag", 1), 0);
  const auto calibration = status_.LoadCalibration(42);
  EXPECT_EQ(std::string(calibration.begin(), calibration.end()), "CURVES");

  // A serial that walks the key tree selects no key at all.
  for (const char* serial : {"..\\..\\Sof", "a/b", "x\\y"}) {
    std::string field = "\x1f";
    field += static_cast<char>(std::strlen(serial));
    field += serial;
    ASSERT_EQ(status_.ParseStatusReply(Reply(Binary(std::string("\x01\x01\x03", 3) + field))), 0) << serial;
    EXPECT_EQ(status_.CalibrationKey(42), "") << serial;
    EXPECT_TRUE(status_.LoadCalibration(42).empty());
  }
}

// A port whose status channel answers one fixed reply.
class ReplyingPort : public IOHandler {
 public:
  explicit ReplyingPort(std::string reply) : IOHandler(1, nullptr, 0, "USB001"), reply_(std::move(reply)) {}
  int32_t GetStatus(uint8_t* buffer) override {
    ++asked;
    std::memset(buffer, 0, kStatusReplySize);
    std::memcpy(buffer, reply_.data(), reply_.size());
    return static_cast<int32_t>(reply_.size());
  }
  int asked = 0;

 private:
  std::string reply_;
};

TEST_F(Status, AQueryFromInsideTheStatusCallbackDoesNotAskThePrinter) {
  ReplyingPort port("ST:05;IQ:10203040506070;INK:5abc;");
  status_.SetInStatusCallback(true);
  status_.QueryPrinterStatus(&port, nullptr, nullptr);
  EXPECT_EQ(port.asked, 0);
  EXPECT_EQ(StatusNow().printerStatus, 0);
  status_.SetInStatusCallback(false);
  status_.QueryPrinterStatus(&port, nullptr, nullptr);
  EXPECT_EQ(port.asked, 1);
  EXPECT_EQ(StatusNow().printerStatus, 5);
}

TEST_F(Status, FieldsAreSetByCode) {
  status_.SetStatusField(kStatusState, 1, nullptr);
  status_.SetStatusField(kStatusCopiesLeft, 2, nullptr);
  status_.SetStatusField(kStatusProgress, 40, nullptr);
  status_.SetStatusField(kStatusPrinterStatus, 3, nullptr);
  status_.SetStatusField(kStatusErrorCode, 26, nullptr);
  status_.SetStatusField(kStatusMessage, 0, std::string(300, 'm').c_str());
  const StatusRecordImage now = StatusNow();
  EXPECT_EQ(now.state, 1);
  EXPECT_EQ(now.copiesLeft, 2);
  EXPECT_EQ(now.progress, 40);
  EXPECT_EQ(now.printerStatus, 3);
  EXPECT_EQ(now.errorCode, 26);
  EXPECT_EQ(std::string(now.message), std::string(255, 'm'));  // 255 bytes and the terminator

  // A code past the six fields does nothing: the record keeps every byte, whatever value and
  // text come with it, and the ink record is not touched either.
  const InkRecordImage ink = InkNow();
  for (const int32_t code : {6, 9, -1, 255}) {
    for (const int32_t value : {0, 1, 5}) {
      status_.SetStatusField(code, value, "other");
      const StatusRecordImage after = StatusNow();
      EXPECT_EQ(std::memcmp(&after, &now, sizeof now), 0) << "code " << code << " value " << value;
      const InkRecordImage inkAfter = InkNow();
      EXPECT_EQ(std::memcmp(&inkAfter, &ink, sizeof ink), 0) << "code " << code << " value " << value;
    }
  }

  // Code 5 with a value other than 0 empties the message and leaves the text alone.
  status_.SetStatusField(kStatusMessage, 1, "ignored");
  EXPECT_EQ(StatusNow().message[0], '\0');
  EXPECT_EQ(StatusNow().state, 1);
}

}  // namespace
}  // namespace korvane
