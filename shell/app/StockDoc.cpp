/*
 * The first document constructed fills the shared icon list; later ones find its handle set and
 * return.
 */
#include "shell/app/StockDoc.h"

#include "platform/win/qt/Bitmap.h"

CImageList& GetDocImageList() {
  static auto* list = new CImageList;
  return *list;
}

CStockDoc::CStockDoc() {
  CImageList& list = GetDocImageList();
  if (list.GetSafeHandle()) return;  // one list for the run
  list.Create(16, 16, ILC_MASK, 21, 2);
  // This order fixes the icon indexes: 148 is 0, 150 is 1, 149 is 2 and 156 is 3.
  for (UINT id : {148u, 150u, 149u, 156u}) {
    CBitmap bitmap;
    bitmap.LoadBitmap(id);
    list.Add(&bitmap, RGB(255, 255, 255));
  }
}
