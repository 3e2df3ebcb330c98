// Stages that accept every line and print nothing, so that a job carries only the frame's commands.
#include "frame/stages/backend_hbz.h"
#include "frame/stages/backend_ktx.h"

namespace korvane {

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
  return 0;
}

// The real stage keeps its engine's surroundings here; the stand-in has none.
class CBackEnd_KTX::Environment {};

CBackEnd_KTX::CBackEnd_KTX() = default;
CBackEnd_KTX::~CBackEnd_KTX() = default;
int CBackEnd_KTX::KTX_Start(uint8_t* const*, PrivateHandle*) {
  return 0;
}
int CBackEnd_KTX::WriteLineA(int, int, int, PrivateHandle*) {
  return 0;
}
int CBackEnd_KTX::WriteLineB(int, int, int, PrivateHandle*) {
  return 0;
}
int CBackEnd_KTX::FlushPage() {
  return 1;
}
int CBackEnd_KTX::KTX_End(PrivateHandle*) {
  return 0;
}

}  // namespace korvane
