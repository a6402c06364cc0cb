/*
 * Runs work objects on their own threads, calls named functions on small tagged values, removes
 * folder trees and pauses through a replaceable sleep. CallScriptFunction wraps its string
 * arguments as values, finds the name in the registry and runs the function; the built-in ones
 * read their arguments through ResolveScriptValue and answer with SetScriptInt. del_path and
 * VandrelRemoveTree both end in RemovePath. The registry and the sleep service each have a lock,
 * held for the lookup or copy but not during the call that follows.
 */
#include "platform/vandrel/Vandrel.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/win/CodePage.h"
#include "platform/win/Process.h"
#include "platform/win/String.h"
#include "platform/win/WinThread.h"

// --- threads

bool StartUcThread(ucThread* thread) {
  if (!thread) return false;
  // Deleted inside the body, so a wait for the workers also waits for the object to go.
  if (vthread::StartWorker([thread] {
        // The result of run is not looked at and report follows either way, so an outcome has to
        // travel in the object's own fields.
        thread->run();
        thread->report();
        delete thread;
      }))
    return true;
  // No worker took the object, so it is freed here. The caller must not use the pointer after the
  // call, whatever the result.
  delete thread;
  return false;
}

// --- script values

int ScriptValueType(const ScriptValue& value) { return value.kind & 0xFF; }

bool IsScriptReference(const ScriptValue& value) {
  // 0xFFFF has bit 0x400 set as well, so the bit alone would make it a reference.
  return value.kind != kScriptInvalid && (value.kind & kScriptReference) != 0;
}

const ScriptValue& ResolveScriptValue(const ScriptValue& value) {
  static const ScriptValue none;
  const ScriptValue* at = &value;
  for (int depth = 0; IsScriptReference(*at); ++depth) {
    // Sixteen links are followed: a chain of 16 references ending in an int gives the int, a 17th
    // reference gives none. A ring of references ends here too.
    if (!at->target || depth >= 16) return none;
    at = at->target;
  }
  return *at;
}

void DestroyScriptValue(ScriptValue* value) {
  if (value) *value = ScriptValue{};
}

void SetScriptString(ScriptValue* value, const std::string& text) {
  *value = ScriptValue{};
  value->kind = kScriptString;
  value->text = text;
}

void SetScriptInt(ScriptValue* value, int number) {
  *value = ScriptValue{};
  value->kind = kScriptInt;
  value->number = number;
}

int ScriptValueInt(const ScriptValue& value) {
  const ScriptValue& v = ResolveScriptValue(value);
  if (ScriptValueType(v) == kScriptInt && v.kind != kScriptInvalid) return v.number;
  // "12abc" reads as 12 and "abc" as 0.
  if (ScriptValueType(v) == kScriptString && v.kind != kScriptInvalid) return std::atoi(v.text.c_str());
  return 0;
}

std::string ScriptValueString(const ScriptValue& value) {
  const ScriptValue& v = ResolveScriptValue(value);
  return v.kind != kScriptInvalid && ScriptValueType(v) == kScriptString ? v.text : std::string();
}

// --- the built-in script library

namespace vandrel_builtin {

std::string GbkPathToNative(const std::string& gbk) { return CString(GbkToWide(gbk)).ToUtf8(); }

// Removes `name` below the open folder `parent`: a file or link is unlinked, a folder emptied
// first. Links are never followed, so nothing outside the tree can go.
bool RemoveEntry(int parent, const char* name, int depth) {
  struct stat st;
  if (fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return unlinkat(parent, name, 0) == 0 || errno == ENOENT;
  // Each level keeps a folder descriptor open while its entries are removed, so the depth is
  // bounded.
  if (depth > 256) return false;
  // O_NOFOLLOW makes the open fail if the folder was swapped for a link after the fstatat above.
  const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // A folder without write permission for its owner could not be emptied by a normal user.
  if ((st.st_mode & S_IWUSR) == 0) fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
  DIR* dir = fdopendir(fd);
  // On success fdopendir takes over fd and closedir closes it, so only this path closes it by
  // hand.
  if (!dir) {
    close(fd);
    return false;
  }
  bool ok = true;
  // The names are gathered before anything is deleted, because removing entries while readdir is
  // running may make it miss some.
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    const std::string entry = e->d_name;
    if (entry != "." && entry != "..") names.push_back(entry);
  }
  // The recursive call stands left of && so that the remaining entries are still tried after one
  // fails.
  for (const std::string& entry : names) ok = RemoveEntry(dirfd(dir), entry.c_str(), depth + 1) && ok;
  closedir(dir);
  return unlinkat(parent, name, AT_REMOVEDIR) == 0 ? ok : (errno == ENOENT && ok);
}

bool RemovePath(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty() || path == "/") return false;
  const std::size_t slash = path.rfind('/');
  // "/tmp/x" splits into "/tmp" and "x", "/x" into "/" and "x", and a bare "x" into "." and "x".
  // Links within the parent part are followed; the last name is not.
  const std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return false;
  const int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  const bool ok = RemoveEntry(fd, name.c_str(), 0);
  close(fd);
  return ok;
}

