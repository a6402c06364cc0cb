// CDlgDrawTool: the drawing-tool palette of a K-line view: a small floating window without a
// caption holding the 29 drawing tools in three groups, a colour button for new lines and a
// close button. A tool click posts the same command as the chart's drawing-tool menu to the
// active K-line view; the tool stays highlighted until the view reports the line placed. The user
// drags the palette by its top strip. The view creates it hidden and shows it on request.
#pragma once

#include "controls/PngButtonEx.h"
#include "platform/panelix/ImageObj.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/ToolTipCtrl.h"

class CDlgDrawTool : public CDialog {
 public:
  static constexpr UINT kTemplateId = 595;
  static constexpr UINT kCloseId = 2212, kCloseMessage = 0x61C;
  static constexpr UINT kColourId = 2213, kColourMessage = 0x61D;
  static constexpr UINT kLineColourMessage = 0x5F7;  // lParam: the colour of new lines
  static constexpr UINT kNoToolCommand = 697, kDeleteAllCommand = 729;
  static constexpr int kWidth = 396, kHeight = 78;
  static constexpr int kGroups = 3, kToolCount = 29, kCaptionHeight = 20;
  static constexpr int kSnailToolId = 20, kDeleteAllToolId = 28;
  static constexpr int kGroupSizes[kGroups] = {10, 12, 7};
  static constexpr COLORREF kInitialColour = 0xFF00FF;

  CDlgDrawTool();
  ~CDlgDrawTool() override;

  // Creates the palette hidden, owned by `parent`; FALSE when the window could not be made.
  BOOL Create(CWnd* parent);
  // Forgets the highlighted tool (the owning view: a line was placed or erased); only the
  // selected button is repainted, nothing when none is selected.
  virtual void ClearSelection();
  // The tool tips from the language library (a language change).
  virtual void UpdateLang();
  // The theme's colours and the images of the current skin folder, repainted at once (a skin
  // change).
  virtual void LoadImages();

  // The palette tool id of button (group, index): what its command and tip are looked up by; 0
  // for any other pair.
  static int GetPaletteToolId(int group, int index);
  // The command a button posts: 699 + its palette tool id, 729 for delete-all.
  static UINT CommandOfTool(int toolId);
  // The tip text id of a palette tool id (0 outside 0..28).
  static UINT TipTextIdOf(int toolId);
  // The icon number of button (group, index) ("tool-<n>.png"); 0 for any other pair.
  static int IconOf(int group, int index);
  // The button under a client point (left and top edges inside, right and bottom outside):
  // FALSE over none.
  BOOL ButtonAt(POINT pt, int* group, int* index) const;
  // The rectangle of button (group, index) in client coordinates (empty for any other pair).
  RECT ItemRect(int group, int index) const;
  // The tip text the tool-tip control shows now.
  const CString& CurrentTipText() const { return m_strCurrentTip; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  CImageObj m_icons[kGroups][12];
  RECT m_rcItems[kGroups][12] = {};
  CPngButtonEx m_btnClose;
  CPngButtonEx m_btnColour;
  int m_nHoverIndex = -1;
  int m_nSelIndex = -1;
  int m_nSelGroup = -1;
  CString m_strTips[kToolCount];
  CToolTipCtrl m_toolTip;
  COLORREF m_clrBackground = 0xFFFFFF;
  COLORREF m_clrFrame = 0xCCC6BB;
  COLORREF m_clrHeading = 0x000000;
  COLORREF m_clrSeparator = 0xCCC6BB;
  COLORREF m_clrCurrent = kInitialColour;

 protected:
  void OnSize(int cx, int cy);
  void OnPaint();
  LRESULT OnNcHitTest(LPARAM lParam);
  void OnMouseMove(POINT pt);
  void OnLButtonDown(POINT pt);
  void OnLButtonUp();
  LRESULT OnCloseButton();
  LRESULT OnColourButton();
  // The active business window when it is a K-line view, else null.
  static CWnd* ActiveKLineView();

 private:
  HWND m_hOwner = nullptr;
  int m_nHoverGroup = -1;
  CString m_strCurrentTip;
};
