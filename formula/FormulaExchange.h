// Formula exchange files ("*.xj"): the indicator formulas users pass to each other. A file holds a
// count, a zero and the records in the current layout of the formula set file, written with the
// archive's object tags. The export leaves foreign and locked formulas out and may give a password
// to the written copies of formulas that have none; the import registers what it reads (replacing
// formulas of the same name, after asking) and says how many arrived.
#pragma once

#include <vector>

#include "formula/FormularContent.h"
#include "platform/win/String.h"

// Writes the exportable records of the three lists (in order) to `path` (".fnc" added to a name
// without a dot), after asking before an existing file is replaced; true when a record was written.
// With `setPassword`, records without a password are written with `password`; the records
// themselves never change.
bool ExportFormulaFile(const std::vector<const CFormularContent*>& first, const std::vector<const CFormularContent*>& second,
                       const std::vector<const CFormularContent*>& third, CString path, bool setPassword,
                       const CString& password);
// Reads `path` and registers its records (common flag cleared, no pristine copy); when
// `interactive`, an unreadable file is said and every name clash is asked. True when a record was
// registered.
bool ImportFormulaFile(const CString& path, bool interactive);
// What the export dialog previews of a record's body: "" for a foreign or locked record, text 4661
// for one with a password.
CString GetExportPreviewText(const CFormularContent& record);

// Puts the import, the export and the export dialog behind the formula manager's commands.
void RegisterFormulaExchange();
