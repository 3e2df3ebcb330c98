/* The Chromvale printer module for the Korvane print server: the one interface a host compiles against.
 *
 * The host loads the module as a shared library, resolves the exports below by name and drives it:
 *
 *   myPPAstart                 once, with the folders and the port (PPAStartInfo) and an interface record
 *                              (PPAInterface) into which the module writes its RipDescription
 *   per job: myPPAjobstart     spool flags and preview id (PPAJobInfo)
 *            RIP_SetPageDevice page-device entries, inquire mode (0) then set mode (1)
 *            RIP_RenderMain    once per band (RipBandRecord), top to bottom
 *            myPPAjobend       ends the job: end-of-job sequence after a closed page, abort otherwise
 *   any time: myPPAstatus      printer state and ink levels; its cancel argument stops a running job
 *             myPPAcontrol     type 0 sends a file to the printer
 *   myPPAend                   last
 *
 * The callbacks of RipDescription are the same operations as the RIP_ exports of the same name; a host
 * may call either. Every record is laid out as on the shipping 32-bit build: 32-bit little-endian integers
 * and pointers, IEEE single floats, no padding. On 64-bit builds the fields keep their order and pointers
 * widen. All answers are signed 32-bit integers: 0 for success, negative for a failure, unless an
 * export says otherwise.
 */
#ifndef KORVANE_KORVANE_H_
#define KORVANE_KORVANE_H_

#include <stdint.h>

/* The module's build defines KORVANE_EXPORT to mark its entry points for export; for a host that
 * includes this header the mark is empty. */
#ifndef KORVANE_EXPORT
#define KORVANE_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes that reach the host. */
enum {
  KORVANE_OK = 0,
  KORVANE_ERR_GENERAL = -1,
  KORVANE_ERR_NO_PROFILE = -5102,
  KORVANE_ERR_CONTROL_FILE = -10006,
  KORVANE_ERR_STRINGS = -11002,
  KORVANE_ERR_TABLES = -11003,
  KORVANE_ERR_HALFTONE_END = -13002,
  KORVANE_ERR_HALFTONE_START = -13004,
  KORVANE_ERR_WEAVE_START = -13005,
  KORVANE_ERR_HALFTONE_LINES = -13006,
  KORVANE_ERR_WEAVE_LINES = -13007,
  KORVANE_START_INCOMPLETE = 1 /* myPPAstart: port path or target missing, or no port object */
};

typedef struct PrivateHandle PrivateHandle;
typedef struct EngineRecord EngineRecord;

/* The host's folders and port, given to myPPAstart (read only). Folder texts end with a separator. */
typedef struct PPAStartInfo {
  char* inPtr;         /* printer resource folder */
  char* inTempPtr;     /* temporary folder */
  char* mXIOPath;      /* port path; must be non-empty (the printer is named by the registry) */
  char* inCommonPtr;   /* common resource folder, also the folder of the language libraries */
  char* previewFolder; /* read only when PPAInterface.version > 1; non-null enables preview jobs */
} PPAStartInfo;

/* A stored list of separation names: a count and module-owned copies. */
typedef struct KorvaneNameList {
  int32_t count;
  char** names;
} KorvaneNameList;

/* The colour-adjust callback and the page's packed profile ids (CMYK | RGB << 8 | media << 16). */
typedef struct ColourMatchRequest ColourMatchRequest;
typedef int32_t (*CSOCAAdjustFn)(ColourMatchRequest* request, PrivateHandle* privateHandle);
typedef struct OCAConfiguration {
  CSOCAAdjustFn adjust;
  int32_t profileIds;
  int32_t reserved;
} OCAConfiguration;

/* The raster the host renders, shared with the host: the first argument of the callbacks. Fields marked
 * "host" are never written by the module. */
