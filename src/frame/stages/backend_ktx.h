// The weave stage: the frame's whole view of the weave engine.
//
// It opens one weave engine per print job, hands it every halftoned output line straight from the
// driver's band buffers, flushes it at each page end and closes it at job end. The engine's commands
// come back through the sink to VANTO_BackEnd::WriteData.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "frame/backend.h"
#include "weave/weave.h"

namespace korvane {

class CBackEnd_KTX : public CBackEnd {
 public:
  // Where the engine's command bytes go. The module's stage hands them to the driver's one sink;
  // a caller that drives the stage on its own (a test) may take them itself.
  using CommandSink = std::function<void(std::span<const uint8_t>)>;

  CBackEnd_KTX();
  explicit CBackEnd_KTX(CommandSink sink);
  ~CBackEnd_KTX() override;

  // bandBuffers is the driver's pair of band-buffer pointers. 0, or -1 when no engine opens.
  int KTX_Start(uint8_t* const* bandBuffers, PrivateHandle* privateHandle);
  // Line A is the first line of a pair, line B the second. blank is non-zero when the pair was not
  // halftoned. 0, or non-zero when the engine refuses the line (-20 for A, -1 for B).
  int WriteLineA(int lineNumber, int pixelHeight, int blank, PrivateHandle* privateHandle);
  int WriteLineB(int lineNumber, int pixelHeight, int blank, PrivateHandle* privateHandle);
  // Prints every pass that is left; non-zero for success.
  int FlushPage();
  // 0, or -1 when the close fails.
  int KTX_End(PrivateHandle* privateHandle);

 private:
  class Environment;

  weave::WeaveContext* mEngine = nullptr;
  weave::WeavePageWindow mPageWindow;
  weave::WeavePageDescriptor mPageDescriptor;
  weave::RasterLineDesc mLineA;
  weave::RasterLineDesc mLineB;
  std::unique_ptr<Environment> mEnvironment;
  CommandSink mSink;
};

}  // namespace korvane
