// The halftone stage: the frame's whole view of the imaging engines.
//
// At every print-job start it builds the colour engine and then the halftone engine from the job's
// settings; for each line pair that is not blank it prepares the input by colour model and has the
// halftone engine write the dot codes into the driver's two band buffers; at job end it destroys the
// engines in the reverse order.
#pragma once

#include <cstdint>

#include "frame/backend.h"
#include "frame/services/memory.h"
#include "imaging/common/handles.h"

namespace korvane {

class CBackEnd_HBZ : public CBackEnd {
 public:
  CBackEnd_HBZ();
  ~CBackEnd_HBZ() override;

  // Work lines sized for the widest device line; 0 when allocated (or width 0).
  int AllocLineBuffers(int inWidth);
  void FreeLineBuffers();

  // 0, or the first failing step's code (the driver answers -13004 for it).
  int HBZ_Start(PrivateHandle* privateHandle);
  // 0, or -13002 when an engine cannot be destroyed.
  int HBZ_End(PrivateHandle* privateHandle);

  // One output line pair: planeRows[0] takes the first line's planes, planeRows[1] the second's, plane
  // i at i * bytesPerPlaneRow. lines[0], lines[1] are the pair's input lines, pageParams.byteWidth
  // bytes each. 0, or the engine's positive code.
  int HalftoneLines(const PageParams& pageParams, const uint8_t* data, uint8_t* const planeRows[2], int y,
                    int bytesPerPlaneRow, int inputMode, const uint8_t* const lines[2]);

  // The host's pixels (b0, b1, b2, b3) become (0, b2, b1, b0); and the inverse of gray lines.
  static void ReorderPixels(const uint8_t* src, uint8_t* dst, int count);
  static void InvertLine(const uint8_t* src, uint8_t* dst, int count);

 private:
  int HalftoneLinePair(const PageParams& pageParams, uint8_t* const planeRows[2], int y, int bytesPerPlaneRow,
                       int inputMode, const uint8_t* const lines[2]);
  void SetupEngineParams();
  int LoadColourEngine();
  int LoadHalftoneEngine();
  // Data block inNumber of the job's folder; an empty block when it cannot be read.
  MemBlock FetchBlock(int inNumber) const;

  imaging::EngineCreateRecord mCreateRecord{};
  imaging::ColourHandle* mColourHandle = nullptr;
  imaging::HalftoneHandle* mHalftoneHandle = nullptr;
  imaging::BandRecord mBandRecord{};
  std::unique_ptr<uint8_t, MemFreeDeleter> mLineBufferA;
  std::unique_ptr<uint8_t, MemFreeDeleter> mLineBufferB;
  size_t mLineBufferSize = 0;
  imaging::ColourList mColourList{};
  imaging::ResourceDirectory mResources{};
  float mAxisScales[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // What the directory's byte resources point at; they live with the status records.
  ByteSpan mCalibration;
  ByteSpan mStatusField32;
};

}  // namespace korvane
