// The port object with the real port and status libraries, loaded as the module loads them.
#include "frame/services/io_handler.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "frame/services/printer_status.h"
#include "frame/services/registry_access.h"
#include "services_fixture.h"

namespace korvane {
namespace {

class Port : public testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    env_.Unset("KORVANE_STATUS_REPLY");
  }
  void SetPrinter(const std::string& name) {
    RegKey key;
    ASSERT_EQ(CreateRegKey(kPrinterKey, key), 0);
    ASSERT_EQ(SetRegString(key, "PrinterName", name), 0);
  }
  static int32_t Send(IOHandler& io, const std::string& bytes) {
    int32_t length = static_cast<int32_t>(bytes.size());
    return io.Write(reinterpret_cast<const uint8_t*>(bytes.data()), &length);
  }
};

TEST_F(Port, PrinterDataReachesTheNamedFile) {
  const std::string out = dir_ + "/printer.prn";
  SetPrinter(out);
  IOHandler io(1, nullptr, 0, "USB001");
  ASSERT_TRUE(io.HasTransport());
  ASSERT_EQ(io.Open(kDataChannel), 0);
  EXPECT_EQ(Send(io, std::string("\x1b@\0\r\n\x1a", 6)), 0);
  EXPECT_EQ(Send(io, std::string(100000, 'x')), 0);
  EXPECT_EQ(io.Close(kDataChannel), 0);
  EXPECT_EQ(Read(out), std::string("\x1b@\0\r\n\x1a", 6) + std::string(100000, 'x'));
}

TEST_F(Port, FailuresOfThePortAreAnswered) {
  const std::string full = FullDevice();
  ASSERT_FALSE(full.empty());  // the port creates what it opens: never a file in place of a device
  SetPrinter(full);
  {
    IOHandler io(1, nullptr, 0, "USB001");
    ASSERT_EQ(io.Open(kDataChannel), 0);
    const int32_t answer = Send(io, "page");
    EXPECT_LT(answer, 0);
    EXPECT_NE(answer, kPortBusy);  // a full device is no reason to try again
    io.Close(kDataChannel);
  }
  SetPrinter(dir_ + "/no/such/folder/out.prn");
  {
    IOHandler io(1, nullptr, 0, "USB001");
    const int32_t answer = io.Open(kDataChannel);
    EXPECT_LT(answer, 0);
    EXPECT_NE(answer, kPortBusy);
    EXPECT_LT(Send(io, "page"), 0);  // never opened
  }
  SetPrinter("");
  IOHandler io(1, nullptr, 0, "USB001");
  EXPECT_LT(io.Open(kDataChannel), 0);
}

TEST_F(Port, APipeWithoutReaderIsBusyUntilOneComes) {
  const std::string fifo = dir_ + "/port";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  SetPrinter(fifo);
  IOHandler io(1, nullptr, 0, "USB001");
  EXPECT_EQ(io.Open(kDataChannel), kPortBusy);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(io.Open(kDataChannel), 0);
  EXPECT_EQ(Send(io, "job"), 0);
  char got[8] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 3);
  EXPECT_STREQ(got, "job");
  io.Close(kDataChannel);
  ::close(reader);
}

class Params : public JobParamAccess {
 public:
  int32_t GetJobParam(int32_t index) const override { return values.count(index) ? values.at(index) : 0; }
  void SetJobParam(int32_t value, int32_t index) override { values[index] = value; }
  std::map<int32_t, int32_t> values;
};

TEST_F(Port, StatusComesFromTheSimulatedPrinter) {
  SetPrinter(dir_ + "/printer.prn");
  Params params;
  PrinterStatus status(folder_, params);
  IOHandler io(1, nullptr, 0, "USB001");
  StatusRecordImage record{};
  InkRecordImage ink{};

  // No printer: the records keep their values.
  status.SetStatusField(kStatusPrinterStatus, 9, nullptr);
  EXPECT_EQ(status.QueryPrinterStatus(&io, &record, &ink), 0);
  EXPECT_EQ(record.printerStatus, 9);
  EXPECT_EQ(ink.hasInkData, 0);

  env_.Set("KORVANE_STATUS_REPLY", dir_ + "/reply");
  Put(dir_, "/reply", "ST:04;IQ:10203040506070;INK:5xyz;");
  EXPECT_EQ(status.QueryPrinterStatus(&io, &record, &ink), 0);
  EXPECT_EQ(record.printerStatus, 4);
  EXPECT_EQ(ink.levels[kInkBlack], 0x10);
  EXPECT_EQ(ink.levels[kInkLightCyan], 0x70);

  const std::string fields = std::string("\x01\x01\x02", 3) + std::string("\x0f\x04\x03\x01\x01\x33", 6);
  Put(dir_, "/reply", std::string("@BDC ST2\r\n") + static_cast<char>(fields.size()) + '\0' + fields);
  EXPECT_EQ(status.QueryPrinterStatus(&io, &record, &ink), 0);
  EXPECT_EQ(record.printerStatus, 2);
  EXPECT_EQ(ink.levels[kInkCyan], 0x33);
  // The status channel is closed after each query: the next one opens it again.
  EXPECT_EQ(io.GetStatus(std::vector<uint8_t>(256).data()), -1);
}

}  // namespace
}  // namespace korvane
