// Stages that print nothing of their own, so that a job carries the frame's commands alone. The weave
// stand-in marks each line that was halftoned with one byte "H" through the pipeline's sink, so the
// tests see which line pairs the frame took for blank. KORVANE_STANDIN_HALFTONE set to a number makes
// the halftone stand-in answer that code.
#include <cstdlib>

#include "frame/module.h"
#include "frame/stages/backend_hbz.h"
#include "frame/stages/backend_ktx.h"
#include "frame/vanto_backend.h"

namespace korvane {
namespace {

int MarkLine(int blank) {
  static const uint8_t kMark = 'H';
  if (!blank && Module().pipeline) Module().pipeline->WriteData(&kMark, 1);
  return 0;
}

}  // namespace

CBackEnd_HBZ::CBackEnd_HBZ() = default;
CBackEnd_HBZ::~CBackEnd_HBZ() = default;
int CBackEnd_HBZ::AllocLineBuffers(int) {
  return 0;
}
void CBackEnd_HBZ::FreeLineBuffers() {}
int CBackEnd_HBZ::HBZ_Start(PrivateHandle*) {
  return 0;
}
int CBackEnd_HBZ::HBZ_End(PrivateHandle*) {
  return 0;
}
int CBackEnd_HBZ::HalftoneLines(const PageParams&, const uint8_t*, uint8_t* const[2], int, int, int,
                                const uint8_t* const[2]) {
  const char* code = std::getenv("KORVANE_STANDIN_HALFTONE");
  return code ? std::atoi(code) : 0;
}

// The real stage keeps its engine's surroundings here; the stand-in has none.
class CBackEnd_KTX::Environment {};

CBackEnd_KTX::CBackEnd_KTX() = default;
CBackEnd_KTX::~CBackEnd_KTX() = default;
int CBackEnd_KTX::KTX_Start(uint8_t* const*, PrivateHandle*) {
  return 0;
}
int CBackEnd_KTX::WriteLineA(int, int, int blank, PrivateHandle*) {
  return MarkLine(blank);
}
int CBackEnd_KTX::WriteLineB(int, int, int blank, PrivateHandle*) {
  return MarkLine(blank);
}
int CBackEnd_KTX::FlushPage() {
  return 1;
}
int CBackEnd_KTX::KTX_End(PrivateHandle*) {
  return 0;
}

}  // namespace korvane
