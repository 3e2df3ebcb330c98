// The printer's setting dialogs as windows: they take their decisions from dialog_rules.h and carry
// them to and from the controls of dialog templates 170, 2000, 2001 and 2002.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "frame/ui/dialog_rules.h"

namespace korvane {

inline constexpr int32_t kInkSettingTemplate = 170;
inline constexpr int32_t kPrinterSettingTemplate = 2000;
inline constexpr int32_t kPaperConfigTemplate = 2001;
inline constexpr int32_t kInkInfoTemplate = 2002;

// Each answers 1 (OK), 2 (Cancel) or -1 (the dialog could not be shown). The selections and the
// values change only on 1.
int32_t ShowPrinterSettingDialog(const CResourceFolder& folder, const UIGroup* table, int32_t blackInkType,
                                 std::array<int32_t, kSettingEntryCount>& selection, int32_t& copies);
int32_t ShowPaperConfigDialog(const CResourceFolder& folder, const CPrinterSettings& settings, int32_t media,
                              std::array<int32_t, kPaperValueCount>& values);
// The Ink Setting dialog: stores "InkCombination" itself; printerAnswered and blackInkType come from
// the printer's status reply.
int32_t ShowInkSettingDialog(const UIGroup* table, bool printerAnswered, int32_t blackInkType);
int32_t ShowInkInfoDialog(const std::string& name);

}  // namespace korvane
