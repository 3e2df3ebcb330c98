// Stand-in halftone stage: it accepts every line pair and writes no dots, so jobs run through the
// whole pipeline and carry the frame's commands until the imaging engines take its place.
#include "frame/stages/backend_hbz.h"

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

}  // namespace korvane
