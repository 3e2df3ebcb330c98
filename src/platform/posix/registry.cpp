// The store as one text file. Every change reads the file, edits it in memory and writes it back
// through a temporary name under an exclusive lock, so two processes never lose each other's
// changes and a reader never sees half a file.
//
//   korvane-registry 1
//   [Software\VANTO\Korvane\Printer]
//   s PrinterName=/dev/usb/lp0
//   d Updatelog=1
//
// Names and texts escape '%', '=', '[', ']' and control bytes as %XX.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/registry.h"

namespace korvane::platform {
namespace {

constexpr std::string_view kHeader = "korvane-registry 1";

struct Value {
  bool dword = false;
  std::string name;
  std::string text;
  uint32_t number = 0;
};

struct Key {
  std::string path;
  std::vector<Value> values;
};

using Store = std::vector<Key>;

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// "a\\b\\" and "\\a\\b" name the key a\b.
std::string CleanPath(std::string_view path) {
  std::string out;
  for (char c : path) {
    if (c == '/') c = '\\';
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

std::string Escape(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f || c == '%' || c == '=' || c == '[' || c == ']') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

Store Parse(const std::vector<uint8_t>& bytes) {
  Store store;
  const std::string text(bytes.begin(), bytes.end());
  size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + at, end - at);
    at = end + 1;
    if (first) {
      first = false;
      if (line != kHeader) return {};  // not a store of ours: treat it as empty, never misread it
      continue;
    }
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      store.push_back(Key{Unescape(line.substr(1, line.size() - 2)), {}});
    } else if (line.size() > 2 && (line[0] == 's' || line[0] == 'd') && line[1] == ' ' && !store.empty()) {
      const size_t equals = line.find('=');
      if (equals == std::string_view::npos) continue;
      Value value;
      value.dword = line[0] == 'd';
      value.name = Unescape(line.substr(2, equals - 2));
      const std::string_view data = line.substr(equals + 1);
      if (value.dword) {
        value.number = static_cast<uint32_t>(std::strtoul(std::string(data).c_str(), nullptr, 10));
      } else {
        value.text = Unescape(data);
      }
      store.back().values.push_back(std::move(value));
    }
  }
  return store;
}

std::string Format(const Store& store) {
  std::string out(kHeader);
  out += '\n';
  for (const Key& key : store) {
    out += '[' + Escape(key.path) + "]\n";
    for (const Value& value : key.values) {
      out += value.dword ? "d " : "s ";
      out += Escape(value.name) + '=';
      out += value.dword ? std::to_string(value.number) : Escape(value.text);
      out += '\n';
    }
  }
  return out;
}

Store Load() {
  const auto bytes = ReadWholeFile(RegistryLocation());
  return bytes ? Parse(*bytes) : Store{};
}

Key* Find(Store& store, std::string_view path) {
  for (Key& key : store) {
    if (SameName(key.path, path)) return &key;
  }
  return nullptr;
}

Value* FindValue(Key& key, std::string_view name) {
  for (Value& value : key.values) {
    if (SameName(value.name, name)) return &value;
  }
  return nullptr;
}

// Holds the store's lock file for one read-edit-write.
class StoreLock {
 public:
  StoreLock() {
    const std::string path = RegistryLocation();
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) MakeDirectories(path.substr(0, slash));
    fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~StoreLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  int fd_ = -1;
};

bool Save(const Store& store) {
  const std::string text = Format(store);
  return WriteFileAtomically(
      RegistryLocation(),
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool IsChildOf(std::string_view child, std::string_view parent) {
  if (parent.empty()) return !child.empty() && child.find('\\') == std::string_view::npos;
  if (child.size() <= parent.size() + 1 || child[parent.size()] != '\\') return false;
  if (!SameName(child.substr(0, parent.size()), parent)) return false;
  return child.find('\\', parent.size() + 1) == std::string_view::npos;
}

template <typename Edit>
int32_t Change(const RegKey& key, Edit edit) {
  if (!key.IsOpen()) return kRegInvalidParameter;
  StoreLock lock;
  Store store = Load();
  Key* entry = Find(store, key.Path());
  if (!entry) return kRegKeyDeleted;
  const int32_t result = edit(store, *entry);
  if (result != kRegOk) return result;
  return Save(store) ? kRegOk : kRegCannotWrite;
}

}  // namespace

std::string RegistryLocation() {
  const char* file = std::getenv("KORVANE_REGISTRY");
  if (file && *file) return file;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.korvane/registry";
}

int32_t RegCreateKey(std::string_view path, RegKey& out) {
  out.Close();
  const std::string clean = CleanPath(path);
  if (clean.empty()) return kRegInvalidParameter;
  StoreLock lock;
  Store store = Load();
  bool added = false;
  for (size_t at = 0; at != std::string::npos;) {
    at = clean.find('\\', at + 1);
    const std::string level = clean.substr(0, at);
    if (!Find(store, level)) {
      store.push_back(Key{level, {}});
      added = true;
    }
  }
  if (added && !Save(store)) return kRegCannotWrite;
  out.path_ = Find(store, clean)->path;
  out.open_ = true;
  return kRegOk;
}

int32_t RegOpenKey(std::string_view path, RegKey& out) {
  out.Close();
  const std::string clean = CleanPath(path);
  if (clean.empty()) return kRegInvalidParameter;
  Store store = Load();
  const Key* key = Find(store, clean);
  if (!key) return kRegNotFound;
  out.path_ = key->path;
  out.open_ = true;
  return kRegOk;
}

int32_t RegSetDword(const RegKey& key, std::string_view name, uint32_t value) {
  return Change(key, [&](Store&, Key& entry) {
    Value* found = FindValue(entry, name);
    if (!found) found = &entry.values.emplace_back(Value{true, std::string(name), {}, 0});
    *found = Value{true, found->name, {}, value};
    return kRegOk;
  });
}

int32_t RegSetString(const RegKey& key, std::string_view name, std::string_view value) {
  return Change(key, [&](Store&, Key& entry) {
    Value* found = FindValue(entry, name);
    if (!found) found = &entry.values.emplace_back(Value{false, std::string(name), {}, 0});
    *found = Value{false, found->name, std::string(value), 0};
    return kRegOk;
  });
}

int32_t RegQueryDword(const RegKey& key, std::string_view name, uint32_t& out) {
  if (!key.IsOpen()) return kRegInvalidParameter;
  Store store = Load();
  Key* entry = Find(store, key.Path());
  if (!entry) return kRegKeyDeleted;
  const Value* value = FindValue(*entry, name);
  if (!value || !value->dword) return kRegNotFound;
  out = value->number;
  return kRegOk;
}

int32_t RegQueryString(const RegKey& key, std::string_view name, std::string& out) {
  if (!key.IsOpen()) return kRegInvalidParameter;
  Store store = Load();
  Key* entry = Find(store, key.Path());
  if (!entry) return kRegKeyDeleted;
  const Value* value = FindValue(*entry, name);
  if (!value || value->dword) return kRegNotFound;
  out = value->text;
  return kRegOk;
}

int32_t RegEnumSubkey(const RegKey& key, uint32_t index, std::string& name) {
  if (!key.IsOpen()) return kRegInvalidParameter;
  Store store = Load();
  if (!Find(store, key.Path())) return kRegKeyDeleted;
  uint32_t seen = 0;
  for (const Key& child : store) {
    if (!IsChildOf(child.path, key.Path())) continue;
    if (seen++ == index) {
      name = child.path.substr(key.Path().size() + 1);
      return kRegOk;
    }
  }
  return kRegNoMoreItems;
}

int32_t RegDeleteSubkey(const RegKey& parent, std::string_view name) {
  const std::string clean = CleanPath(name);
  if (clean.empty() || clean.find('\\') != std::string::npos) return kRegInvalidParameter;
  return Change(parent, [&](Store& store, Key& entry) {
    const std::string path = entry.path + '\\' + clean;
    Key* target = Find(store, path);
    if (!target) return kRegNotFound;
    for (const Key& other : store) {
      if (IsChildOf(other.path, target->path)) return kRegAccessDenied;
    }
    store.erase(store.begin() + (target - store.data()));
    return kRegOk;
  });
}

}  // namespace korvane::platform
