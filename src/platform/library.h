// Libraries loaded at run time: the port transport, the status library, the colour engine and the
// language libraries. A Library owns the loaded module and unloads it when it goes away.
#pragma once

#include <string>

namespace korvane::platform {

class Library {
 public:
  Library() = default;
  ~Library() { Unload(); }
  Library(Library&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Library& operator=(Library&& other) noexcept;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Loads the library at path; false when it cannot be loaded. What it needs in turn is looked for
  // beside it and in the system's standard places, never in the current folder.
  bool Load(const std::string& path);
  // Loads the library called base (see LibraryFileName): from the folder of the module first, where
  // our companions live, then through the system's standard search without the current folder,
  // which anyone may fill (Windows: the program's folder, then the system folder; POSIX: the
  // loader's search path).
  bool LoadByName(const std::string& base);
  // A library that the system keeps in its own folder (see SystemFolder): from the folder of the
  // module first, then from that folder alone. Where the system has no such folder (POSIX), the
  // same as LoadByName.
  bool LoadSystemLibrary(const std::string& base);
  bool IsLoaded() const { return handle_ != nullptr; }
  // The entry point, or null.
  void* Symbol(const char* name) const;
  template <typename Fn>
  Fn Entry(const char* name) const {
    return reinterpret_cast<Fn>(Symbol(name));
  }
  void Unload();

 private:
  void* handle_ = nullptr;
};

// The file name of a library called base on this system ("RkIO_Lib" -> "libRkIO_Lib.so" or "RkIO_Lib.dll").
std::string LibraryFileName(const std::string& base);

}  // namespace korvane::platform