struct EngineRecord {
  int32_t type;
  int32_t colorModel; /* 0 gray, 2 RGB (blue, green, red, unused), 3 CMYK (black, yellow, magenta, cyan) */
  int32_t bitsPerColor;
  int32_t packing;
  int32_t writeWhite; /* host */
  int32_t invert;
  int32_t graySettings[5];
  float resolutionX;
  float resolutionY;
  float mediaWidth; /* points */
  float mediaHeight;
  int32_t pixelWidth;
  int32_t pixelHeight;
  int32_t byteWidth; /* bytes from one band line to the next */
  int32_t longEdgeScan;
  int32_t originLeadingEdge;
  int32_t mirrored;
  int32_t marginLeft;
  int32_t marginTop;
  int32_t bandHeight;
  int32_t numberOfBuffers;
  int32_t host100;
  int32_t cleared104;
  int32_t cleared108;
  int32_t host112;
  int32_t inputTrays;
  int32_t outputBins;
  int32_t deviceFlag;
  int32_t spoolRequest; /* the host sets it non-zero to allow spooled copies */
  int32_t packedOutput;
  int32_t cleared136;
  int32_t cleared140;
  int32_t host144;
  int32_t deviceValue;
  int32_t host152;
  KorvaneNameList* separationColorNames;
  KorvaneNameList* separationOrder;
  int32_t cleared164[2];
  OCAConfiguration* oca;
  int32_t cleared176[4];
  int32_t host192[6];
};

/* One page-device entry; a list is linked through next. For an array or a dictionary, value.first is
 * the first element, elements being entries of the same layout. */
enum {
  KORVANE_PD_BOOLEAN = 0,
  KORVANE_PD_INTEGER = 1,
  KORVANE_PD_REAL = 2,
  KORVANE_PD_STRING = 3,
  KORVANE_PD_PAIR = 4,
  KORVANE_PD_ARRAY = 5,
  KORVANE_PD_DICTIONARY = 6,
  KORVANE_PD_NULL = 9
};
typedef struct PageDeviceEntry PageDeviceEntry;
struct PageDeviceEntry {
  char* key;
  int16_t type;
  int16_t accepted; /* written by the module: 1 accepted, 0 rejected; left as given for unjudged keys */
  union {
    int32_t integer; /* booleans too */
    float real;      /* also the first real of a pair */
    char* text;
    PageDeviceEntry* first;
  } value;
  float second; /* second real of a pair */
  PageDeviceEntry* next;
};

/* One band of the page, given to RIP_RenderMain. */
typedef struct RipBandRecord {
  uint8_t* data;     /* lines byteWidth apart */
  int32_t size;      /* bytes; 0 is an empty band */
  char* colourName;  /* separation name, null for a composite band; "Gray" marks a gray band */
  int32_t firstLine; /* page line of the band's first line */
  int32_t lineCount;
  int32_t unread20[2];
  int32_t copies;
  int32_t unread32[2];
  int32_t lastSeparation; /* non-zero on the bands of the page's last separation */
} RipBandRecord;

/* Tray details written by RIP_GetTrayDetails. */
typedef struct TrayDetails {
  float mediaWidth;
  float mediaHeight;
  char* mediaType;
  char* mediaColour;
  int32_t notWritten;
  float weight;
} TrayDetails;

/* Callback types of the RipDescription. The shared empty operation ignores whatever it is given. */
typedef void (*KorvaneEmptyFn)(void);
typedef void (*RIP_SetPageDeviceFn)(EngineRecord* engine, PageDeviceEntry* list, int32_t mode, int32_t flag,
                                    PrivateHandle* privateHandle);
typedef void* (*RIP_GetFeaturesFn)(void* ignored, PageDeviceEntry* list);
typedef int32_t (*RIP_GetTrayDetailsFn)(EngineRecord* engine, int32_t tray, TrayDetails* out);
typedef int32_t (*RIP_RenderMainFn)(EngineRecord* engine, RipBandRecord* band, void* unused,
                                    PrivateHandle* privateHandle);
typedef int32_t (*RIP_ExternalCommandFn)(EngineRecord* engine, char* text, int32_t length, void* ignored1,
                                         void* ignored2, PrivateHandle* privateHandle);
typedef void (*RIP_AdjustMatrixFn)(void* ignored, float* matrix, PrivateHandle* privateHandle);
typedef int32_t (*RIP_EndPageFn)(void* ignored1, void* ignored2, int32_t n);

