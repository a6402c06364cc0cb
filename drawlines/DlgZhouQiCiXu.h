// CDlgZhouQiCiXu: the modal dialog (template 449) in which the user orders the chart periods that
// the period-cycling key steps through and switches each on or off. It works on a copy of the
// configuration's period order and writes the order and flags back (and saves them) only on OK.
#pragma once

#include <vector>

#include "core/HotKeyItem.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/ListBox.h"

class CDlgZhouQiCiXu : public CDialog {
 public:
  static constexpr UINT kTemplateId = 449;
  static constexpr UINT kListId = 1014, kUpId = 1010, kDownId = 1011;
  static constexpr UINT kCheckBitmapId = 219;  // on, off, (unused): 13 x 13 each, side by side
  static constexpr int kPeriodCycleHotKey = 34;

  explicit CDlgZhouQiCiXu(CWnd* parent = nullptr);
  ~CDlgZhouQiCiXu() override;

  void DoDataExchange(CDataExchange* dx) override;
  // The key text of the period-cycling key, the list filled from a copy of the configuration's
  // order, the texts.
  BOOL OnInitDialog() override;
  // The configuration's order becomes the items' entries in item order (as many as it had),
  // saved with the user's settings.
  void OnOK() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // The copy of the order into the list, one item per entry (item data: the entry).
  void FillList();
  // Swap the selected item with the one above or below; the selection follows it.
  void MoveSelection(int step);
  // The selection changed: inside the new item's check area the entry is switched.
  void OnSelectionChange();
  void DrawListItem(const DRAWITEMSTRUCT& item);
  void PaintHint();
  // The hint: the format's first "%s" replaced by the key text, everything else as written.
  static CString HintText(const CString& format, const CString& keys);
  // The entry an item stands for (null for no item).
  PeriodItem* EntryOf(int index) const;

  CListBox m_list;
  CBitmap m_checks;
  std::vector<RECT> m_checkAreas;  // one per item, as last drawn
  CString m_strKeys;
  std::vector<PeriodItem> m_items;  // the dialog's copy; its size stays as filled
};
