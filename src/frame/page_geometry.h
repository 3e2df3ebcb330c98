// The raster the host must render for a page size: borderless expansion, the device's smallest and
// largest pages, orientation, margins and centring.
#pragma once

#include "frame/printer_settings.h"
#include "korvane/korvane.h"

namespace korvane {

void ComputePageGeometry(EngineRecord* engine, float width, float height, int orientation,
                         const DeviceCaps& caps, PrivateHandle* privateHandle);
// Chooses the media orientation, updates the record's media size and scan flags, and writes the
// chosen width and height back into size.
void FitOrientation(EngineRecord* engine, float size[2], int rx, int ry, float reach, int orientation);
// Bytes from one band line to the next for this many pixels; atLeast32 is the geometry's rule for
// 8-bit pages.
int32_t ByteWidth(int32_t pixelWidth, int32_t bitsPerColor, int32_t colorModel, bool atLeast32);

// The job-trailer snippet, rebuilt after the geometry and after external commands.
void BuildJobTrailerText(int colorModel);
void SetJobTrailer(EngineRecord* engine, PrivateHandle* privateHandle);

}  // namespace korvane
