// The printer's job and page framing: a preamble, a reset and the remote-mode settings at job start,
// the page set-up at each page, a form feed at each page end.
#pragma once

#include <cstdint>
#include <span>

#include "korvane/korvane.h"

namespace korvane {

// Sends a built command through the pipeline's sink; answers the sink's answer.
int SendCommand(std::span<const uint8_t> bytes);

// The job sequence: the first failing command's answer (its low 16 bits non-zero), or the last one's.
int InitPrinterCommand(PrivateHandle* privateHandle);
// The page set-up sequence.
void StartPrinterCommand(PrivateHandle* privateHandle);
// A form feed; answers 0.
int EndPageCommand(PrivateHandle* privateHandle);

}  // namespace korvane
