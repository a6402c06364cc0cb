// CNewComboBox: the account box of the login window: a drop-down combo with an edit part whose
// list items carry a close mark. A click on an item's close mark does not select the item: it
// calls the delete callback with the item's index, and the owner decides (DeleteOneItem).
#pragma once

#include <functional>

#include "platform/win/qt/ComboBox.h"

class QObject;

class CNewComboBox : public CComboBox {
 public:
  CNewComboBox();
  ~CNewComboBox() override;

  using DeleteItemCallback = std::function<void(int index)>;

  // The pictures: the box's background bitmap (resource id), its arrow and the items' close mark
  // (PNG files). A missing picture leaves the default drawing (a plain "x" for the close mark).
  void SetBmp(UINT bitmapId);
  void SetCustomArrowPng(const CString& path);
  void SetItemClosePng(const CString& path);
  void SetDeleteItemCallback(DeleteItemCallback callback);
  // Removes item `index` from the list; out of range does nothing.
  void DeleteOneItem(int index);

  // Hooks the close marks into the drop-down list; call once the window exists (after Create or
  // after the dialog's control was subclassed). Calling it again does nothing.
  void AttachCloseMarks();
  // The close mark of item `index` was clicked: the callback is told.
  void OnItemCloseMark(int index);
  // Width of the close mark at the right end of each list item, in pixels.
  static constexpr int kCloseMarkWidth = 18;

  UINT m_nBackgroundBitmap = 0;
  CString m_strArrowPng;
  CString m_strClosePng;

 private:
  DeleteItemCallback m_onDelete;
  QObject* m_pHook = nullptr;  // the list's painter and click filter, owned by the list
};
