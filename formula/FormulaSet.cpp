#include "formula/FormulaSet.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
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

// What one read of a set file gave.
struct SetRead {
  std::int32_t declared = 0;  // the count the file gives
  std::int64_t objects = 0;   // the records the bytes held (null tags included)
  int loaded = 0;
  bool stopped = false;  // a record could not be read (the file ends inside it, or is not a record)
  // Not as written whole: a record cut or unreadable, a count that is not positive or does not
  // match the records the bytes hold (a zeroed or overwritten header), or no formula at all (a
  // save never writes an empty set).
  bool Damaged() const { return stopped || declared <= 0 || objects != declared || loaded == 0; }
  // How many of the file's records could not be read, when the count can be trusted for it (a
  // count past any real set is damage, not formulas); -1 when it cannot.
  std::int64_t Missing() const {
    if (declared <= 0 || declared >= 100000 || (stopped && objects >= declared)) return stopped ? -1 : 0;
    return std::max<std::int64_t>(0, std::int64_t(declared) - objects);
  }
};

// Reads every record of the set file `bytes`, handing each to `take` (which owns it from then on).
// The records are read until the bytes end, whatever the count says: a count that is wrong loses
// none of the records behind it. In a file without the layout marker, a record counts as read whole
// only where the next record's tag or the end of the bytes follows it: one followed by bytes that
// are no record tag was read in a layout it was not written in (a zeroed header loses the marker)
// and is left out. In a marked file the layout is known, and a record read before a damaged tag is
// whole.
SetRead ReadSetFile(const CString& path, const std::string& bytes, const std::function<void(CFormularContent*)>& take) {
  SetRead read;
  CArchive ar(bytes.data(), bytes.size());
  std::unique_ptr<CFormularContent> pending;  // read, not yet known to end where a record ends
  bool marked = false;
  auto takePending = [&] {
    if (!pending) return;
    take(pending.release());
    ++read.loaded;
  };
  try {
    std::int32_t version = 0, count = 0;
    ar >> version >> count;
    if (count == kLayoutMarker) {
      SetFormulaLayoutCurrent(true);
      marked = true;
      ar >> count;
    }
    read.declared = count;
    while (ar.Remaining() > 0) {
      std::unique_ptr<CObject> object = ar.ReadObject(&CFormularContent::classCFormularContent);
      ++read.objects;
      auto* record = dynamic_cast<CFormularContent*>(object.get());
      if (!record) continue;
      object.release();
      takePending();
      pending.reset(record);
    }
    takePending();
  } catch (const CArchiveException& e) {
    read.stopped = true;
    // A tag that names no object of the set: what was read last did not end at a record's end.
    const bool noTag = e.m_cause == CArchiveException::badIndex || e.m_cause == CArchiveException::badClass ||
                       e.m_cause == CArchiveException::badSchema;
    if (noTag && pending && !marked)
      WriteLog(1, u"Formula set %s: the last record read is not followed by a record and is left out.", path);
    else
      takePending();
    pending.reset();
    WriteLog(1, u"Formula set %s: load stopped after %d formulas (%S).", path, read.loaded, e.what());
  }
  if (!read.stopped && read.Damaged())
    WriteLog(1, u"Formula set %s: the file says %d formulas, it holds %lld records.", path, int(read.declared),
             static_cast<long long>(read.objects));
  SetFormulaLayoutCurrent(false);
  return read;
}

void Register(CFormulaRegistry& registry, CFormularContent* record) {
  registry.AddFormula(record);
  auto* copy = new CFormularContent;
  copy->CopyFrom(record);
  registry.AddFormulaCopy(copy);
  AddFormulaGroupName(record->category, 0);
}

// Copies the damaged user's file beside itself before anything replaces it: "<file>.damaged", or
// with a number when an earlier copy is kept there. The copy's path, empty when none was made.
CString KeepDamagedFile(const CString& userPath) {
  for (int n = 1; n < 100; ++n) {
    const CString keep = n == 1 ? userPath + u".damaged" : FormatString(u"%s.damaged%d", userPath, n);
    if (FileExists(keep)) continue;
    if (!CopyFileW(userPath, keep, TRUE)) break;
    WriteLog(1, u"Formula set %s: the file did not load whole; the original is kept as %s.", userPath, keep);
    return keep;
  }
  WriteLog(1, u"Formula set %s: cannot keep the damaged file, the formulas are not saved.", userPath);
  return CString();
}

CString g_notice;  // what the user is told once about the last load

void Save(CFormulaRegistry& registry, const CString& userPath);