/* The module's description of itself for the host (300 bytes on 32-bit builds). */
typedef struct RipDescription {
  char* deviceClass; /* "Printer" */
  char* modelName;
  char* modelString;
  char** extraKeys; /* null-terminated page-device keys handled beyond the basic ones */
  int32_t reserved16;
  EngineRecord engine;
  KorvaneEmptyFn callback236;
  KorvaneEmptyFn callback240;
  RIP_SetPageDeviceFn setPageDevice;
  RIP_GetFeaturesFn getFeatures;
  RIP_GetTrayDetailsFn getTrayDetails;
  RIP_RenderMainFn renderMain;
  RIP_ExternalCommandFn externalCommand;
  KorvaneEmptyFn callback264;
  KorvaneEmptyFn callback268; /* left as the host had it */
  KorvaneEmptyFn callback272;
  RIP_AdjustMatrixFn adjustMatrix;
  RIP_GetFeaturesFn getConfirmation;
  KorvaneEmptyFn callback284;
  RIP_EndPageFn endPage;
  PrivateHandle* privateHandle;
  int32_t reserved296;
} RipDescription;

/* The host's interface record of myPPAstart (read and written). */
typedef struct PPAInterface {
  uint32_t version;             /* above 1: PPAStartInfo carries the preview folder */
  PrivateHandle* privateHandle; /* written by the module */
  int32_t targetAddress;        /* must be non-zero */
  RipDescription description;   /* filled by the module */
  int32_t ioParameter;
} PPAInterface;

/* Job start record of myPPAjobstart. */
enum { KORVANE_SPOOL_ONLY = 2 /* spool flag: the page goes only to the spool file, once per copy */ };
typedef struct PPAJobInfo {
  int32_t unread;
  int32_t spoolFlags;
  int32_t previewId; /* low 16 bits, signed, above 0: a preview job */
} PPAJobInfo;

/* The borderless state of the page (points), read by RIP_AdjustMatrix. */
typedef struct BorderlessInfo {
  int32_t unused0;
  int32_t mode;
  float expandedWidth;
  float expandedHeight;
  float pageWidth;
  float pageHeight;
  int32_t unused6;
} BorderlessInfo;

/* The job-trailer PostScript snippet the host draws on each page, and where. */
typedef struct JobTrailerRecord {
  int32_t unused0;
  int32_t position;
  char* text; /* 1024-byte buffer, zero-terminated */
  int32_t unused3;
} JobTrailerRecord;

/* The module's handle, passed back by the host as the last argument of its calls. The two callbacks
 * reach the 256-entry parameter block shared by host and module: entry 3 the spool flags and then the
 * page's spool mode, entry 4 the OutputPage page-device value. */
typedef int32_t (*KorvaneSetParameterFn)(uint32_t index, int32_t value);
typedef int32_t (*KorvaneGetParameterFn)(uint32_t index, int32_t* out);
struct PrivateHandle {
  int32_t version; /* 2 */
  KorvaneSetParameterFn setParameter;
  KorvaneGetParameterFn getParameter;
  BorderlessInfo* borderless;
  JobTrailerRecord* trailer;
  int32_t unused;
};

/* Printer state and ink levels, filled by myPPAstatus. */
typedef struct StatusRecord {
  int32_t state; /* 0 while the port is awaited, 1 once open and after each job */
  int32_t copiesLeft;
  int32_t progress; /* percent */
  int32_t printerStatus;
  int32_t errorCode;
  char message[256];
} StatusRecord;

typedef struct InkRecord {
  int32_t valid;        /* 1 once a reply with ink data was read */
  int32_t inkCount;     /* 8 */
  int32_t blackInkType; /* 3 photo black, 1 matte black */
  uint8_t cyan, magenta, yellow, black, lightCyan, lightMagenta, lightBlack, lightLightBlack;
  uint8_t field13;
  uint8_t unused[3];
  char serial[12];
} InkRecord;

/* A colour request of the host for CSOCAAdjust. */
struct ColourMatchRequest {
  int32_t count;
  int32_t interleaved;
  void* data; /* interleaved colours, or component 0 */
  void* plane1;
  void* plane2;
  void* plane3;
  int32_t colourType;
  int32_t requestKind;
  int32_t bits;
  int32_t matchingSwitch; /* 255 lets the module match */
  int32_t noNudge;
  int32_t unread[6];
  int32_t profileIds;
};

