// Vandrel: the base services the updater was written against, as a small library of our own.
// Threads that run and then report on their own thread, the values and named functions of a
// script engine (no script language: functions are called by name from C++), the three folder
// and process functions of the built-in script library, and a pause.
//
// Strings crossing this interface are 8-bit text in the ANSI code page (GBK), as the updater
// hands them over; the built-in functions convert paths to the file system's UTF-8.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

// --- threads

// A unit of work on a thread of its own. StartUcThread runs `run` on a new thread, then `report`
// on that same thread, then deletes the object. The threads are counted workers
// (vthread::WaitForWorkers waits for them).
class ucThread {
 public:
  ucThread() = default;
  virtual ~ucThread() = default;
  ucThread(const ucThread&) = delete;
  ucThread& operator=(const ucThread&) = delete;

  virtual bool run() { return false; }
  virtual void report() {}
  virtual bool flag() { return true; }

 protected:
  BYTE m_byState = 0;
  int m_nState = 0;
};

// Takes ownership of `thread`; false (and the object deleted) when no thread could be started.
bool StartUcThread(ucThread* thread);

// --- script values

// The kind word: the low byte is the type, bit 0x400 marks a reference to another value. The word
// 0xFFFF is a kind of its own, never a reference.
enum : WORD {
  kScriptNone = 0,
  kScriptInt = 2,
  kScriptString = 3,
  kScriptReference = 0x400,
  kScriptInvalid = 0xFFFF,
};

struct ScriptValue {
  WORD kind = kScriptNone;
  int number = 0;
  std::string text;                     // kScriptString: GBK bytes
  const ScriptValue* target = nullptr;  // with kScriptReference: the value referred to
};

// The type in the low byte (0xFF for kScriptInvalid).
int ScriptValueType(const ScriptValue& value);
bool IsScriptReference(const ScriptValue& value);
// The value itself, or what a reference (and a reference to a reference) refers to; a reference
// without a target, or a chain longer than 16, reads as a value of kind none.
const ScriptValue& ResolveScriptValue(const ScriptValue& value);
// The value made empty (kind none).
void DestroyScriptValue(ScriptValue* value);
void SetScriptString(ScriptValue* value, const std::string& text);
void SetScriptInt(ScriptValue* value, int number);
// An int value, or a string's decimal number; 0 for anything else.
int ScriptValueInt(const ScriptValue& value);
// A string value's bytes; "" for anything else.
std::string ScriptValueString(const ScriptValue& value);

// --- named functions

// A function the engine calls by name. Parameter names and types are asked for by index, -1
// meaning the result.
class uiCalcFunc {
 public:
  virtual ~uiCalcFunc() = default;
  virtual const char* ParamName(int index) { return nullptr; }
  virtual void ParamCount(int* count) { *count = 0; }
  virtual int ParamType(int index) { return kScriptNone; }
  // `args` holds `count` values (references among them); the result goes into `result`.
  virtual void Call(ScriptValue* result, const ScriptValue* args, int count) = 0;
};

// Registers `function` under `name` (the registry keeps it for the life of the process; a later
// registration of the same name replaces the earlier one, which is then deleted).
void RegisterScriptFunction(const std::string& name, uiCalcFunc* function);
// Calls the function of that name with string arguments, synchronously. False, and `result`
// left empty, when no function has the name.
bool CallScriptFunction(ScriptValue* result, const std::string& name, const std::vector<std::string>& args);
// The function registered under `name`; null when there is none.
uiCalcFunc* FindScriptFunction(const std::string& name);

// The built-in script library's functions, registered before main():
// - "create_dir"(folder): makes the folder and its missing parents; int result 1 when the folder
//   exists afterwards, else 0.
// - "del_path"(path): removes a folder tree or a file without following symbolic links (a link is
//   removed as a link, its target is never touched); int result 1 when nothing is left, else 0.
// - "exec"(program, parameters, ""): splits the parameter text as the C runtime splits a command
//   line and starts the program with those arguments through StartProgram, never through a
//   shell; int result 1 when it started, else 0.

// What "del_path" does, for callers that hold a UTF-8 path: removes a file, a link (as a link) or
// a folder tree without following any link inside it. True when nothing is left at `path`.
bool VandrelRemoveTree(const std::string& utf8Path);

// --- pause

// Sleeps `ms` milliseconds through the sleep service.
void VandrelPause(DWORD ms);
using VandrelSleepService = std::function<void(DWORD ms)>;
// Tests replace the sleep (an empty function restores the real one).
void SetVandrelSleepService(VandrelSleepService service);
