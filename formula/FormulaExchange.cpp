/*
 * Formulas travel as one archive stream: a record count, a zero, then the records. The export
 * counts what may leave, writes those records into memory and only then touches the disk. The
 * import reads the whole file first, then hands each record to the registry as it comes, so a file
 * that breaks off midway still leaves its earlier records registered. Both set the shared formula
 * layout flag before archive work, and the import puts it back to current afterwards. The registry
 * lock is held for one record at a time.
 */
#include "formula/FormulaExchange.h"

#include <memory>
#include <string_view>

#include "controls/ShowMessageBox.h"
#include "core/LangPublic.h"
#include "core/ScopedLock.h"
#include "formula/FormulaSet.h"
#include "formula/dialogs/DlgFormularFugai.h"
#include "formula/dialogs/ExportFormular.h"
#include "formula/dialogs/KlineTreeCtl.h"
#include "marketdata/FormulaRegistry.h"
#include "platform/win/Archive.h"
#include "platform/win/Files.h"

namespace {

CString ExchangeText(UINT id) { return LoadTextRes(id); }

// The one test behind the preview, the count and the write loop, so all three agree on which
// records may leave. It dereferences its argument; callers with pointers check for null first.
bool Exportable(const CFormularContent& r) { return r.foreignText.IsEmpty() && r.lockedText.IsEmpty(); }

}  // namespace

CString GetExportPreviewText(const CFormularContent& record) {
  if (!Exportable(record)) return CString();
  if (record.hasPassword) return ExchangeText(4661);
  return record.body;
}

bool ExportFormulaFile(const std::vector<const CFormularContent*>& first, const std::vector<const CFormularContent*>& second,
                       const std::vector<const CFormularContent*>& third, CString path, bool setPassword,
                       const CString& password) {
  const std::vector<const CFormularContent*>* lists[3] = {&first, &second, &third};
  std::size_t selected = 0;
  for (const auto* list : lists) selected += list->size();
  if (selected == 0) return false;
  SetFormulaLayoutCurrent(true);
  // Done before the existence check, so the question about replacing names the file that is really
  // written.
  if (path.Find(u'.') < 0) path += u".fnc";
  if (FileExists(path) && ShowMessageBox(path + ExchangeText(4703), MB_YESNO) != 1) return false;

  std::int32_t exportable = 0;
  // The count stands ahead of the records in the stream, so it needs its own pass. It must use the
  // same filter as the write loop, because the import reads exactly this many objects.
  for (const auto* list : lists)
    for (const CFormularContent* r : *list) exportable += r && Exportable(*r);
  CArchive ar;
  ar << exportable << std::int32_t(0);
  int written = 0;
  CFormulaRegistry* registry = GetFormulaSetRegistry();
  for (const auto* list : lists)
    for (const CFormularContent* r : *list) {
      if (!r || !Exportable(*r)) continue;
      // The password goes into the written copy only: the record is put back as it was before
      // anyone else can see it.
      auto* record = const_cast<CFormularContent*>(r);
      // Held through a pointer because there may be no registry. It lives to the end of the loop
      // body, so the temporary password and its removal both fall under one lock.
      std::unique_ptr<CScopedLock> lock;
      if (registry) lock = std::make_unique<CScopedLock>(registry->Lock());
      const std::int32_t hadPassword = record->hasPassword;
      const CString oldPassword = record->password;
      // A record that already has a password keeps its own, even when the caller asks for another.
      if (setPassword && record->hasPassword == 0) {
        record->hasPassword = 1;
        record->password = password;
      }
      ar.WriteObject(record);
      record->hasPassword = hadPassword;
      record->password = oldPassword;
      ++written;
    }
  const auto& data = ar.Data();
  // A temporary file renamed into place: a failed export leaves an earlier file whole.
  if (!AtomicWriteFile(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()))) return false;
  // With 5 records selected and 2 of them locked, written is 3: text 4704 comes up first, then the
  // total of 3.
  if (std::size_t(written) < selected) ShowMessageBox(ExchangeText(4704));
  ShowMessageBox(ExchangeText(4705) + FormatString(u"%d", written) + ExchangeText(4706));
  return written > 0;
}

bool ImportFormulaFile(const CString& path, bool interactive) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    if (interactive) ShowMessageBox(path + ExchangeText(5117));
    return false;
  }
  if (bytes.empty()) return false;
  CFormulaRegistry* registry = GetFormulaSetRegistry();
  if (!registry) return false;
  CArchive ar(bytes.data(), bytes.size());
  int registered = 0;
  bool overwriteAll = false;
  try {
    std::int32_t count = 0, zero = 0;
    ar >> count >> zero;
    // Must precede the first ReadObject. A count of zero or less clears the flag and skips the
    // loop.
    SetFormulaLayoutCurrent(count > 0);
    for (std::int32_t i = 0; i < count; ++i) {
      std::unique_ptr<CObject> object = ar.ReadObject(&CFormularContent::classCFormularContent);
      auto* record = dynamic_cast<CFormularContent*>(object.get());
      // An object of another class, or none, is passed over but still uses up one of the count's
      // turns; the unique_ptr frees it.
      if (!record) continue;
      record->isCommon = 0;
      bool taken = false;
      {
        CScopedLock lock(registry->Lock());
        // The lock ends with this block, so it is not held while the modal dialog below waits for
        // the user.
        taken = registry->FindFormula(record->name) != nullptr;
      }
      if (interactive && taken && !overwriteAll) {
        CDlgFormularFugai clash(record->name);
        clash.DoModal();
        const int choice = clash.m_nChoice;
        if (choice == CDlgFormularFugai::kSkip) continue;
        // Any other answer ends the import here; records registered before it stay and are still
        // stored below.
        if (choice != CDlgFormularFugai::kOverwrite && choice != CDlgFormularFugai::kOverwriteAll) break;
        overwriteAll = choice == CDlgFormularFugai::kOverwriteAll;
      }
      // Ownership leaves the unique_ptr here; without this the record would be deleted at the end
      // of the turn while the registry holds it.
      object.release();
      CScopedLock lock(registry->Lock());
      registry->AddFormula(record);
      ++registered;
    }
  } catch (const CArchiveException&) {
    ShowMessageBox(ExchangeText(5118));
  } catch (const std::bad_alloc&) {
    ShowMessageBox(ExchangeText(5118));
  }
  // Reached after a caught exception too, so records that arrived before the failure are stored.
  if (registered > 0) StoreFormulaSetChange();
  SetFormulaLayoutCurrent(true);
  if (registered == 0) return false;
  ShowMessageBox(FormatString(u"%s%d%s!", ExchangeText(5119), registered, ExchangeText(5120)));
  return true;
}

void RegisterFormulaExchange() {
  SetFormulaFileImporter([](const CString& path, bool interactive) { return ImportFormulaFile(path, interactive); });
  SetFormulaFileExporter([](const std::vector<CString>& names, const CString& path, bool withPassword,
                            const CString& password) {
    std::vector<const CFormularContent*> records;
    // The lock covers only the lookup, since the export takes it again for each record. Names
    // without a formula are dropped, and if none is left the export returns false without a
    // message.
    if (CFormulaRegistry* registry = GetFormulaSetRegistry()) {
      CScopedLock lock(registry->Lock());
      for (const CString& name : names)
        if (const CFormularContent* r = registry->FindFormula(name)) records.push_back(r);
    }
    return ExportFormulaFile(records, {}, {}, path, withPassword, password);
  });
  SetFormulaExportDialogOpener([](CWnd* parent) {
    CExportFormular dialog(parent);
    dialog.DoModal();
  });
}
