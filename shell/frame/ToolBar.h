// CToolBar: a bar of image buttons loaded from a tool-bar resource (an image strip and the
// command of each button). A click sends the button's command to the bar's frame as WM_COMMAND.
// Buttons wrap into rows where their style says so; the drawing palette is such a bar.
#pragma once

#include <memory>
#include <vector>

#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/ToolTipCtrl.h"
#include "shell/frame/ControlBar.h"

// A tool-bar resource: the image strip and one command per button (0 marks a separator, which
// takes no image).
struct ToolBarResource {
  UINT bitmapId = 0;
  int imageWidth = 16;
  int imageHeight = 15;
  std::vector<UINT> commands;
};
// A later registration of the same id replaces the earlier one.
void RegisterToolBarResource(UINT id, const ToolBarResource& resource);
// FALSE when no resource has the id.
bool FindToolBarResource(UINT id, ToolBarResource* out);

// Button styles.
constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_SEPARATOR = 0x0001;
constexpr UINT TBBS_WRAPPED = 0x00200000;  // the row ends after this button
// Tool-bar control style: flat buttons.
constexpr DWORD TBSTYLE_FLAT = 0x0800;

class CToolBar : public CControlBar {
 public:
  using CControlBar::CreateEx;
  // Creates the bar (see CControlBar::CreateBar); the control style is kept. FALSE when the
  // window could not be created.
  BOOL CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id);
  // Takes the buttons and the image strip of the resource. FALSE, with the bar unchanged, when
  // the resource or its image is missing. A bar created with CBRS_TOOLTIPS then shows a tip
  // over each button, whose text its frame gives (TTN_GETDISPINFOW with the button's command).
  BOOL LoadToolBar(UINT resourceId);

  int GetCount() const { return int(m_buttons.size()); }
  UINT GetItemID(int index) const;
  // -1 when no button has the command.
  int CommandToIndex(UINT command) const;
  UINT GetButtonStyle(int index) const;
  void SetButtonStyle(int index, UINT style);
  // The button's rectangle in the bar's client area (empty for an index out of range).
  void GetItemRect(int index, RECT* rc) const;
  // Button size (the image plus its margins).
  CSize GetButtonSize() const { return CSize(m_nImageWidth + 7, m_nImageHeight + 7); }

  // The width of the widest row and the height of all rows.
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  COLORREF m_clrHot = 0x505050;

 protected:
  void OnPaintBar(CDC* dc, const CRect& client) override;

 private:
  struct Button {
    UINT id = 0;
    UINT style = TBBS_BUTTON;
    int image = -1;
  };
  int HitTest(POINT p) const;
  void SendCommand(UINT id);
  // One tip tool per button (id: its command) over its current rectangle.
  void UpdateTipTools();
  // The frame that answers commands and tip texts.
  CWnd* CommandTarget();

  std::unique_ptr<CToolTipCtrl> m_pTip;

  std::vector<Button> m_buttons;
  CBitmap m_bitmap;
  int m_nImageWidth = 16;
  int m_nImageHeight = 15;
  DWORD m_dwCtrlStyle = 0;
  int m_nHot = -1;
  int m_nPressed = -1;
};
