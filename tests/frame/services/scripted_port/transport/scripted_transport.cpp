// A port transport for tests: Write_Xprt answers from a script and keeps every block it was handed,
// so a test can see what reached the "port" and how often. Scripted answers are used in turn; the
// last one stands for every later call (an empty script answers 0, as a transport that reports no
// count). A block whose answer is negative counts as refused and is not kept.
#include <cstddef>
#include <cstdint>
#include <vector>

#define SCRIPTED_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct TransportRecord {
  uint8_t bytes[72];
};

std::vector<int32_t> answers;
size_t nextAnswer = 0;
std::vector<uint8_t> taken;
int32_t calls = 0;

}  // namespace

SCRIPTED_EXPORT void ScriptWriteAnswers(const int32_t* list, int32_t count) {
  answers.assign(list, list + (count > 0 ? count : 0));
  nextAnswer = 0;
  taken.clear();
  calls = 0;
}

SCRIPTED_EXPORT const uint8_t* ScriptedBytes(size_t* size) {
  *size = taken.size();
  return taken.data();
}

SCRIPTED_EXPORT int32_t ScriptedWriteCalls() {
  return calls;
}

SCRIPTED_EXPORT int32_t Init_Xprt(TransportRecord, int32_t, int32_t, const char*) {
  return 0;
}
SCRIPTED_EXPORT int32_t Dispose_Xprt(int32_t) {
  return 0;
}
SCRIPTED_EXPORT int32_t Open_Xprt(int32_t*) {
  return 0;
}
SCRIPTED_EXPORT int32_t Close_Xprt(int32_t) {
  return 0;
}
SCRIPTED_EXPORT int32_t Status_Xprt(uint8_t*, int32_t* size) {
  if (size) *size = 0;
  return 0;
}

SCRIPTED_EXPORT int32_t Write_Xprt(const uint8_t* data, int32_t count) {
  ++calls;
  int32_t answer = 0;
  if (!answers.empty()) {
    answer = answers[nextAnswer < answers.size() ? nextAnswer : answers.size() - 1];
    ++nextAnswer;
  }
  if (answer >= 0 && count > 0) taken.insert(taken.end(), data, data + count);
  return answer;
}
