// The updater's base services: threads that report on their own thread, script values, named
// functions, the built-in folder and process functions, and the pause.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/vandrel/Vandrel.h"
#include "platform/win/CodePage.h"
#include "platform/win/Process.h"
#include "platform/win/WinThread.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

// Written by the worker and read by the test, so each access to the fields takes `lock`. The log
// must outlive the thread object, whose destructor still writes to it.
struct ThreadLog {
  std::mutex lock;
  std::vector<std::string> events;
  std::thread::id runThread, reportThread;
};

// Borrows the log and leaves a trace of each stage. Every method takes the lock for itself, so the
// order of `events` is the order in which the stages ran.
class LoggingThread : public ucThread {
 public:
  explicit LoggingThread(ThreadLog* log) : log_(log) {}
  ~LoggingThread() override {
    std::lock_guard g(log_->lock);
    log_->events.push_back("deleted");
  }
  bool run() override {
    std::lock_guard g(log_->lock);
    log_->events.push_back("run");
    log_->runThread = std::this_thread::get_id();
    return true;
  }
  void report() override {
    std::lock_guard g(log_->lock);
    log_->events.push_back("report");
    log_->reportThread = std::this_thread::get_id();
  }

 private:
  ThreadLog* log_;
};

TEST(VandrelThread, RunsThenReportsOnItsOwnThreadThenFreesItself) {
  ThreadLog log;
  ASSERT_TRUE(StartUcThread(new LoggingThread(&log)));
  // The wait comes before the log is read: "deleted" is written last, from the destructor, and the
  // thread was handed over with no pointer kept to join it by.
  ASSERT_TRUE(vthread::WaitForWorkers(10000));
  std::lock_guard g(log.lock);
  EXPECT_EQ(log.events, (std::vector<std::string>{"run", "report", "deleted"}));
  // Equal ids show that the report was not posted back to the starting thread; the next check
  // rules out that both simply ran there.
  EXPECT_EQ(log.runThread, log.reportThread);
  EXPECT_NE(log.runThread, std::this_thread::get_id());
}

TEST(VandrelScriptValue, KindsAndReferences) {
  ScriptValue number, text, none, invalid;
  SetScriptInt(&number, 42);
  SetScriptString(&text, "17");
  invalid.kind = kScriptInvalid;
  ScriptValue ref;
  ref.kind = kScriptReference | kScriptString;
  ref.target = &text;
  // The outer value says int while the chain ends in the string "17". The type comes from the
  // outer kind (2), the content from the end of the chain: 17 as a number, "17" as text.
  ScriptValue refToRef;
  refToRef.kind = kScriptReference | kScriptInt;
  refToRef.target = &ref;
  ScriptValue dangling;
  dangling.kind = kScriptReference | kScriptInt;

  struct Case {
    const char* name;
    const ScriptValue* value;
    int type;
    bool reference;
    // Conversion goes one way: the string "17" reads as the number 17, but the number 42 reads as
    // empty text.
    int asInt;
    std::string asString;
  } cases[] = {
      {"int", &number, 2, false, 42, ""},
      {"string", &text, 3, false, 17, "17"},
      {"none", &none, 0, false, 0, ""},
      {"0xFFFF is no reference", &invalid, 0xFF, false, 0, ""},
      {"reference", &ref, 3, true, 17, "17"},
      {"reference to a reference", &refToRef, 2, true, 17, "17"},
      {"reference without a target", &dangling, 2, true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScriptValueType(*c.value), c.type);
    EXPECT_EQ(IsScriptReference(*c.value), c.reference);
    EXPECT_EQ(ScriptValueInt(*c.value), c.asInt);
    EXPECT_EQ(ScriptValueString(*c.value), c.asString);
  }
  // Comes after the loop because `ref` and, through it, `refToRef` still point at this value.
  DestroyScriptValue(&text);
  EXPECT_EQ(text.kind, kScriptNone);
  EXPECT_TRUE(text.text.empty());
}

class JoinFunc : public uiCalcFunc {
 public:
  void Call(ScriptValue* result, const ScriptValue* args, int count) override {
    std::string joined;
    // The bar goes before every argument but the first, so {"a", "b c", ""} gives "a|b c|": the
    // bar at the end shows that the empty argument arrived too.
    for (int i = 0; i < count; ++i) joined += (i ? "|" : "") + ScriptValueString(args[i]);
    SetScriptString(result, joined);
  }
};

TEST(VandrelScriptFunction, RegisteredFunctionsAreCalledByName) {
  RegisterScriptFunction("test_join", new JoinFunc);
  ScriptValue result;
  ASSERT_TRUE(CallScriptFunction(&result, "test_join", {"a", "b c", ""}));
  EXPECT_EQ(ScriptValueType(result), kScriptString);
  EXPECT_EQ(result.text, "a|b c|");
  // A second registration replaces the first.
  RegisterScriptFunction("test_join", new JoinFunc);
  ASSERT_TRUE(CallScriptFunction(&result, "test_join", {"x"}));
  EXPECT_EQ(result.text, "x");

  // Filled beforehand so that the check below proves the failed call cleared the result, not that
  // it was empty from the start.
  SetScriptInt(&result, 5);
  EXPECT_FALSE(CallScriptFunction(&result, "no_such_function", {}));
  EXPECT_EQ(result.kind, kScriptNone);
  for (const char* builtin : {"create_dir", "del_path", "exec"}) EXPECT_NE(FindScriptFunction(builtin), nullptr) << builtin;
}

// Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a function
// that returns int.
int CallInt(const std::string& name, const std::vector<std::string>& args) {
  ScriptValue result;
  EXPECT_TRUE(CallScriptFunction(&result, name, args));
  EXPECT_EQ(ScriptValueType(result), kScriptInt);
  return result.number;
}

std::string Gbk(const std::string& utf8) { return WideToGbk(CString::FromUtf8(utf8).Str()); }

TEST(VandrelBuiltin, CreateDirMakesTheFolderWithItsParents) {
  TempHome home;
  const std::string folder = home.Path("升级/a/b");  // GBK on the way in, UTF-8 on disk
  EXPECT_EQ(CallInt("create_dir", {Gbk(folder)}), 1);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(CallInt("create_dir", {Gbk(folder)}), 1);  // already there
  // A plain file now stands where a parent folder would be needed, so the folder below it cannot
  // be made.
  home.Write("file", "x");
  EXPECT_EQ(CallInt("create_dir", {Gbk(home.Path("file/sub"))}), 0);
  EXPECT_EQ(CallInt("create_dir", {""}), 0);
}

TEST(VandrelBuiltin, DelPathRemovesTheTreeButNeverFollowsLinks) {
  TempHome home;
  home.Write("outside/keep.txt", "precious");
  home.Write("tree/a.txt", "a");
  home.Write("tree/sub/b.txt", "b");
  home.Write("tree/sub/deeper/c.txt", "c");
  // A recursive delete that went through this link would take keep.txt with it.
  fs::create_directory_symlink(home.Path("outside"), home.Path("tree/sub/link-to-outside"));
  fs::create_symlink(home.Path("outside/keep.txt"), home.Path("tree/file-link"));
  ::chmod(home.Path("tree/a.txt").c_str(), 0444);
  ::chmod(home.Path("tree/sub/deeper").c_str(), 0555);

  // Removing c.txt needs write permission on its folder, which is 0555, so an ordinary user's
  // delete must lift that first. The path also ends in a slash.
  EXPECT_EQ(CallInt("del_path", {Gbk(home.Path("tree/"))}), 1);
  // symlink_status looks at the path itself, so even a link whose target is gone would count as
  // left over.
  EXPECT_FALSE(fs::exists(fs::symlink_status(home.Path("tree"))));
  EXPECT_EQ(home.Read("outside/keep.txt"), "precious");

  // A path that is itself a link goes as a link; its target stays.
  fs::create_directory_symlink(home.Path("outside"), home.Path("top-link"));
  EXPECT_EQ(CallInt("del_path", {Gbk(home.Path("top-link"))}), 1);
  EXPECT_FALSE(fs::exists(fs::symlink_status(home.Path("top-link"))));
  EXPECT_EQ(home.Read("outside/keep.txt"), "precious");

  EXPECT_EQ(CallInt("del_path", {Gbk(home.Path("missing"))}), 1);  // nothing to remove
  // Refused with 0, unlike a missing path, which counts as done.
  EXPECT_EQ(CallInt("del_path", {"/"}), 0);
  EXPECT_EQ(CallInt("del_path", {""}), 0);
}

TEST(VandrelBuiltin, ExecSplitsItsParametersAndStartsWithoutAShell) {
  std::vector<std::pair<std::string, std::vector<std::string>>> starts;
  int answer = 4321;
  // Captures by reference, so changing `answer` later alters the reply without installing the
  // service again.
  SetProcessStartService([&](const std::string& program, const std::vector<std::string>& args) {
    starts.emplace_back(program, args);
    return answer;
  });
  // Quotes keep "b c" together and only blanks split: "d;rm" stays one argument and "$(y)" arrives
  // as plain text. The reply 4321 becomes 1, and -1 below becomes 0.
  EXPECT_EQ(CallInt("exec", {Gbk("/opt/升级/update"), Gbk("a \"b c\" d;rm -rf x $(y)"), ""}), 1);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].first, "/opt/升级/update");
  EXPECT_EQ(starts[0].second, (std::vector<std::string>{"a", "b c", "d;rm", "-rf", "x", "$(y)"}));
  answer = -1;
  EXPECT_EQ(CallInt("exec", {"/bin/none", "", ""}), 0);
  SetProcessStartService(nullptr);
  TempHome home;
  EXPECT_EQ(CallInt("exec", {home.Path("no-such-program"), "", ""}), 0);
}

TEST(VandrelPause, GoesThroughTheSleepService) {
  std::vector<DWORD> pauses;
  // Records the pause instead of sleeping; a pause of 0 is passed on as well. It is taken out
  // again before `pauses` goes out of scope.
  SetVandrelSleepService([&](DWORD ms) { pauses.push_back(ms); });
  VandrelPause(1000);
  VandrelPause(0);
  SetVandrelSleepService(nullptr);
  EXPECT_EQ(pauses, (std::vector<DWORD>{1000, 0}));
}

}  // namespace
