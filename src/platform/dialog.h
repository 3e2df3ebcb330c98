// Modal dialogs from the module's own dialog templates, and the few controls they use, addressed
// by id. Texts are UTF-8. Where the system has no such windows (POSIX), RunModal answers -1, "could
// not be shown", and the dialog's hooks never run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::platform {

class Dialog {
 public:
  Dialog() = default;
  virtual ~Dialog() = default;
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Shows dialog template templateId and waits: the result End gave, or -1 when it cannot be shown.
  int32_t RunModal(int32_t templateId);

 protected:
  // The hooks; a hook that answers true has handled its message.
  virtual void OnInit() {}
  // A control's command: the OK (1) and Cancel (2) buttons, Escape and the close box arrive as 1 and 2.
  virtual bool OnCommand(int32_t id, int32_t notification) = 0;
  virtual void OnSliderMoved(int32_t /*id*/) {}
  virtual void OnFocusLeft(int32_t /*id*/) {}
  // A key about to reach the control that has the focus; true swallows it.
  virtual bool OnKeyDown(int32_t /*focusId*/, int32_t /*virtualKey*/) { return false; }

  void End(int32_t result);
  bool HasControl(int32_t id) const;
  void SetTitle(std::string_view text);
  void SetText(int32_t id, std::string_view text);
  std::string Text(int32_t id) const;
  void SetNumbersOnly(int32_t id, bool numbersOnly);
  void Message(std::string_view text);
  void Redraw(bool on);

  // Lists. The image lists take their images from a strip of bitmap bitmapId, imageWidth pixels
  // each, white transparent; an item shows image 0, a marked item image 1.
  void ListImages(int32_t bitmapId, int32_t imageWidth);
  void ListAdd(int32_t id, std::string_view text);
  void ListSelect(int32_t id, int32_t index);
  int32_t ListSelection(int32_t id) const;
  void ListMark(int32_t id, int32_t index, bool marked);
  void ListFitDropWidth(int32_t id, int32_t extraPixels);

  void SliderSetup(int32_t id, int32_t low, int32_t high, int32_t tick, int32_t page, int32_t line);
  void SliderSetPosition(int32_t id, int32_t position);
  int32_t SliderPosition(int32_t id) const;

  // An up-down control bound to its buddy edit; Position is the control's whole answer, which is
  // out of range when the edit holds no number it accepts.
  void UpDownSetup(int32_t id, int32_t buddyId, int32_t low, int32_t high);
  int32_t UpDownPosition(int32_t id) const;

  // A button drawn from four bitmap resources, one for each state it can be in, and sized to
  // them; a picture that is missing leaves the button blank in that state.
  struct ButtonPictures {
    const char* up;
    const char* down;
    const char* focused;
    const char* disabled;
  };
  void SetButtonPictures(int32_t id, const ButtonPictures& names);

  // Shift held down as the current key arrived.
  static bool ShiftDown();

 private:
  friend struct DialogAccess;
  void* window_ = nullptr;
  int32_t templateId_ = 0;
  void* listImages_ = nullptr;  // loaded for this showing, released as it closes
  struct PictureButton {
    int32_t id;
    void* pictures[4];  // up, down, focused, disabled
  };
  std::vector<PictureButton> pictureButtons_;
};

}  // namespace korvane::platform
