// A port transport for tests: Open_Xprt and Write_Xprt answer from scripts, and Write_Xprt keeps
// every block it was handed, so a test can see what reached the "port" and how often. Scripted
// answers are used in turn; the last one stands for every later call (an empty script answers 0,
// as a transport that reports no count). A block whose answer is negative counts as refused and is
// not taken, though it is kept among the blocks offered. A test may be told of every call, with its
// number, its block and the scripted answer, to act at that point of the job (a cancel, say); the
// answer it gives back is the one the call gives.
#include <cstddef>
#include <cstdint>
#include <vector>

#define SCRIPTED_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct TransportRecord {
  uint8_t bytes[72];
};

using CallHook = int32_t (*)(int32_t call, const uint8_t* data, int32_t count, int32_t answer);

struct Script {
  std::vector<int32_t> answers;
  size_t next = 0;
  int32_t calls = 0;
  CallHook hook = nullptr;

  int32_t Answer() {
    ++calls;
    if (answers.empty()) return 0;
    const int32_t answer = answers[next < answers.size() ? next : answers.size() - 1];
    ++next;
    return answer;
  }
  void Set(const int32_t* list, int32_t count) {
    answers.assign(list, list + (count > 0 ? count : 0));
    next = 0;
    calls = 0;
  }
};

Script writes, opens;
std::vector<uint8_t> taken, offered;

}  // namespace

SCRIPTED_EXPORT void ScriptWriteAnswers(const int32_t* list, int32_t count) {
  writes.Set(list, count);
  taken.clear();
  offered.clear();
}

SCRIPTED_EXPORT void ScriptOpenAnswers(const int32_t* list, int32_t count) {
  opens.Set(list, count);
}

SCRIPTED_EXPORT void ScriptOnWrite(CallHook hook) {
  writes.hook = hook;
}

SCRIPTED_EXPORT void ScriptOnOpen(CallHook hook) {
  opens.hook = hook;
}

SCRIPTED_EXPORT const uint8_t* ScriptedBytes(size_t* size) {
  *size = taken.size();
  return taken.data();
}

SCRIPTED_EXPORT const uint8_t* ScriptedOfferedBytes(size_t* size) {
  *size = offered.size();
  return offered.data();
}

SCRIPTED_EXPORT int32_t ScriptedWriteCalls() {
  return writes.calls;
}

SCRIPTED_EXPORT int32_t ScriptedOpenCalls() {
  return opens.calls;
}

SCRIPTED_EXPORT int32_t Init_Xprt(TransportRecord, int32_t, int32_t, const char*) {
  return 0;
}
SCRIPTED_EXPORT int32_t Dispose_Xprt(int32_t) {
  return 0;
}
SCRIPTED_EXPORT int32_t Open_Xprt(int32_t*) {
  int32_t answer = opens.Answer();
  if (opens.hook) answer = opens.hook(opens.calls, nullptr, 0, answer);
  return answer;
}
SCRIPTED_EXPORT int32_t Close_Xprt(int32_t) {
  return 0;
}
SCRIPTED_EXPORT int32_t Status_Xprt(uint8_t*, int32_t* size) {
  if (size) *size = 0;
  return 0;
}

SCRIPTED_EXPORT int32_t Write_Xprt(const uint8_t* data, int32_t count) {
  int32_t answer = writes.Answer();
  if (writes.hook) answer = writes.hook(writes.calls, data, count, answer);
  if (count > 0) {
    offered.insert(offered.end(), data, data + count);
    if (answer >= 0) taken.insert(taken.end(), data, data + count);
  }
  return answer;
}
