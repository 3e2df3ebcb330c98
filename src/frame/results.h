// The frame's results: one convention for everything in src/frame.
//
// A frame function answers an int: 0 for success and a negative code for a failure, except where
// its declaration says the answer is a count, a yes or no, or a dialog's result. The codes that
// reach the host are the KORVANE_ERR_ codes of the host interface; a failing stage reaches the
// host as the frame's own code for that step, never as an engine's code (the engines keep their
// own conventions: imaging/common/result_codes.h, weave/weave.h). myPPAstart's 1 for incomplete
// host records is the one positive failure. The codes below never leave the frame.
#pragma once

#include <cstdint>

#include "korvane/korvane.h"

namespace korvane {

inline constexpr int kErrGeneral = KORVANE_ERR_GENERAL;
inline constexpr int kErrTables = KORVANE_ERR_TABLES;

// Helpers' codes that the frame answers itself and does not pass on. The port's busy answer
// (kPortBusy, io_handler.h) and a failed deletion (kDeleteFailed, file_services.h) live with
// their services.
inline constexpr int32_t kErrStatusCallback = -1000;  // the port-status callback's own failure
inline constexpr int32_t kErrWeaveLineA = -20;        // the weave refused the first line of a pair

}  // namespace korvane
