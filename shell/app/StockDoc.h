// CStockDoc: the document of the single-document template (resource 129). It carries no data; its
// constructor fills the process-wide image list whose icons the formula dialogs' trees draw.
#pragma once

#include "platform/win/qt/ImageList.h"
#include "shell/app/DocTemplate.h"

class CStockDoc : public CDocument {
 public:
  static constexpr UINT kResourceId = 129;
  CStockDoc();
  BOOL OnNewDocument() override { return CDocument::OnNewDocument(); }
};

// The 16 x 16 image list (bitmaps 148, 150, 149, 156, white masked) the document fills; empty
// until a document was made.
CImageList& GetDocImageList();