/* The printer's option table, read from its PPD file: 25 groups of up to 50 options. */
typedef struct UIOption {
  char keyword[64];
  char translation[64];
  char code[256];
} UIOption;
typedef struct UIGroup {
  char keyword[64];
  char translation[64];
  int32_t order;
  int32_t optionCount;
  UIOption options[50];
} UIGroup;

/* The settings dialog's selections: one-based option numbers of visible groups 0 to 15, the copies. */
typedef struct PrinterSettingSelections {
  int16_t selection[16];
  int16_t copies;
  int16_t unused[2];
} PrinterSettingSelections;
typedef struct PaperConfigValues {
  int16_t values[18];
} PaperConfigValues;

/* Lifecycle. */
KORVANE_EXPORT int32_t myPPAstart(PPAStartInfo* start, PPAInterface* host);
KORVANE_EXPORT int32_t myPPAend(void);
KORVANE_EXPORT int32_t myPPAjobstart(PPAJobInfo* job);
KORVANE_EXPORT int32_t myPPAjobend(PrivateHandle* privateHandle);
KORVANE_EXPORT int32_t myPPAstatus(StatusRecord* out, int32_t cancel, InkRecord* out2);
KORVANE_EXPORT int32_t myPPAcontrol(int32_t type, char* data, char* path);

/* Page and raster. */
KORVANE_EXPORT void RIP_SetPageDevice(EngineRecord* engine, PageDeviceEntry* list, int32_t mode, int32_t flag,
                                      PrivateHandle* privateHandle);
KORVANE_EXPORT int32_t RIP_RenderMain(EngineRecord* engine, RipBandRecord* band, void* unused,
                                      PrivateHandle* privateHandle);
KORVANE_EXPORT int32_t RIP_ExternalCommand(EngineRecord* engine, char* text, int32_t length, void* ignored1,
                                           void* ignored2, PrivateHandle* privateHandle);
KORVANE_EXPORT int32_t RIP_GetTrayDetails(EngineRecord* engine, int32_t tray, TrayDetails* out);
KORVANE_EXPORT void RIP_AdjustMatrix(void* ignored, float* matrix, PrivateHandle* privateHandle);
KORVANE_EXPORT int32_t RIP_EndPage(void* ignored1, void* ignored2, int32_t n);
KORVANE_EXPORT void* RIP_GetFeatures(void* ignored, PageDeviceEntry* list);
KORVANE_EXPORT void* RIP_GetConfirmation(void* ignored, PageDeviceEntry* list);
KORVANE_EXPORT uint8_t* RIP_InitRaster(EngineRecord* engine, uint8_t** line);
/* Empty operations: they take any arguments and do nothing. */
KORVANE_EXPORT void RIP_BeginPage(void);
KORVANE_EXPORT void RIP_ErrorCallBack(void);
KORVANE_EXPORT void RIP_OutputCallBack(void);
KORVANE_EXPORT void RIP_ParameterMonitor(void);
KORVANE_EXPORT void RIP_Progress(void);

/* Colour adjustment. */
KORVANE_EXPORT int32_t CSOCAAdjust(ColourMatchRequest* request, PrivateHandle* privateHandle);

/* Dialogs: 1 confirmed, 2 cancelled, -1 not shown. */
KORVANE_EXPORT int32_t CallPrinterSetting(PrinterSettingSelections* selections, UIGroup* optionTable);
KORVANE_EXPORT int32_t CallPaperConfiguration(int32_t mediaIndex, PaperConfigValues* values);
KORVANE_EXPORT int32_t CallInitPrinterOptionInfo(UIGroup* optionTable);

/* Types of the exports, for hosts that resolve them by name. */
typedef int32_t (*myPPAstartFn)(PPAStartInfo* start, PPAInterface* host);
typedef int32_t (*myPPAendFn)(void);
typedef int32_t (*myPPAjobstartFn)(PPAJobInfo* job);
typedef int32_t (*myPPAjobendFn)(PrivateHandle* privateHandle);
typedef int32_t (*myPPAstatusFn)(StatusRecord* out, int32_t cancel, InkRecord* out2);
typedef int32_t (*myPPAcontrolFn)(int32_t type, char* data, char* path);
typedef uint8_t* (*RIP_InitRasterFn)(EngineRecord* engine, uint8_t** line);

#ifdef __cplusplus
}
#endif

#endif /* KORVANE_KORVANE_H_ */