// A user's file that stopped part way: the original is kept aside, the built-in formulas it no
// longer holds come from the shipped set, the user is told, and the set is written again whole.
void RepairDamagedSet(CFormulaRegistry& registry, const CString& userPath, const CString& defaultPath,
                      const SetRead& user) {
  const CString kept = KeepDamagedFile(userPath);
  int restored = 0;
  std::string shipped;
  if (!defaultPath.IsEmpty() && ReadWholeFile(defaultPath, shipped)) {
    ReadSetFile(defaultPath, shipped, [&](CFormularContent* record) {
      std::unique_ptr<CFormularContent> owned(record);
      if (registry.FindFormula(record->name)) return;
      Register(registry, owned.release());
      ++restored;
    });
  }
  // What the file promised beyond what was read and restored: the user's own formulas. When its
  // count cannot say (a damaged header with unreadable records behind it), the user hears that
  // some of them may be lost, without a number.
  const std::int64_t missing = user.Missing();
  const int lost = missing > restored ? int(missing - restored) : 0;
  WriteLog(1, u"Formula set %s: %d formulas read, %d built-in formulas taken from the shipped set, %d of the user's lost.",
           userPath, user.loaded, restored, lost);
  // The path as the user finds it in a file manager.
  const CString shownPath = CString::FromUtf8(ResolvePath(kept.IsEmpty() ? userPath : kept));
  g_notice = FormatString(LoadFormulaText(FormulaText::kSetDamaged).GetString(), user.loaded, shownPath);
  if (restored > 0) g_notice += u"\n" + FormatString(LoadFormulaText(FormulaText::kSetBuiltinsRestored).GetString(), restored);
  if (lost > 0) g_notice += u"\n" + FormatString(LoadFormulaText(FormulaText::kSetOwnLost).GetString(), lost);
  if (missing < 0) g_notice += u"\n" + LoadFormulaText(FormulaText::kSetOwnUnreadable);
  if (kept.IsEmpty()) return;  // the damaged file stays the only copy of what it holds
  g_damagedPath.Empty();
  Save(registry, userPath);
}

void Load(CFormulaRegistry& registry, const CString& userPath, const CString& defaultPath) {
  SetFormulaLayoutCurrent(false);
  const bool fromUser = !userPath.IsEmpty() && FileExists(userPath);
  const CString& path = fromUser ? userPath : defaultPath;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return;  // no set file: the registry stays as it is

  std::vector<CString>& categories = GetFormulaGroupList(0);
  categories.clear();
  categories.push_back(LoadFormulaText(FormulaText::kDefaultCategory));
  const SetRead read = ReadSetFile(path, bytes, [&](CFormularContent* record) { Register(registry, record); });
  g_saveVersion = fromUser ? 2 : 0;
  if (fromUser) g_damagedPath = read.Damaged() ? userPath : CString();
  if (fromUser && read.Damaged()) RepairDamagedSet(registry, userPath, defaultPath, read);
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
  if (!g_damagedPath.IsEmpty() && g_damagedPath == userPath && FileExists(userPath) && KeepDamagedFile(userPath).IsEmpty())
    return;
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

void StoreFormulaSetChange() {
  if (!g_registry) return;
  Save(*g_registry, GetUserFormulaSetPath());
}

CString TakeFormulaSetNotice() {
  CString notice = g_notice;
  g_notice.Empty();
  return notice;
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

void SetFormulaCategory(CFormulaRegistry& registry, CFormularContent& record, const CString& shown) {
  const std::size_t language = std::size_t(GetFormulaLanguage());
  record.category = shown;
  if (language >= record.categoryByLang.size() || record.categoryByLang[language] == shown) return;
  if (shown.IsEmpty() || shown == LoadFormulaText(FormulaText::kDefaultCategory)) {
    record.categoryByLang.fill(CString());
    return;
  }
  CScopedLock guard(registry.Lock());
  for (int i = 0; i < registry.GetFormulaCount(); ++i) {
    const CFormularContent* other = registry.GetFormulaAt(i);
    if (other != &record && other->categoryByLang[language] == shown) {
      record.categoryByLang = other->categoryByLang;
      return;
    }
  }
  record.categoryByLang.fill(shown);
}

void RebuildFormulaGroups(CFormulaRegistry& registry) {
  const std::size_t language = std::size_t(GetFormulaLanguage());
  std::vector<CString>& categories = GetFormulaGroupList(0);
  categories.clear();
  categories.push_back(LoadFormulaText(FormulaText::kDefaultCategory));
  CScopedLock guard(registry.Lock());
  for (int i = 0; i < registry.GetFormulaCount(); ++i) {
    CFormularContent& r = *registry.GetFormulaAt(i);
    // A category named in one language only was the user's own name: the same in the others.
    for (const CString& named : r.categoryByLang) {
      if (named.IsEmpty()) continue;
      for (CString& slot : r.categoryByLang)
        if (slot.IsEmpty()) slot = named;
      break;
    }
    r.description = r.descriptionByLang[language];
    r.paramGuide = r.paramGuideByLang[language];
    r.explanation = r.explanationByLang[language];
    r.category = r.categoryByLang[language];
    AddFormulaGroupName(r.category, 0);
  }
}
