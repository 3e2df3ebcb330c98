// Built where no port library can be found: the port object must say so at every step.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include "frame/services/io_handler.h"
#include "frame/services/registry_access.h"
#include "platform/file.h"

namespace korvane {
namespace {

TEST(NoPortLibrary, OpenAndWriteFailInsteadOfPretending) {
  char dir[] = "/tmp/korvane-noport-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  ::setenv("KORVANE_REGISTRY", (std::string(dir) + "/registry").c_str(), 1);
  RegKey key;
  ASSERT_EQ(CreateRegKey(kPrinterKey, key), 0);
  ASSERT_EQ(SetRegString(key, "PrinterName", std::string(dir) + "/out.prn"), 0);
  {
    IOHandler io(1, nullptr, 0, "USB001");
    EXPECT_FALSE(io.HasTransport());
    EXPECT_EQ(io.LoadTransport(), -1);
    EXPECT_EQ(io.Open(kDataChannel), kPortNoTransport);
    int32_t length = 4;
    EXPECT_EQ(io.Write(reinterpret_cast<const uint8_t*>("page"), &length), kPortNoTransport);
    EXPECT_EQ(io.Close(kDataChannel), 0);
    uint8_t reply[kStatusReplySize] = {};
    EXPECT_EQ(io.GetStatus(reply), -1);
  }
  EXPECT_FALSE(platform::FileExists(std::string(dir) + "/out.prn"));
  ::unsetenv("KORVANE_REGISTRY");
  platform::EmptyDirectory(dir);
  ::rmdir(dir);
}

}  // namespace
}  // namespace korvane
