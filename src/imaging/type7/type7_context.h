// The working context of colour type 7, one per engine instance.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "imaging/common/curve_block.h"
#include "imaging/type7/type7_records.h"

namespace korvane::imaging {

// The printer's ID strings: up to five entries of up to 16 ink IDs under one key character.
struct IdStringResult {
  int32_t valuesPerEntry;
  int32_t entryCount;
  int32_t key;
  int32_t values[5][20];
};

// The reference rows and mapping of block 990.
struct IcDataRecord {
  int32_t versionFlag;
  char inkSetName[20];
  int32_t inkSystem;
  int32_t cnvFirst[20];
  int32_t cnvSecond[20];
  int32_t modeResolution[2];
  char letters[3];
  int32_t rows[3];
  int32_t rates[3];
  int32_t modeKind;  // 0 single, 1 dual, 2 smbrate, 3 no matching line
  int32_t idRows[3][20];
  int32_t inkCount;
  int32_t idRowCount;
  int32_t idStep;
  int32_t idLowest;
  int32_t rankLower;
  int32_t rankUpper;
  int32_t ncRange;
};

// The band words the engine keeps.
struct Type7Band {
  int32_t resolutionX;
  int32_t resolutionY;
  int32_t screenMode;
  int32_t outBit;
  int32_t inputChannels;
  int32_t inkSystem;
  int32_t lineWidth;
  int32_t pageLength;
  int32_t replicationCode;
};

struct Type7ColourContext {
  int32_t selectionVersion;
  int32_t mediaCode;
  int32_t documentType;
  int32_t subType;
  int32_t gain;  // in 1/1024
  int32_t cmmId;
  int32_t inkId;
  int32_t smbId;
  int32_t loadState;
  LevelTriple curveTriple;
  IdStringResult idStrings;
  Type7ColourInfoRecord info;
  Type7Band band;
  IcDataRecord icData;
  ToneSliderRecord sliders;
  LevelPlaneSet inkCurves;
  char inkSetName[kNameChars];
  char microName[kNameChars];
  const ResourceDirectory* resources;
  double toneCurve[256];
  RawHandle raw;
};

// Readers and transforms of the blocks, each answering 0 or an imaging code.
int Clr7ReadSelectionTable(ByteSpan text, Type7ColourContext& context);
int Clr7ReadProfile(ByteSpan block, Type7ColourInfoRecord& record);
int Clr7ReadDirectory(Type7ColourContext& context, int32_t& nextBlock);
int Clr7ReadIdStrings(ByteSpan list, IdStringResult& result);
int Clr7ReadIcData(ByteSpan text, Type7ColourContext& context);
int Clr7CorrectInkIds(Type7ColourContext& context, ByteSpan table);
int Clr7AdjustTones(Type7ColourContext& context);
void Clr7ResetInkIds(InkIdRecord& record, int32_t inkId);
void Clr7ApplyGain(int32_t count, int32_t gain, uint16_t* values);
int Clr7PackInkTable(Type7ColourInfoRecord& record);
int Clr7CheckSliders(const ToneSliderRecord& sliders);

// The ink limit on its own, for the record's table: repeats until no row exceeds limit.
void Clr7LimitInk(Type7ColourInfoRecord& record, int32_t limit);

}  // namespace korvane::imaging
