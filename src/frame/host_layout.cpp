// The host's records as the shipping 32-bit build lays them out. A 64-bit build keeps the fields in
// order and only lets the pointers widen, which the size checks at the end pin down as well.
#include <cstddef>
#include <cstdint>

#include "korvane/korvane.h"

namespace {

// Stops the build when a field sits at another byte offset than the one given. The message is the
// record and field name joined, such as PPAStartInfo.inPtr, so a failed check names the field that
// moved.
#define KORVANE_AT(record, field, offset) \
  static_assert(offsetof(record, field) == (offset), #record "." #field)

#if UINTPTR_MAX == 0xFFFFFFFFu
// These offsets hold only where a pointer takes four bytes, hence the guard above. Five four-byte
// fields end at 20.
KORVANE_AT(PPAStartInfo, inPtr, 0);
KORVANE_AT(PPAStartInfo, inTempPtr, 4);
KORVANE_AT(PPAStartInfo, mXIOPath, 8);
KORVANE_AT(PPAStartInfo, inCommonPtr, 12);
KORVANE_AT(PPAStartInfo, previewFolder, 16);
static_assert(sizeof(PPAStartInfo) == 20);

KORVANE_AT(PPAInterface, version, 0);
KORVANE_AT(PPAInterface, privateHandle, 4);
KORVANE_AT(PPAInterface, targetAddress, 8);
KORVANE_AT(PPAInterface, description, 12);
// The whole RipDescription is embedded at 12, not pointed to, so its 300 bytes put ioParameter at
// 312. A field added to the description moves this one too, and both sizes have to be revised
// together.
KORVANE_AT(PPAInterface, ioParameter, 312);
static_assert(sizeof(PPAInterface) == 316);

KORVANE_AT(PPAJobInfo, spoolFlags, 4);
KORVANE_AT(PPAJobInfo, previewId, 8);

KORVANE_AT(PrivateHandle, version, 0);
KORVANE_AT(PrivateHandle, setParameter, 4);
KORVANE_AT(PrivateHandle, getParameter, 8);
KORVANE_AT(PrivateHandle, borderless, 12);
KORVANE_AT(PrivateHandle, trailer, 16);
// The trailer pointer ends at 20, so the size check also covers the four bytes that follow it.
static_assert(sizeof(PrivateHandle) == 24);
static_assert(sizeof(BorderlessInfo) == 28);
KORVANE_AT(JobTrailerRecord, text, 8);
static_assert(sizeof(JobTrailerRecord) == 16);

KORVANE_AT(RipDescription, deviceClass, 0);
KORVANE_AT(RipDescription, modelName, 4);
KORVANE_AT(RipDescription, modelString, 8);
KORVANE_AT(RipDescription, extraKeys, 12);
KORVANE_AT(RipDescription, reserved16, 16);
// The engine record is embedded as well: it starts at 20 and takes 216 bytes, which is why the
// first callback lands at 236.
KORVANE_AT(RipDescription, engine, 20);
KORVANE_AT(RipDescription, callback236, 236);
KORVANE_AT(RipDescription, setPageDevice, 244);
KORVANE_AT(RipDescription, getFeatures, 248);
KORVANE_AT(RipDescription, getTrayDetails, 252);
KORVANE_AT(RipDescription, renderMain, 256);
KORVANE_AT(RipDescription, externalCommand, 260);
KORVANE_AT(RipDescription, callback268, 268);
KORVANE_AT(RipDescription, adjustMatrix, 276);
KORVANE_AT(RipDescription, getConfirmation, 280);
KORVANE_AT(RipDescription, endPage, 288);
KORVANE_AT(RipDescription, privateHandle, 292);
KORVANE_AT(RipDescription, reserved296, 296);
static_assert(sizeof(RipDescription) == 300);

KORVANE_AT(EngineRecord, invert, 20);
// Twenty bytes lie between here and resolutionX at 44, room for the five 32-bit gray settings that
// DescribeRaster copies in.
KORVANE_AT(EngineRecord, graySettings, 24);
KORVANE_AT(EngineRecord, resolutionX, 44);
KORVANE_AT(EngineRecord, mediaHeight, 56);
KORVANE_AT(EngineRecord, pixelWidth, 60);
KORVANE_AT(EngineRecord, byteWidth, 68);
KORVANE_AT(EngineRecord, mirrored, 80);
KORVANE_AT(EngineRecord, marginLeft, 84);
KORVANE_AT(EngineRecord, bandHeight, 92);
KORVANE_AT(EngineRecord, numberOfBuffers, 96);
KORVANE_AT(EngineRecord, inputTrays, 116);
KORVANE_AT(EngineRecord, deviceFlag, 124);
KORVANE_AT(EngineRecord, spoolRequest, 128);
KORVANE_AT(EngineRecord, packedOutput, 132);
KORVANE_AT(EngineRecord, deviceValue, 148);
KORVANE_AT(EngineRecord, separationColorNames, 156);
KORVANE_AT(EngineRecord, separationOrder, 160);
KORVANE_AT(EngineRecord, oca, 172);
// The cleared words start right behind the oca pointer and can reach no further than the record's
// end at 216.
KORVANE_AT(EngineRecord, cleared176, 176);
static_assert(sizeof(EngineRecord) == 216);
static_assert(sizeof(OCAConfiguration) == 12);

KORVANE_AT(PageDeviceEntry, type, 4);
KORVANE_AT(PageDeviceEntry, accepted, 6);
KORVANE_AT(PageDeviceEntry, value, 8);
KORVANE_AT(PageDeviceEntry, second, 12);
KORVANE_AT(PageDeviceEntry, next, 16);

KORVANE_AT(RipBandRecord, size, 4);
KORVANE_AT(RipBandRecord, colourName, 8);
KORVANE_AT(RipBandRecord, firstLine, 12);
KORVANE_AT(RipBandRecord, lineCount, 16);
KORVANE_AT(RipBandRecord, copies, 28);
KORVANE_AT(RipBandRecord, lastSeparation, 40);

KORVANE_AT(TrayDetails, mediaType, 8);
KORVANE_AT(TrayDetails, weight, 20);
KORVANE_AT(ColourMatchRequest, colourType, 24);
KORVANE_AT(ColourMatchRequest, profileIds, 68);
#endif

// From here on the checks apply at either pointer width, so these records must keep the same size
// in a 32-bit and a 64-bit build. The message has the 256 bytes from 20 to 276.
KORVANE_AT(StatusRecord, errorCode, 16);
KORVANE_AT(StatusRecord, message, 20);
static_assert(sizeof(StatusRecord) == 276);
KORVANE_AT(InkRecord, blackInkType, 8);
KORVANE_AT(InkRecord, cyan, 12);
KORVANE_AT(InkRecord, lightLightBlack, 19);
KORVANE_AT(InkRecord, field13, 20);
KORVANE_AT(InkRecord, serial, 24);
static_assert(sizeof(InkRecord) == 36);
static_assert(sizeof(UIOption) == 384);
// A header of 136 bytes, then 50 options of 384 bytes each: 19336 in all. The options are stored
// in place, so the size doesn't depend on optionCount.
static_assert(sizeof(UIGroup) == 64 + 64 + 8 + 50 * 384);
KORVANE_AT(UIOption, translation, 64);
KORVANE_AT(UIOption, code, 128);
KORVANE_AT(UIGroup, translation, 64);
KORVANE_AT(UIGroup, order, 128);
KORVANE_AT(UIGroup, optionCount, 132);
KORVANE_AT(UIGroup, options, 136);
// The selections fill the 32 bytes before copies.
KORVANE_AT(PrinterSettingSelections, copies, 32);
KORVANE_AT(PrinterSettingSelections, unused, 34);
// 38 is no multiple of four, so a member that needs four-byte alignment would pad the record and
// fail this check.
static_assert(sizeof(PrinterSettingSelections) == 38);
static_assert(sizeof(PaperConfigValues) == 36);

#undef KORVANE_AT

}  // namespace
