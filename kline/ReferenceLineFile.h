// ReferenceLineFile: the per-user, per-product list of reference-line prices kept in
// UserData/<account>/DrawLineData/<productId>.xml. The K-line window reads it on every product
// change; the K-line view's reference-line command writes what the user confirmed.
#pragma once

#include <vector>

#include "platform/win/String.h"

class ReferenceLineFile {
 public:
  // The file of `productId` for the current account; false (logged) for an account name that
  // cannot be a folder. With `forWriting` the DrawLineData folder is made when missing.
  static bool GetPath(int productId, CString& path, bool forWriting = false);

  // The prices of the product's file in document order; empty for a missing, unreadable or
  // ill-formed file. Elements whose "price" is absent or not a number are skipped.
  static std::vector<float> Load(int productId);
  // The prices of a document's top-level "ReferenceLine" elements, as Load reads them.
  static std::vector<float> ParseText(const CString& doc);

  // The document for `prices`: the declaration and one self-closing element per price ("%f"),
  // each line ending CR LF, no root element.
  static CString MakeText(const std::vector<float>& prices);
  // Replaces the product's file by the document for `prices` (a temporary file renamed into
  // place). False, logged, when the account is unusable or the write failed; the old file stays.
  static bool Save(int productId, const std::vector<float>& prices);
};
