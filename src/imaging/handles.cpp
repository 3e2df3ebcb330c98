// The two handles: engine choice at creation, dispatch by kind afterwards.
#include "imaging/common/handles.h"

namespace korvane::imaging {
namespace {

struct HalftoneOps {
  HalftoneCreateFn* create;
  HalftoneLoadFn* load;
  HalftoneProcessFn* process;
  HalftoneDestroyFn* destroy;
};

// The kind is the row index, so the rows must stay in the order of the kind values; a new kind
// needs a row here and a wider range check in HalftoneOpsOf.
constexpr HalftoneOps kHalftoneOps[] = {
    {&Ht0Create, &Ht0LoadBlock, &Ht0ProcessLines, &Ht0Destroy},
    {&Ht1Create, &Ht1LoadBlock, &Ht1ProcessLines, &Ht1Destroy},
    {&Ht2Create, &Ht2LoadBlock, &Ht2ProcessLines, &Ht2Destroy},
};

struct ColourOps {
  ColourCreateFn* create;
  ColourLoadFn* load;
  ColourGetInfoFn* getInfo;
  ColourDestroyFn* destroy;
};

// A function pointer with another return type does not convert to ColourGetInfoFn*, so this
// wrapper converts the returned pointer instead.
const void* Clr0GetInfoAny(void* context) {
  return Clr0GetInfo(context);
}

constexpr ColourOps kColourOps[] = {
    {&Clr0Create, &Clr0LoadBlock, &Clr0GetInfoAny, &Clr0Destroy},
    {&Clr7Create, &Clr7LoadBlock, &Clr7GetInfo, &Clr7Destroy},
};

// A kind outside the table can only come from a damaged handle; it is refused like a null one.
const HalftoneOps* HalftoneOpsOf(const HalftoneHandle* handle) {
  if (handle == nullptr || handle->kind < 0 || handle->kind > kHalftoneKind2) return nullptr;
  return &kHalftoneOps[handle->kind];
}

// The kind lives in the result record that ImgColourGetInfo hands out, so it must stay unchanged
// until the handle is destroyed.
const ColourOps* ColourOpsOf(const ColourHandle* handle) {
  if (handle == nullptr || handle->result.kind < 0 || handle->result.kind > kColourType7) return nullptr;
  return &kColourOps[handle->result.kind];
}

// Allocates and locks one handle record of type T; its raw handle is stored in the record.
template <typename T>
int NewHandle(T*& out) {
  out = nullptr;
  ImgBuffer block;
  if (const int r = block.Allocate(sizeof(T), true); r != kImgOk) return r;
  out = block.As<T>();
  // Detach hands the memory from the local ImgBuffer to the record, so it outlasts this function
  // and is later released through raw.
  out->raw = block.Detach().raw;
  return kImgOk;
}

}  // namespace

int ImgHalftoneCreate(const BandRecord* band, const ColourList* colours, int32_t reserved,
                      int32_t* outFirstBlock, HalftoneHandle** outHandle) {
  if (outHandle == nullptr) return kImgUnsupported;
  *outHandle = nullptr;
  if (colours == nullptr || colours->first == nullptr) return kImgUnsupported;
  HalftoneHandle* handle = nullptr;
  if (const int result = NewHandle(handle); result != kImgOk) return result;

  // The list is a local, so the engine may use its address only during create. A missing second
  // colour is passed on as null.
  const EngineInfoList engines{colours->first->info,
                               colours->second != nullptr ? colours->second->info : nullptr};
  // The first colour decides before the band does: type 7 gives kind 2 even with a null band or a
  // black-only ink system.
  if (colours->first->kind == kColourType7) {
    handle->kind = kHalftoneKind2;
  } else if (band != nullptr && band->inkSystem != kInkOneBlack && band->inkSystem != kInkFourPlaneDither) {
    handle->kind = kHalftoneKind1;
  } else {
    // A null band goes to kind 0, whose create refuses it with its own code.
    handle->kind = kHalftoneKind0;
  }
  const int result =
      kHalftoneOps[handle->kind].create(band, &engines, reserved, outFirstBlock, &handle->context);
  // The engine's destroy is not called after a failed create, so create has to clean up its own
  // context; only the handle record is released here.
  if (result != kImgOk) {
    ImgReleaseRaw(handle->raw);
    return result;
  }
  *outHandle = handle;
  return kImgOk;
}

int ImgHalftoneLoadBlock(HalftoneHandle* handle, ByteSpan block, int32_t* outNext) {
  const HalftoneOps* ops = HalftoneOpsOf(handle);
  if (ops == nullptr) return kImgUnsupported;
  return ops->load(handle->context, block, outNext);
}

// The eight arguments from bytesPerPlaneRow on are all int32_t, so a swapped pair would still
// compile; keep them in the order of HalftoneProcessFn.
int ImgHalftoneProcessLines(HalftoneHandle* handle, const uint8_t* const* lines, uint8_t* const* planeRows,
                            int32_t bytesPerPlaneRow, int32_t startBit, int32_t pixelCount,
                            int32_t startPixel, int32_t lineCount, int32_t y, int32_t reserved1,
                            int32_t reserved2) {
  const HalftoneOps* ops = HalftoneOpsOf(handle);
  if (ops == nullptr) return kImgUnsupported;
  return ops->process(handle->context, lines, planeRows, bytesPerPlaneRow, startBit, pixelCount, startPixel,
                      lineCount, y, reserved1, reserved2);
}

// The record is released even when the engine fails, so the handle must not be used again after
// either result. If both steps fail, the engine's code is returned.
int ImgHalftoneDestroy(HalftoneHandle* handle) {
  const HalftoneOps* ops = HalftoneOpsOf(handle);
  if (ops == nullptr) return kImgUnsupported;
  const int engine = ops->destroy(handle->context);
  const int release = ImgReleaseRaw(handle->raw);
  return engine != kImgOk ? engine : release;
}

int ImgColourCreate(const EngineCreateRecord* create, const BandRecord* band, int32_t reserved,
                    int32_t* outFirstBlock, ColourHandle** outHandle) {
  if (outHandle == nullptr) return kImgUnsupported;
  *outHandle = nullptr;
  ColourHandle* handle = nullptr;
  if (const int result = NewHandle(handle); result != kImgOk) return result;
  // A null create record selects kind 0, whose create then receives the null. The kind must be set
  // before the call because it picks the table row.
  handle->result.kind =
      create != nullptr && create->documentType == kDocumentTypeType7 ? kColourType7 : kColourType0;
  const int result =
      kColourOps[handle->result.kind].create(create, band, reserved, outFirstBlock, &handle->context);
  if (result != kImgOk) {
    ImgReleaseRaw(handle->raw);
    return result;
  }
  *outHandle = handle;
  return kImgOk;
}

int ImgColourLoadBlock(ColourHandle* handle, ByteSpan block, int32_t* outNext) {
  const ColourOps* ops = ColourOpsOf(handle);
  if (ops == nullptr) return kImgUnsupported;
  return ops->load(handle->context, block, outNext);
}

// Asks the engine afresh on each call. The returned pointer points into the handle, so it ends
// with ImgColourDestroy and the caller must not release it.
ColourResult* ImgColourGetInfo(ColourHandle* handle) {
  const ColourOps* ops = ColourOpsOf(handle);
  if (ops == nullptr) return nullptr;
  handle->result.info = ops->getInfo(handle->context);
  return &handle->result;
}

// Answers kImgOk even where it does nothing: for a null result, a type 7 one, or one whose info is
// null.
int ImgColourSetAxisScale(ColourResult* result, float scale1, float scale2, float scale3, float scale4) {
  if (result != nullptr && result->kind == kColourType0 && result->info != nullptr) {
    // The record belongs to the colour engine; the result only lends it out read-only.
    Clr0SetAxisScale(const_cast<ColourInfoRecord*>(static_cast<const ColourInfoRecord*>(result->info)),
                     scale1, scale2, scale3, scale4);
  }
  return kImgOk;
}

int ImgColourDestroy(ColourHandle* handle) {
  const ColourOps* ops = ColourOpsOf(handle);
  if (ops == nullptr) return kImgUnsupported;
  const int engine = ops->destroy(handle->context);
  // The release result is dropped here so that the engine's failure, which came first, is the one
  // reported.
  if (engine != kImgOk) {
    static_cast<void>(ImgReleaseRaw(handle->raw));
    return engine;
  }
  return ImgReleaseRaw(handle->raw);
}

}  // namespace korvane::imaging
