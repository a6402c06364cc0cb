// The five functions the updater lends to the script engine. They hand over package addresses,
// answer the folders and the company, and copy a folder tree. Registered before main() runs.
#include "platform/vandrel/Vandrel.h"
#include "platform/win/CodePage.h"
#include "updater/InstallStep.h"
#include "updater/UpdateApp.h"

namespace script_host {

// Script strings carry GBK bytes while the updater works on wide text, so the folder and company
// answers pass through here on their way out.
std::string Gbk(const CString& text) { return WideToGbk(text.Str()); }
CString FromGbk(const std::string& bytes) { return CString(GbkToWide(bytes)); }

// A function of `count` parameters whose names are all empty and whose types are `types`
// (result first).
class HostFunction : public uiCalcFunc {
 public:
  // `types` must hold `count` + 1 entries, since ParamType indexes it without checking its size.
  HostFunction(int count, std::vector<int> types) : count_(count), types_(std::move(types)) {}
  const char* ParamName(int index) override { return InRange(index) ? "" : nullptr; }
  void ParamCount(int* count) override { *count = count_; }
  // Index -1 asks for the result, hence the shift by one. For copy_folder, -1 gives the int
  // result, 0 and 1 the two strings, and 2 is out of range and gives kScriptNone.
  int ParamType(int index) override { return InRange(index) ? types_[std::size_t(index + 1)] : kScriptNone; }

 protected:
  bool InRange(int index) const { return index >= -1 && index < count_; }

 private:
  int count_;
  std::vector<int> types_;
};

}  // namespace script_host

// Collects what the script announces, sorted by the first argument: 1 appends a package address, 2
// replaces the update text, so the last call wins, and 3 appends a company package address, but
// only while a company name is set. Other kinds are ignored.
class update_config_script_func_cls : public script_host::HostFunction {
 public:
  update_config_script_func_cls() : HostFunction(2, {kScriptNone, kScriptInt, kScriptString}) {}
  void Call(ScriptValue* result, const ScriptValue* args, int count) override {
    // Done ahead of the early return, because the declared result type is none on that path too.
    DestroyScriptValue(result);
    CUpdateApp* app = GetUpdateApp();
    if (!app || count < 2) return;
    const int kind = ScriptValueInt(args[0]);
    const std::string text = ScriptValueString(args[1]);
    if (kind == 1) app->m_lstPackageUrls.push_back(text);
    else if (kind == 2) app->m_strUpdateText = text;
    else if (kind == 3 && !g_strCompany.IsEmpty()) app->m_lstCompanyPackageUrls.push_back(text);
  }
};

class update_src_folder_script_func_cls : public script_host::HostFunction {
 public:
  update_src_folder_script_func_cls() : HostFunction(0, {kScriptString}) {}
  void Call(ScriptValue* result, const ScriptValue*, int) override {
    SetScriptString(result, script_host::Gbk(g_strSourceFolder));
  }
};

class update_des_folder_script_func_cls : public script_host::HostFunction {
 public:
  update_des_folder_script_func_cls() : HostFunction(0, {kScriptString}) {}
  void Call(ScriptValue* result, const ScriptValue*, int) override {
    // The global is read at call time, not at registration, so a script gets the folder as it
    // stands when it asks.
    SetScriptString(result, script_host::Gbk(g_strDesFolder));
  }
};

class update_cmy_name_script_func_cls : public script_host::HostFunction {
 public:
  update_cmy_name_script_func_cls() : HostFunction(0, {kScriptString}) {}
  void Call(ScriptValue* result, const ScriptValue*, int) override {
    // The same string decides whether update_config keeps an address of kind 3.
    SetScriptString(result, script_host::Gbk(g_strCompany));
  }
};

class copy_folder_script_func_cls : public script_host::HostFunction {
 public:
  copy_folder_script_func_cls() : HostFunction(2, {kScriptInt, kScriptString, kScriptString}) {}
  void Call(ScriptValue* result, const ScriptValue* args, int count) override {
    bool copied = false;
    // With fewer than two arguments nothing is copied and the script gets 0, the same answer as
    // for a failed copy.
    if (count >= 2) {
      const CString source = script_host::FromGbk(ScriptValueString(args[0]));
      const CString target = script_host::FromGbk(ScriptValueString(args[1]));
      copied = CopyFolderTree(target, source, target) != FALSE;
    }
    SetScriptInt(result, copied ? 1 : 0);
  }
};

// Read by the application object, so that the linker keeps this file and its registrations.
extern const bool g_bUpdaterScriptFunctionsRegistered;
// The `extern` declaration above gives this constant external linkage, which a namespace-scope
// const otherwise lacks. Its initializer does the registering, so RegisterScriptFunction has to
// work during static initialization. The function objects are not deleted here.
const bool g_bUpdaterScriptFunctionsRegistered = [] {
  RegisterScriptFunction("update_config", new update_config_script_func_cls);
  RegisterScriptFunction("update_src_folder", new update_src_folder_script_func_cls);
  RegisterScriptFunction("update_des_folder", new update_des_folder_script_func_cls);
  RegisterScriptFunction("update_cmy_name", new update_cmy_name_script_func_cls);
  RegisterScriptFunction("copy_folder", new copy_folder_script_func_cls);
  return true;
}();
