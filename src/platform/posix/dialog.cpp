// No dialog windows here: every dialog answers that it could not be shown.
#include "platform/dialog.h"

namespace korvane::platform {

// Returns at once, so a caller must act on -1 itself and cannot rely on state that OnInit would
// have set up.
int32_t Dialog::RunModal(int32_t) {
  return -1;
}
// Nothing waits for a result here, so there is none to keep.
void Dialog::End(int32_t) {}
bool Dialog::HasControl(int32_t) const {
  return false;
}
void Dialog::SetTitle(std::string_view) {}
void Dialog::SetText(int32_t, std::string_view) {}
std::string Dialog::Text(int32_t) const {
  return {};
}
void Dialog::SetNumbersOnly(int32_t, bool) {}
void Dialog::Message(std::string_view) {}
void Dialog::Redraw(bool) {}
void Dialog::ListImages(int32_t, int32_t) {}
void Dialog::ListAdd(int32_t, std::string_view) {}
void Dialog::ListSelect(int32_t, int32_t) {}
// -1 cannot be taken for the index of an item, as 0 could.
int32_t Dialog::ListSelection(int32_t) const {
  return -1;
}
void Dialog::ListMark(int32_t, int32_t, bool) {}
void Dialog::SetButtonPictures(int32_t, const ButtonPictures&) {}
void Dialog::ListFitDropWidth(int32_t, int32_t) {}
void Dialog::SliderSetup(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void Dialog::SliderSetPosition(int32_t, int32_t) {}
// Stays 0 whatever SliderSetup and SliderSetPosition were given, since neither stores anything; 0
// may lie outside the requested range.
int32_t Dialog::SliderPosition(int32_t) const {
  return 0;
}
void Dialog::UpDownSetup(int32_t, int32_t, int32_t, int32_t) {}
int32_t Dialog::UpDownPosition(int32_t) const {
  return 0;
}
bool Dialog::ShiftDown() {
  return false;
}

}  // namespace korvane::platform
