/*
 * Checks the registry calls against a store file in a temporary folder, so that each test begins
 * with no keys. Keys are created, reopened under other spellings, enumerated and deleted, and the
 * result codes are compared at each step. One case puts foreign text in the store file before the
 * first key is opened.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/file.h"
#include "support/registry_setup.h"
#include "support/temp_folder.h"

namespace korvane::platform {
namespace {

class Registry : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.ok()); }
  test_support::TempFolder folder_{"korvane-registry"};
  const std::string& dir_ = folder_.path();
  // Declaration order matters here: the path is built from dir_, which refers into folder_, and
  // registry_ takes the finished path.
  const std::string file_ = dir_ + "/store/registry";
  test_support::PrivateRegistry registry_{file_};
};

TEST_F(Registry, ValuesSurviveInTheStoreAndNamesIgnoreCase) {
  RegKey key;
  // Opening a key does not create it, and a failed open leaves the handle closed.
  EXPECT_EQ(RegOpenKey("Software\\VANTO\\Korvane\\Printer", key), kRegNotFound);
  EXPECT_FALSE(key.IsOpen());
  ASSERT_EQ(RegCreateKey("Software\\VANTO\\Korvane\\Printer", key), kRegOk);
  // Texts with the store's own delimiters and line ends come back as they went in.
  const std::string name = "/dev/usb/lp0 = [weird]\n100%";
  ASSERT_EQ(RegSetString(key, "PrinterName", name), kRegOk);
  ASSERT_EQ(RegSetDword(key, "Updatelog", 0xFFFFFFFFu), kRegOk);
  // The names differ only in case, so this replaces 0xFFFFFFFF instead of adding a second value,
  // and the query further down reads 1.
  ASSERT_EQ(RegSetDword(key, "updatelog", 1), kRegOk);  // the same value

  RegKey again;
  // The key is opened through a second handle and another spelling, so the values must be found by
  // path and not through the handle that wrote them.
  ASSERT_EQ(RegOpenKey("SOFTWARE\\vanto\\Korvane\\printer", again), kRegOk);
  std::string text;
  uint32_t number = 0;
  EXPECT_EQ(RegQueryString(again, "printername", text), kRegOk);
  EXPECT_EQ(text, name);
  EXPECT_EQ(RegQueryDword(again, "UpdateLog", number), kRegOk);
  EXPECT_EQ(number, 1u);
  EXPECT_EQ(RegQueryDword(again, "PrinterName", number), kRegNotFound);  // a string is not a DWORD
  EXPECT_EQ(RegQueryString(again, "Missing", text), kRegNotFound);
  EXPECT_TRUE(FileExists(file_));
  // The suffix is the placeholder form that mkstemp fills in; no file may be left under the
  // unfilled name.
  EXPECT_FALSE(FileExists(file_ + ".XXXXXX"));
}

TEST_F(Registry, SubkeysEnumerateAndDeleteOnlyWhenEmpty) {
  RegKey key;
  // Creating the deepest key also creates its parents, which is why JobTable can be opened below
  // without a create of its own.
  ASSERT_EQ(RegCreateKey("Software\\VANTO\\Korvane\\JobTable\\Job1\\Pages", key), kRegOk);
  ASSERT_EQ(RegCreateKey("Software\\VANTO\\Korvane\\JobTable\\Job2", key), kRegOk);
  RegKey table;
  ASSERT_EQ(RegOpenKey("Software\\VANTO\\Korvane\\JobTable", table), kRegOk);
  std::string name;
  EXPECT_EQ(RegEnumSubkey(table, 0, name), kRegOk);
  EXPECT_EQ(name, "Job1");
  EXPECT_EQ(RegEnumSubkey(table, 1, name), kRegOk);
  EXPECT_EQ(name, "Job2");
  // Indexes start at 0, so with two subkeys index 2 is the first past the end and stops an
  // enumeration.
  EXPECT_EQ(RegEnumSubkey(table, 2, name), kRegNoMoreItems);

  EXPECT_EQ(RegDeleteSubkey(table, "Job1"), kRegAccessDenied);  // it still has Pages
  EXPECT_EQ(RegDeleteSubkey(table, "Job2"), kRegOk);
  EXPECT_EQ(RegDeleteSubkey(table, "Job2"), kRegNotFound);
  // The handle still refers to Job2 from its creation, but opening by path must fail once the key
  // is deleted.
  EXPECT_EQ(RegOpenKey("Software\\VANTO\\Korvane\\JobTable\\Job2", key), kRegNotFound);
  EXPECT_EQ(RegOpenKey("Software\\VANTO\\Korvane\\JobTable\\Job1\\Pages", key), kRegOk);
}

TEST_F(Registry, AStoreThatIsNotOursReadsAsEmpty) {
  MakeDirectories(dir_ + "/store");
  // The text resembles a store with a Software section, so a reader that accepted it on looks
  // alone would find the key.
  const std::string junk = "[Software]\ns Name=value\n";
  ASSERT_TRUE(WriteFileAtomically(file_, std::vector<uint8_t>(junk.begin(), junk.end())));
  RegKey key;
  EXPECT_EQ(RegOpenKey("Software", key), kRegNotFound);
}

}  // namespace
}  // namespace korvane::platform
