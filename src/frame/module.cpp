/*
 * Holds the single ModuleObjects instance that all callers of Module() share; the headers included
 * here complete the types its unique_ptr members must be able to delete.
 */
#include "frame/module.h"

#include "frame/backend.h"
#include "frame/logosync.h"
#include "frame/printer_control.h"
#include "frame/services/io_handler.h"
#include "frame/services/job_trailer.h"
#include "frame/services/preview_writer.h"
#include "frame/services/printer_status.h"
#include "frame/services/resource_folder.h"
#include "frame/vanto_backend.h"

namespace korvane {

ModuleObjects::ModuleObjects() = default;
ModuleObjects::~ModuleObjects() = default;

// Built on the first call, with thread-safe initialisation.
ModuleObjects& Module() {
  static ModuleObjects objects;
  return objects;
}

}  // namespace korvane