class CreateDir : public uiCalcFunc {
 public:
  void ParamCount(int* count) override { *count = 1; }
  int ParamType(int index) override { return index == -1 ? kScriptInt : kScriptString; }
  void Call(ScriptValue* result, const ScriptValue* args, int count) override {
    std::error_code ec;
    bool ok = false;
    if (count >= 1) {
      const std::string path = GbkPathToNative(ScriptValueString(args[0]));
      if (!path.empty()) {
        std::filesystem::create_directories(path, ec);
        // create_directories returns false for a folder that already exists, so the answer comes
        // from is_directory; a plain file at that path gives 0.
        ok = std::filesystem::is_directory(path, ec);
      }
    }
    SetScriptInt(result, ok ? 1 : 0);
  }
};

class DelPath : public uiCalcFunc {
 public:
  void ParamCount(int* count) override { *count = 1; }
  int ParamType(int index) override { return index == -1 ? kScriptInt : kScriptString; }
  void Call(ScriptValue* result, const ScriptValue* args, int count) override {
    const bool ok = count >= 1 && RemovePath(GbkPathToNative(ScriptValueString(args[0])));
    SetScriptInt(result, ok ? 1 : 0);
  }
};

class Exec : public uiCalcFunc {
 public:
  void ParamCount(int* count) override { *count = 3; }
  int ParamType(int index) override { return index == -1 ? kScriptInt : kScriptString; }
  void Call(ScriptValue* result, const ScriptValue* args, int count) override {
    bool ok = false;
    if (count >= 1) {
      const std::string program = GbkPathToNative(ScriptValueString(args[0]));
      std::vector<std::string> argv;
      if (count >= 2)
        for (const CString& word : SplitCommandLine(CString(GbkToWide(ScriptValueString(args[1])))))
          argv.push_back(word.ToUtf8());
      ok = !program.empty() && StartProgram(program, argv) > 0;
    }
    SetScriptInt(result, ok ? 1 : 0);
  }
};

struct Registry {
  std::mutex lock;
  std::map<std::string, std::unique_ptr<uiCalcFunc>> functions;
  Registry() {
    functions["create_dir"] = std::make_unique<CreateDir>();
    functions["del_path"] = std::make_unique<DelPath>();
    functions["exec"] = std::make_unique<Exec>();
  }
};

// Built on first use, so host functions may register from any static initialiser.
Registry& TheRegistry() {
  // Never deleted, so the functions can still be looked up while other statics are destroyed at
  // exit.
  static auto* registry = new Registry;
  return *registry;
}

}  // namespace vandrel_builtin

void RegisterScriptFunction(const std::string& name, uiCalcFunc* function) {
  auto& r = vandrel_builtin::TheRegistry();
  std::lock_guard guard(r.lock);
  // reset deletes the earlier function, so a pointer from FindScriptFunction is good only until
  // its name is registered again.
  r.functions[name].reset(function);
}

uiCalcFunc* FindScriptFunction(const std::string& name) {
  auto& r = vandrel_builtin::TheRegistry();
  std::lock_guard guard(r.lock);
  const auto it = r.functions.find(name);
  return it == r.functions.end() ? nullptr : it->second.get();
}

bool CallScriptFunction(ScriptValue* result, const std::string& name, const std::vector<std::string>& args) {
  DestroyScriptValue(result);
  uiCalcFunc* function = FindScriptFunction(name);
  if (!function) return false;
  std::vector<ScriptValue> values(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) SetScriptString(&values[i], args[i]);
  ScriptValue local;
  // With a null result the value goes into local, so a function can write its result without a
  // check.
  function->Call(result ? result : &local, values.data(), int(values.size()));
  return true;
}

bool VandrelRemoveTree(const std::string& utf8Path) { return vandrel_builtin::RemovePath(utf8Path); }

// --- pause

namespace vandrel_pause {
std::mutex g_lock;
VandrelSleepService& Service() {
  static auto* s = new VandrelSleepService;
  return *s;
}
}  // namespace vandrel_pause

void VandrelPause(DWORD ms) {
  VandrelSleepService service;
  {
    std::lock_guard guard(vandrel_pause::g_lock);
    // The service is copied under the lock and called outside it, so a long sleep does not hold up
    // other threads and the service may itself call SetVandrelSleepService.
    service = vandrel_pause::Service();
  }
  if (service) return service(ms);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetVandrelSleepService(VandrelSleepService service) {
  std::lock_guard guard(vandrel_pause::g_lock);
  vandrel_pause::Service() = std::move(service);
}
