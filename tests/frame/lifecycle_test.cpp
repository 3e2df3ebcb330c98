// Start, the host records and the small callbacks.
#include <cstring>

#include "module_host.h"
#include "platform/file.h"

namespace korvane::testing {
namespace {

using LifecycleTest = ModuleHost;

TEST_F(LifecycleTest, StartFillsTheDescription) {
  ASSERT_EQ(Start(), 0);
  const RipDescription& d = host_.description;
  EXPECT_STREQ(d.deviceClass, "Printer");
  EXPECT_STREQ(d.modelName, "Chromvale 24");
  EXPECT_STREQ(d.modelString, "CV24");
  int keys = 0;
  while (d.extraKeys[keys]) ++keys;
  EXPECT_EQ(keys, 21);
  EXPECT_STREQ(d.extraKeys[0], "Collate");
  EXPECT_STREQ(d.extraKeys[20], "_outSlot");
  EXPECT_EQ(host_.privateHandle, d.privateHandle);
  EXPECT_EQ(handle()->version, 2);
  EXPECT_EQ(handle()->borderless->expandedWidth, 842.0f);
  EXPECT_EQ(handle()->borderless->expandedHeight, 1191.0f);
  const EngineRecord& e = d.engine;
  EXPECT_EQ(e.type, 1);
  EXPECT_EQ(e.colorModel, 2);
  EXPECT_EQ(e.bitsPerColor, 8);
  EXPECT_EQ(e.byteWidth, 17280 * 4);
  EXPECT_EQ(e.bandHeight, 64) << "type 1 takes the device band height";
  EXPECT_EQ(e.inputTrays, 2);
  EXPECT_EQ(e.spoolRequest, 0);
  ASSERT_NE(e.oca, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(e.oca->adjust), library_->Symbol("CSOCAAdjust"));
  EXPECT_EQ(d.renderMain, library_->Entry<RIP_RenderMainFn>("RIP_RenderMain"));
}

TEST_F(LifecycleTest, TheModuleShowsOnlyItsEntryPoints) {
  platform::Library real;
  ASSERT_TRUE(real.Load(KORVANE_REAL_MODULE_PATH));
  for (const char* name : {"myPPAstart",
                           "myPPAend",
                           "myPPAjobstart",
                           "myPPAjobend",
                           "myPPAstatus",
                           "myPPAcontrol",
                           "RIP_SetPageDevice",
                           "RIP_RenderMain",
                           "RIP_ExternalCommand",
                           "RIP_GetTrayDetails",
                           "RIP_AdjustMatrix",
                           "RIP_EndPage",
                           "RIP_GetFeatures",
                           "RIP_GetConfirmation",
                           "RIP_InitRaster",
                           "RIP_BeginPage",
                           "RIP_ErrorCallBack",
                           "RIP_OutputCallBack",
                           "RIP_ParameterMonitor",
                           "RIP_Progress",
                           "CSOCAAdjust",
                           "CallPrinterSetting",
                           "CallPaperConfiguration",
                           "CallInitPrinterOptionInfo"}) {
    EXPECT_NE(real.Symbol(name), nullptr) << name;
  }
  EXPECT_EQ(real.Symbol("_ZN7korvane6ModuleEv"), nullptr);
  EXPECT_EQ(real.Symbol("_ZN7korvane8MemAllocEmb"), nullptr);
}

TEST_F(LifecycleTest, IncompleteStartsAnswerAndStillEnd) {
  EXPECT_EQ(Start(1, 1, ""), 1) << "empty port path";
  EXPECT_STREQ(host_.description.modelName, "Chromvale 24") << "the description was filled first";
  EXPECT_NE(host_.privateHandle, nullptr);
  End();
  EXPECT_EQ(Start(1, 0), 1) << "target address 0";
  End();
  Remove("STR/STR05001.bin");
  EXPECT_EQ(Start(), -11002);
  End();
  Remove("STR/STR05000.bin");
  EXPECT_EQ(Start(), -1);
  End();
  WriteResources();
  Remove("cROMs/PPDFile");
  EXPECT_EQ(Start(), 0) << "a missing PPD alone is no failure";
  End();
  Remove("cROMs/cROMs");
  EXPECT_EQ(Start(), -11003) << "without a device table the module cannot size anything";
}

TEST_F(LifecycleTest, TheParameterBlockHas256Entries) {
  ASSERT_EQ(Start(), 0);
  int32_t v = 5;
  EXPECT_EQ(handle()->setParameter(255, 42), 0);
  EXPECT_EQ(handle()->getParameter(255, &v), 0);
  EXPECT_EQ(v, 42);
  EXPECT_EQ(handle()->setParameter(256, 1), -1);
  EXPECT_EQ(handle()->setParameter(static_cast<uint32_t>(-1), 1), -1);
  EXPECT_EQ(handle()->getParameter(256, &v), -1);
  EXPECT_EQ(v, 42);
}

TEST_F(LifecycleTest, SmallCallbacks) {
  ASSERT_EQ(Start(), 0);
  const RipDescription& d = host_.description;
  EXPECT_EQ(d.endPage(nullptr, nullptr, 2), 0);
  EXPECT_EQ(d.endPage(nullptr, nullptr, 1), 1);
  TrayDetails tray{};
  EXPECT_EQ(d.getTrayDetails(&engine(), 3, &tray), 0) << "two trays";
  EXPECT_EQ(d.getTrayDetails(&engine(), 2, &tray), 1);
  EXPECT_EQ(tray.mediaWidth, 1728.0f);
  EXPECT_STREQ(tray.mediaType, "NormalPaper");
  EXPECT_EQ(tray.weight, 1.0f);
  float m[6] = {2, 0, 0, 3, 4, 5};
  host_.description.adjustMatrix(nullptr, m, handle());
  EXPECT_EQ(m[0], 2.0f) << "not borderless: unchanged";
  EXPECT_EQ(m[4], 4.0f);
  std::string longCommand(300, 'A');
  EXPECT_EQ(ExternalCommand(longCommand), 0) << "an over-long command is cut, never overread";
  auto control = ex_.control;
  std::string missing = dir_ + "/missing.prn";
  EXPECT_EQ(control(0, nullptr, missing.data()), -10006);
  EXPECT_EQ(control(1, nullptr, nullptr), 0);
}

TEST_F(LifecycleTest, SendFilePassesBytesUnchanged) {
  ASSERT_EQ(Start(), 0);
  Bytes data(10000);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<uint8_t>(i * 7 + (i % 13 == 0 ? 0x0D : 0x1A));
  const std::string path = dir_ + "/file.prn";
  ASSERT_TRUE(platform::WriteFileAtomically(path, data));
  std::string arg = path;
  EXPECT_EQ(ex_.control(0, nullptr, arg.data()), 0);
  EXPECT_EQ(PortBytes(), data);
}

}  // namespace
}  // namespace korvane::testing
