#include "imaging/unpack.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pack_encoder.h"

namespace korvane::imaging {
namespace {

std::vector<uint8_t> PackedHeader(uint8_t form, uint32_t inputLength, uint32_t size) {
  std::vector<uint8_t> block(kPackedSignature, kPackedSignature + 7);
  block.push_back(form);
  for (const uint32_t v : {inputLength, size}) {
    for (int i = 0; i < 4; ++i) block.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  return block;
}

// A hand-made block: header, then the stream bytes; L covers the count and the stream.
std::vector<uint8_t> HandBlock(uint32_t size, std::vector<uint8_t> stream) {
  std::vector<uint8_t> block = PackedHeader(kPackedPlain, static_cast<uint32_t>(4 + stream.size()), size);
  block.insert(block.end(), stream.begin(), stream.end());
  return block;
}

struct Unpacker {
  Unpacker() { EXPECT_EQ(UnpackContextCreate(context), kImgOk); }
  ~Unpacker() { EXPECT_EQ(UnpackContextRelease(context), kImgOk); }
  int Unpack(ByteSpan block, std::vector<uint8_t>& out) {
    ByteSpan result;
    const int code = UnpackBlock(context, block, result);
    out.assign(result.begin(), result.end());
    return code;
  }
  UnpackContext* context = nullptr;
};

// With all 392 counts equal the first tree is as balanced as it can be: 120 symbols of 8 bits
// (codes 0 to 119) and 272 of 9 bits (codes 240 to 511), in symbol order.
TEST(PackedCodes, FirstBuildFollowsSymbolOrder) {
  auto model = std::make_unique<PackedCodeModel>();
  PackedStartModel(*model);
  EXPECT_EQ(model->lengths[0], 8);
  EXPECT_EQ(model->codes[119], 119);
  EXPECT_EQ(model->lengths[120], 9);
  EXPECT_EQ(model->codes[120], 240);
  EXPECT_EQ(model->codes[391], 511);
  EXPECT_EQ(model->lookup[0x41 << 4], 0x41);
  EXPECT_EQ(model->lookup[(377 << 3) | 7], 257);
  EXPECT_EQ(model->counter, kPackedCounterAfterFirstBuild);
}

TEST(UnpackBlock, HandWorkedStreams) {
  // "A" is the 8-bit code 01000001; symbol 257 (a match of the last distance 1 and the last
  // length 1, so 3 bytes) is the 9-bit code 240 + 137 = 377 = 101111001.
  //   01000001 10111100 1.......  ->  41 BC 80
  // Symbol 284 (distance class 3: 4 + two extra bits 01 = 5; length class 0: 3 bytes) is
  // 240 + 164 = 404 = 110010100, then 01:  11001010 001.....  ->  CA 20
  // The end mark 256 is 240 + 136 = 376 = 101111000:  10111100 0.......  ->  BC 00
  struct Case {
    const char* what;
    uint32_t size;
    std::vector<uint8_t> stream;
    int code;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {"literal then a repeat of it", 4, {0x41, 0xBC, 0x80}, kImgOk, {0x41, 0x41, 0x41, 0x41}},
      {"a match from the cleared window", 3, {0xCA, 0x20}, kImgOk, {0, 0, 0}},
      {"a match cut to the remaining count", 2, {0xCA, 0x20}, kImgOk, {0, 0}},
      {"the end mark before the count", 1, {0xBC, 0x00}, kImgBadPackedBlock, {}},
      // A stream padded so that the unpacked size equals L - 12 is still a valid block.
      {"size equal to L - 12",
       4,
       {0x41, 0xBC, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       kImgOk,
       {0x41, 0x41, 0x41, 0x41}},
  };
  for (const Case& c : cases) {
    Unpacker unpacker;
    std::vector<uint8_t> out;
    const std::vector<uint8_t> block = HandBlock(c.size, c.stream);
    EXPECT_EQ(unpacker.Unpack(block, out), c.code) << c.what;
    if (c.code == kImgOk) {
      EXPECT_EQ(out, c.expected) << c.what;
      EXPECT_EQ(unpacker.context->packedFlag, 1) << c.what;
    }
  }
}

TEST(UnpackBlock, OtherBlocksPassUnchanged) {
  for (const uint8_t form : {uint8_t{0xB8}, uint8_t{0}}) {
    std::vector<uint8_t> block = PackedHeader(form, 4, 1);
    Unpacker unpacker;
    unpacker.context->packedFlag = 1;
    ByteSpan out;
    ASSERT_EQ(UnpackBlock(unpacker.context, block, out), kImgOk);
    EXPECT_EQ(out.data(), block.data());
    EXPECT_EQ(out.size(), block.size());
    EXPECT_EQ(unpacker.context->packedFlag, 0);
  }
  ByteSpan out;
  EXPECT_EQ(UnpackBlock(nullptr, {}, out), kImgBadPackedBlock);
}

std::vector<uint8_t> Sample(int which, size_t size) {
  std::vector<uint8_t> data(size);
  uint32_t seed = 12345u + static_cast<uint32_t>(which);
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    switch (which) {
      case 0:  // noise: mostly literals, so many code rebuilds
        data[i] = static_cast<uint8_t>(seed >> 24);
        break;
      case 1:  // a smooth ramp with a little noise, like a colour table
        data[i] = static_cast<uint8_t>(i / 37 + (i % 16 == 0 ? (seed >> 28) & 3 : 0));
        break;
      default:  // phrases repeated at many distances
        data[i] =
            i % 5000 < 2500 ? static_cast<uint8_t>("inkjet dots "[i % 12]) : static_cast<uint8_t>(seed >> 29);
        break;
    }
  }
  return data;
}

TEST(PackBlock, DecoderUndoesTheEncoderAcrossRebuilds) {
  for (int which = 0; which < 3; ++which) {
    const std::vector<uint8_t> content = Sample(which, 40000);
    const std::vector<uint8_t> block = PackBlock(content);
    Unpacker unpacker;
    std::vector<uint8_t> out;
    ASSERT_EQ(unpacker.Unpack(block, out), kImgOk) << which;
    EXPECT_EQ(out, content) << which;
  }
  // The ramp and the phrases must actually be compressed, else the matches went untested.
  EXPECT_LT(PackBlock(Sample(1, 40000)).size(), 20000u);
  EXPECT_LT(PackBlock(Sample(2, 40000)).size(), 30000u);
}

TEST(PackBlock, ABlockCutShortIsRefused) {
  const std::vector<uint8_t> content = Sample(2, 3000);
  const std::vector<uint8_t> block = PackBlock(content);
  for (size_t cut = 8; cut < block.size(); ++cut) {
    Unpacker unpacker;
    std::vector<uint8_t> out;
    ASSERT_EQ(unpacker.Unpack(ByteSpan(block.data(), cut), out), kImgBadPackedBlock) << cut;
  }
}

TEST(UnpackBlock, AbsurdSizesAreRefused) {
  std::vector<uint8_t> block = HandBlock(0x7FFFFFFF, {0x41, 0xBC, 0x80});
  Unpacker unpacker;
  std::vector<uint8_t> out;
  EXPECT_EQ(unpacker.Unpack(block, out), kImgBadPackedBlock);
  block = HandBlock(0, {0x41});
  EXPECT_EQ(unpacker.Unpack(block, out), kImgBadPackedBlock);
}

// A fixed-header colour table of 2 x 2 x 2 points and 3 channels, its grid given planar.
std::vector<uint8_t> PlanarFixedLut() {
  std::vector<uint8_t> lut(82, 0);
  lut[0] = 'R';
  lut[1] = 'K';
  lut[14] = ' ';
  lut[15] = '1';
  lut[72] = lut[73] = lut[74] = 2;
  lut[75] = 3;
  for (int axis = 0; axis < 3; ++axis) lut[77 + 2 * axis] = 255;
  for (const uint8_t plane : {'A', 'B', 'C'}) lut.insert(lut.end(), 8, plane);
  return lut;
}

// The same grid in a chunked table: directory at 20, one "clut" chunk.
std::vector<uint8_t> PlanarChunkedLut() {
  std::vector<uint8_t> lut(32, 0);
  lut[0] = 'R';
  lut[1] = 'K';
  lut[15] = lut[16] = '5';
  lut[20] = 1;
  const uint8_t entry[] = {'c', 'l', 'u', 't', 32, 0, 0, 0};
  std::copy(std::begin(entry), std::end(entry), lut.begin() + 24);
  const uint8_t chunk[] = {'c', 'l', 'u', 't', 3, 3, 1, 2, 2, 2, 1, 2, 3, 0, 255, 0, 255, 0, 255};
  lut.insert(lut.end(), std::begin(chunk), std::end(chunk));
  for (const uint8_t plane : {'A', 'B', 'C'}) lut.insert(lut.end(), 8, plane);
  return lut;
}

TEST(UnpackBlock, PlanarTablesBecomeInterleaved) {
  for (std::vector<uint8_t> lut : {PlanarFixedLut(), PlanarChunkedLut()}) {
    std::vector<uint8_t> expected = lut;
    for (size_t i = 0; i < 24; ++i) expected[expected.size() - 24 + i] = static_cast<uint8_t>("ABC"[i % 3]);
    Unpacker unpacker;
    std::vector<uint8_t> out;
    ASSERT_EQ(unpacker.Unpack(PackBlock(lut, kPackedPlanarLut), out), kImgOk);
    EXPECT_EQ(out, expected);
  }
}

TEST(UnpackBlock, PlanarTablesThatDoNotFitAreRefused) {
  std::vector<uint8_t> shortGrid = PlanarFixedLut();
  shortGrid.pop_back();
  std::vector<uint8_t> fourInputs = PlanarFixedLut();
  fourInputs[15] = 0x80;
  std::vector<uint8_t> noClut = PlanarChunkedLut();
  noClut[24] = 'x';
  std::vector<uint8_t> notRk = PlanarFixedLut();
  notRk[1] = 'X';
  for (const auto& lut : {shortGrid, fourInputs, noClut, notRk}) {
    Unpacker unpacker;
    std::vector<uint8_t> out;
    EXPECT_EQ(unpacker.Unpack(PackBlock(lut, kPackedPlanarLut), out), kImgBadPlanarLut);
  }
}

}  // namespace
}  // namespace korvane::imaging

namespace korvane::imaging {
namespace {

TEST(PackBlock, DamagedStreamsDecodeSafely) {
  const std::vector<uint8_t> content = Sample(2, 6000);
  const std::vector<uint8_t> block = PackBlock(content);
  for (size_t at = 8; at < block.size(); at += 3) {
    std::vector<uint8_t> damaged = block;
    damaged[at] ^= 0x5A;
    Unpacker unpacker;
    std::vector<uint8_t> out;
    const int r = unpacker.Unpack(damaged, out);
    EXPECT_TRUE(r == kImgOk || r == kImgBadPackedBlock) << at;
  }
}

}  // namespace
}  // namespace korvane::imaging
