// The simulated printer behind korvane-print: the black ink it reports, which the module learns
// from its status reply alone; the status query; and where a preview job's pages go.
#include <unistd.h>

#include "print_fixture.h"
#include "support/temp_folder.h"

namespace korvane::testing {
namespace {

class Printer : public PrintToolFixture {
 protected:
  std::string Job(const std::string& name, std::vector<std::string> args,
                  std::map<std::string, std::string> env = {}) {
    args.insert(args.begin(), {"page.ppm", "-o", name, "--paper", "100x100"});
    const RunResult r = Run(args, std::move(env));
    EXPECT_EQ(r.status, 0) << r.errors;
    return folder_.Read(name);
  }
  void SetUp() override {
    PrintToolFixture::SetUp();
    std::vector<uint8_t> samples;
    for (int i = 0; i < 200 * 200; ++i) samples.insert(samples.end(), {30, 30, 40});  // a dark gray
    folder_.Write("page.ppm", Ppm(200, 200, samples));
  }
};

TEST_F(Printer, TheMediumsBlackInkIsReportedUnlessAnotherIsAsked) {
  // Heavy Matte is made for matte black, Glossy Photo for photo black.
  const std::string matte = Job("m.prn", {"--media", "M201"});
  EXPECT_EQ(matte, Job("mm.prn", {"--media", "M201", "--black", "matte"}));
  const std::string photoOnMatte = Job("mp.prn", {"--media", "M201", "--black", "photo"});
  EXPECT_NE(matte, photoOnMatte) << "the matte tables print other dots than the photo ones";
  EXPECT_EQ(Job("p.prn", {"--media", "P101"}), Job("pp.prn", {"--media", "P101", "--black", "photo"}));

  // The module learns the black from the status reply alone: a printer of the user's own that
  // reports photo black makes the matte medium print as with --black photo.
  const std::string reply =
      folder_.Write("reply.txt", "ST:04;IQ:64646464646464;INK:5" + std::string(30, '0') + ";");
  EXPECT_EQ(Job("u.prn", {"--media", "M201"}, {{"KORVANE_STATUS_REPLY", reply}}), photoOnMatte);
}

TEST_F(Printer, TheStatusQueryReportsTheBlackOrThatNoPrinterAnswers) {
  RunResult r = Run({"--status"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("no printer answers the status query"), std::string::npos) << r.errors;
  EXPECT_EQ(r.out.find("state"), std::string::npos) << r.out;

  r = Run({"--status", "--black", "matte"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.out.find("(matte black)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ink: K 100 C 100 M 100 Y 100"), std::string::npos) << r.out;
}

TEST_F(Printer, APreviewSaysWhereItsPagesAreAndTheInspectorDrawsThem) {
  // An id of this process's own, so that runs side by side never share a folder.
  const int id = static_cast<int>(::getpid() % 30000) + 1;
  const std::string pages = std::string(KORVANE_BINARY_DIR) + "/bin/PreviewDir/1/" + std::to_string(id);
  // The pages go beside the program; whatever levels this test makes there go again on every way out.
  const test_support::MadeFolders made(pages);
  ASSERT_TRUE(made.ok());
  const RunResult r =
      Run({"page.ppm", "-o", "out.prn", "--paper", "100x100", "--preview", std::to_string(id)});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.errors.find("the preview pages are in " + pages), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("korvane-inspect --preview " + pages + " --png"), std::string::npos) << r.errors;
  EXPECT_EQ(folder_.Read("out.prn"), "") << "a preview job prints nothing";

  const RunResult drawn = Inspect({"--preview", pages, "--png", folder_ / "preview.png"}, folder_);
  platform::EmptyDirectory(pages);
  ::rmdir(pages.c_str());
  EXPECT_EQ(drawn.status, 0) << drawn.errors;
  const std::string png = folder_.Read("preview.png");
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // The picture is the printable area: at least the 200 x 200 pixels of the page, which fit on it.
  auto be32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(png[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(png[at + 2])) << 8 | static_cast<uint8_t>(png[at + 3]);
  };
  EXPECT_GE(be32(16), 200u);
  EXPECT_GE(be32(20), 200u);
  EXPECT_NE(drawn.out.find(std::to_string(be32(16)) + " x " + std::to_string(be32(20)) + " pixels"),
            std::string::npos)
      << drawn.out;
}

TEST_F(Printer, TheInspectorRefusesAPreviewIndexThatDoesNotHoldItsPages) {
  // One page of 2 x 1 pixels listed, its image one byte short.
  std::string index(9 + 72, '\0');
  index[0] = 1;
  index[4] = static_cast<char>(81);
  index[8] = 1;
  index[9 + 11] = 2;
  index[9 + 15] = 1;
  folder_.Write("pv/PrevInfo.DAT", index);
  folder_.Write("pv/0001.RAW", std::string(5, '\xff'));
  RunResult r = Inspect({"--preview", folder_ / "pv", "--png", folder_ / "x.png"}, folder_);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.errors.find("0001.RAW holds 5 bytes, fewer than its 2 x 1 pixels need"), std::string::npos)
      << r.errors;
  folder_.Write("pv/0001.RAW", std::string(6, '\xff'));
  r = Inspect({"--preview", folder_ / "pv/0001.RAW", "--png", folder_ / "x.png"}, folder_);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.out.find("2 x 1 pixels"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace korvane::testing
