// The scripted transport as a test holds it: the port library beside the test program, which the
// port object (or the module) has loaded, opened a second time to script its answers and to read
// what it was offered and what it took. See transport/scripted_transport.cpp.
#pragma once

#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace korvane::testing {

// Told of each call with its number, its block and the scripted answer; answers what the call answers.
using PortCallHook = int32_t (*)(int32_t call, const uint8_t* data, int32_t count, int32_t answer);

struct ScriptedTransport {
  ScriptedTransport() {
    const auto path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libRkIO_Lib.so";
    handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return;
    writeAnswers = Entry<void (*)(const int32_t*, int32_t)>("ScriptWriteAnswers");
    openAnswers = Entry<void (*)(const int32_t*, int32_t)>("ScriptOpenAnswers");
    onWrite = Entry<void (*)(PortCallHook)>("ScriptOnWrite");
    onOpen = Entry<void (*)(PortCallHook)>("ScriptOnOpen");
    taken = Entry<const uint8_t* (*)(size_t*)>("ScriptedBytes");
    offered = Entry<const uint8_t* (*)(size_t*)>("ScriptedOfferedBytes");
    writeCalls = Entry<int32_t (*)()>("ScriptedWriteCalls");
    openCalls = Entry<int32_t (*)()>("ScriptedOpenCalls");
  }
  ~ScriptedTransport() {
    if (!ok()) return;
    Reset();
    ::dlclose(handle);
  }
  ScriptedTransport(const ScriptedTransport&) = delete;
  ScriptedTransport& operator=(const ScriptedTransport&) = delete;

  bool ok() const {
    return handle && writeAnswers && openAnswers && onWrite && onOpen && taken && offered && writeCalls &&
           openCalls;
  }
  // A port that opens and takes everything, and tells no one.
  void Reset() const {
    writeAnswers(nullptr, 0);
    openAnswers(nullptr, 0);
    onWrite(nullptr);
    onOpen(nullptr);
  }
  std::vector<uint8_t> Taken() const { return Copy(taken); }
  std::vector<uint8_t> Offered() const { return Copy(offered); }

  void* handle = nullptr;
  void (*writeAnswers)(const int32_t*, int32_t) = nullptr;  // clears what was taken and offered
  void (*openAnswers)(const int32_t*, int32_t) = nullptr;
  void (*onWrite)(PortCallHook) = nullptr;
  void (*onOpen)(PortCallHook) = nullptr;
  const uint8_t* (*taken)(size_t*) = nullptr;
  const uint8_t* (*offered)(size_t*) = nullptr;
  int32_t (*writeCalls)() = nullptr;
  int32_t (*openCalls)() = nullptr;

 private:
  template <typename Fn>
  Fn Entry(const char* name) const {
    return reinterpret_cast<Fn>(::dlsym(handle, name));
  }
  static std::vector<uint8_t> Copy(const uint8_t* (*from)(size_t*)) {
    size_t size = 0;
    const uint8_t* data = from(&size);
    return std::vector<uint8_t>(data, data + size);
  }
};

}  // namespace korvane::testing
