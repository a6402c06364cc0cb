#include "formula/FormulaSet.h"

#include <cstdio>
#include <map>
#include <string>

#include "core/Log.h"
#include "core/ScopedLock.h"
#include "formula/FormulaServices.h"
#include "formula/FormulaTexts.h"
#include "formula/FormularContent.h"
#include "marketdata/FormulaRegistry.h"
#include "platform/win/Archive.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "shell/AppPath.h"

namespace {

CFormulaRegistry* g_registry = nullptr;
int g_saveVersion = 0;
// The user's file whose last load stopped part way: its unread tail must survive the next save.
CString g_damagedPath;
std::map<int, std::vector<CString>> g_groupLists;

constexpr std::int32_t kLayoutMarker = -1;

void Load(CFormulaRegistry& registry, const CString& userPath, const CString& defaultPath) {
  SetFormulaLayoutCurrent(false);
  const bool fromUser = !userPath.IsEmpty() && FileExists(userPath);
  const CString& path = fromUser ? userPath : defaultPath;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return;  // no set file: the registry stays as it is

  CArchive ar(bytes.data(), bytes.size());
  int loaded = 0;
  bool stopped = false;
  try {
    std::int32_t version = 0, count = 0;
    ar >> version >> count;
    if (count == kLayoutMarker) {
      SetFormulaLayoutCurrent(true);
      ar >> count;
    }
    std::vector<CString>& categories = GetFormulaGroupList(0);
    categories.clear();
    categories.push_back(LoadFormulaText(FormulaText::kDefaultCategory));
    for (std::int32_t i = 0; i < count; ++i) {
      std::unique_ptr<CObject> object = ar.ReadObject(&CFormularContent::classCFormularContent);
      auto* record = dynamic_cast<CFormularContent*>(object.get());
      if (!record) continue;
      object.release();
      registry.AddFormula(record);
      auto* copy = new CFormularContent;
      copy->CopyFrom(record);
      registry.AddFormulaCopy(copy);
      AddFormulaGroupName(record->category, 0);
      ++loaded;
    }
  } catch (const CArchiveException& e) {
    stopped = true;
    WriteLog(1, u"Formula set %s: load stopped after %d formulas (%S).", path, loaded, e.what());
  }
  SetFormulaLayoutCurrent(false);
  g_saveVersion = fromUser ? 2 : 0;
  if (fromUser) g_damagedPath = stopped ? userPath : CString();
  RebuildFormulaGroups(registry);
}

void Save(CFormulaRegistry& registry, const CString& userPath) {
  if (registry.GetFormulaCount() == 0) return;
  if (userPath.IsEmpty()) {
    WriteLog(1, u"Formula set: no user folder for the account, the formulas are not saved.");
    return;
  }
  SetFormulaLayoutCurrent(true);
  CArchive ar;
  {
    CScopedLock guard(registry.Lock());
    std::int32_t count = 0;
    for (int i = 0; i < registry.GetFormulaCount(); ++i)
      if (registry.GetFormulaAt(i)->saveMarker != CFormularContent::kNeverSaved) ++count;
    ar << std::int32_t(g_saveVersion) << kLayoutMarker << count;
    for (int i = 0; i < registry.GetFormulaCount(); ++i) {
      const CFormularContent* record = registry.GetFormulaAt(i);
      if (record->saveMarker != CFormularContent::kNeverSaved) ar.WriteObject(record);
    }
  }
  SetFormulaLayoutCurrent(false);

  const CString backupPath = userPath + u"备份";
  const CString folder = userPath.Left(std::max(userPath.ReverseFind(u'\\'), userPath.ReverseFind(u'/')));
  if (!folder.IsEmpty()) MakeFolders(folder);
  // The backup is written and flushed to disk whole before it replaces the user's file.
  const auto& data = ar.Data();
  if (!AtomicWriteFile(backupPath, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()))) {
    OutputDebugStringW(u"FormularContent: open backfile fail.\n");
    return;
  }
  if (!g_damagedPath.IsEmpty() && g_damagedPath == userPath && FileExists(userPath)) {
    const CString keep = userPath + u".damaged";
    if (!CopyFileW(userPath, keep, FALSE)) {
      WriteLog(1, u"Formula set %s: cannot keep the damaged file, the formulas are not saved.", userPath);
      return;
    }
    WriteLog(1, u"Formula set %s: the file did not load whole; the original is kept as %s.", userPath, keep);
  }
  SetFileAttributesW(userPath, FILE_ATTRIBUTE_NORMAL);
  if (std::rename(ResolvePath(backupPath).c_str(), ResolvePath(userPath).c_str()) != 0) {
    WriteLog(1, u"Formula set %s: cannot replace the file, the new set stays in %s.", userPath, backupPath);
    return;
  }
  if (g_damagedPath == userPath) g_damagedPath.Empty();
}

}  // namespace

void SetFormulaSetRegistry(CFormulaRegistry* registry) { g_registry = registry; }
CFormulaRegistry* GetFormulaSetRegistry() { return g_registry; }

CString GetUserFormulaSetPath() {
  const CString account = GetFormulaAccount();
  if (!IsValidAccountName(account)) return CString();
  return GetAppPath() + u"UserData\\" + account + u"\\formular.dat";
}

CString GetDefaultFormulaSetPath() { return GetAppPath() + u"DATA\\Formular"; }

void SerializeFormularSet(bool load) {
  if (!g_registry) return;
  SerializeFormularSet(load, *g_registry, GetUserFormulaSetPath(), GetDefaultFormulaSetPath());
}

void SerializeFormularSet(bool load, CFormulaRegistry& registry, const CString& userPath, const CString& defaultPath) {
  if (load)
    Load(registry, userPath, defaultPath);
  else
    Save(registry, userPath);
}

int GetFormulaSaveVersion() { return g_saveVersion; }

std::vector<CString>& GetFormulaGroupList(int list) { return g_groupLists[list]; }

void AddFormulaGroupName(const CString& name, int list) {
  if (name.IsEmpty()) return;
  std::vector<CString>& names = GetFormulaGroupList(list);
  for (const CString& n : names)
    if (n == name) return;
  auto at = names.begin();
  while (at != names.end() && !(*at > name)) ++at;
  names.insert(at, name);
}

void RemoveFormulaGroupName(const CString& name, int list) {
  if (name.IsEmpty()) return;
  std::vector<CString>& names = GetFormulaGroupList(list);
  for (auto it = names.begin(); it != names.end(); ++it) {
    if (*it == name) {
      names.erase(it);
      return;
    }
  }
}

void RebuildFormulaGroups() {
  if (g_registry) RebuildFormulaGroups(*g_registry);
}

void RebuildFormulaGroups(CFormulaRegistry& registry) {
  const std::size_t language = std::size_t(GetFormulaLanguage());
  std::vector<CString>& categories = GetFormulaGroupList(0);
  categories.clear();
  categories.push_back(LoadFormulaText(FormulaText::kDefaultCategory));
  CScopedLock guard(registry.Lock());
  for (int i = 0; i < registry.GetFormulaCount(); ++i) {
    CFormularContent& r = *registry.GetFormulaAt(i);
    r.description = r.descriptionByLang[language];
    r.paramGuide = r.paramGuideByLang[language];
    r.explanation = r.explanationByLang[language];
    r.category = r.categoryByLang[language];
    AddFormulaGroupName(r.category, 0);
  }
}
