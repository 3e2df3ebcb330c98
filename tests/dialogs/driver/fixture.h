// What the driver knows before a dialog opens: the module started by the reference host, the
// option table a print server would pass, and the English texts the dialogs must show.
#pragma once

#include <memory>
#include <string>

#include "host.h"
#include "korvane/korvane.h"
#include "ui.h"

namespace korvane::dialogs {

constexpr int kGroupCount = 25;

struct Fixture {
  print::Host* host = nullptr;
  std::string resources;
  std::unique_ptr<UIGroup[]> table;  // as the host keeps it, read from the PPD
  using LanguageStringFn = const char* (*)(int32_t id);
  LanguageStringFn language = nullptr;
  DWORD uiThread = 0;

  std::string String(int32_t id) const;
  // The translation of option of raw group; of a visible group when visible is set (the first
  // group, the ink combinations, is hidden from the printer setting dialog).
  std::string Option(int group, int option) const { return table[group].options[option].translation; }
  std::string Visible(int visibleGroup, int option) const { return Option(visibleGroup + 1, option); }
};

// A screenshot pause: writes the dialog's screen rectangle to RESOURCES/../shot.ready and waits
// for shot.done. Only when the driver is asked for pictures.
void PauseForPicture(const Fixture& fixture, HWND dialog, const char* name);
extern bool gPictures;

// The cases: each drives one dialog from the calling thread while the host's thread shows it.
void DrivePrinterSetting(Checks& checks, const Fixture& fixture, bool confirm);
void DrivePaperConfig(Checks& checks, const Fixture& fixture, bool confirm);
// reported: the printer's status reply names the ink combination (KORVANE_STATUS_REPLY).
void DriveInkSetting(Checks& checks, const Fixture& fixture, bool reported);

}  // namespace korvane::dialogs
