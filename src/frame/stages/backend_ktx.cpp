// Stand-in weave stage: it takes every line and sends nothing, so the page carries only the frame's
// job and page commands until the weave engine takes its place.
#include "frame/stages/backend_ktx.h"

namespace korvane {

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
