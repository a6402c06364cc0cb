// The formula set file: loading every formula of the user's "formular.dat" (or the shipped default
// set "DATA\Formular") into the registry and saving them back; the category lists rebuilt from the
// records. The K-line store's Load and Save call SerializeFormularSet; the formula dialogs the rest.
#pragma once

#include <vector>

#include "platform/win/String.h"

class CFormulaRegistry;
class CFormularContent;

// The registry that SerializeFormularSet(bool) and RebuildFormulaGroups() work on: the market-data
// hub's K-line store registers its registry at start-up (null before: those calls do nothing).
void SetFormulaSetRegistry(CFormulaRegistry* registry);
CFormulaRegistry* GetFormulaSetRegistry();

// "<program folder>UserData\<account>\formular.dat"; empty when the account cannot name a folder.
CString GetUserFormulaSetPath();
// "<program folder>DATA\Formular", read only.
CString GetDefaultFormulaSetPath();

// load true: reads the user's set file when it exists, else the default set, and registers every
// record (a same-named record is replaced; a pristine copy goes to the copy list); a file that
// cannot be opened leaves the registry alone; a load that stops part way keeps what it read. A
// user's file that stops part way is copied aside ("<file>.damaged"), the shipped set's formulas
// it no longer holds are registered from the shipped set, the user's notice is prepared
// (TakeFormulaSetNotice) and the set is saved whole at once.
// load false: writes the registered records (those whose saveMarker is not 33134999) to the user's
// file through "formular.dat备份", which is flushed and then renamed over it; nothing when the
// registry is empty. Both run on the UI thread.
void SerializeFormularSet(bool load);
// The same over an explicit registry and paths (tests, and the overload above).
void SerializeFormularSet(bool load, CFormulaRegistry& registry, const CString& userPath, const CString& defaultPath);

// Writes the registered set to the user's file at once, as the save above does (write aside, then
// rename): every change of a formula (new, edited, deleted, imported, its parameters or flags)
// calls it, so a crash or a kill right after keeps the change.
void StoreFormulaSetChange();
// What the user is to be told about the last load (a damaged file: what was read, what was
// restored from the shipped set, what was lost, where the damaged file is kept), once: the text,
// or empty, and the text is forgotten.
CString TakeFormulaSetNotice();

// The version the next save writes: 2 when the set of this run came from the user's file, else 0.
int GetFormulaSaveVersion();

// The global name lists (list 0: the formula categories, which the formula manager shows).
std::vector<CString>& GetFormulaGroupList(int list);
// Inserts `name` before the first entry that compares greater (ordinal), or appends it; an empty
// name or one already in the list changes nothing.
void AddFormulaGroupName(const CString& name, int list);
// Removes the first entry equal to `name` (nothing for an empty name).
void RemoveFormulaGroupName(const CString& name, int list);

// Gives `record` the category the user picked, named as the interface language names it, in every
// language: a category that another record (or the record itself) has takes that record's names in
// each language, the default category (text 4660) none, and a name of the user's own the same name
// in each. The caller holds the registry's lock.
void SetFormulaCategory(CFormulaRegistry& registry, CFormularContent& record, const CString& shown);

// Sets every registered record's description, parameter guide, explanation and category from its
// copies in the current interface language, then rebuilds the category list (text 4660 first). A
// category the record has in some languages only (a set written while a category was stored for
// the language it was picked in) is read as that name in the others, and written so at the next
// save. Called after a set load, an import and a language change.
void RebuildFormulaGroups();
void RebuildFormulaGroups(CFormulaRegistry& registry);
