// Built where no port library can be found: the port object must say so at every step.
#include <gtest/gtest.h>

#include "frame/services/io_handler.h"
#include "frame/services/registry_access.h"
#include "platform/file.h"
#include "support/registry_setup.h"
#include "support/temp_folder.h"

namespace korvane {
namespace {

TEST(NoPortLibrary, OpenAndWriteFailInsteadOfPretending) {
  const test_support::TempFolder folder("korvane-noport");
  ASSERT_TRUE(folder.ok());
  const std::string& dir = folder.path();
  // Declared after the folder, so it is destroyed first, while the directory its path lies in
  // still exists.
  const test_support::PrivateRegistry registry(dir + "/registry");
  RegKey key;
  ASSERT_EQ(CreateRegKey(kPrinterKey, key), 0);
  // The printer name is a path in the temporary folder, so output sent there would leave a file
  // for the last check.
  ASSERT_EQ(SetRegString(key, "PrinterName", dir + "/out.prn"), 0);
  {
    IOHandler io(1, nullptr, 0, "USB001");
    EXPECT_FALSE(io.HasTransport());
    EXPECT_EQ(io.LoadTransport(), -1);
    EXPECT_EQ(io.Open(kDataChannel), kPortNoTransport);
    int32_t length = 4;
    EXPECT_EQ(io.Write(reinterpret_cast<const uint8_t*>("page"), &length), kPortNoTransport);
    // Close answers 0 even though the open before it failed.
    EXPECT_EQ(io.Close(kDataChannel), 0);
    uint8_t reply[kStatusReplySize] = {};
    EXPECT_EQ(io.GetStatus(reply), -1);
  }
  // Checked after the inner block, so anything the handler's destructor writes is caught too.
  EXPECT_FALSE(platform::FileExists(dir + "/out.prn"));
}

}  // namespace
}  // namespace korvane
