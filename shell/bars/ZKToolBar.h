// CZKToolBar: the command tool bar below the title bar. Its buttons come from the environment's
// server settings file, so each broker environment has its own bar; the main frame creates it.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/win/MenuModel.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Font.h"
#include "shell/frame/ToolBar.h"

// The command of the button behind which the buttons that do not fit are listed.
constexpr UINT kToolBarOverflowCommand = 33430;
// Asks the bar to mark the active chart's period and to give that chart its period command again.
constexpr UINT kToolBarSyncPeriodCommand = 33479;
// The button index the bar marks for a chart period command (the bar's period buttons follow its
// first nine); -1 for any other command.
int ToolBarIndexOfPeriodCommand(UINT command);

class CZKToolBar : public CToolBar {
 public:
  CZKToolBar();
  ~CZKToolBar() override;

  using CToolBar::Create;
  // Creates the bar docked at the top with the standard tool-bar id and loads its buttons.
  // FALSE when the window could not be created.
  virtual BOOL Create(CWnd* parent);
  // Reads the buttons again from the server settings file (captions, no pictures).
  void LoadButtons();
  // Hides the buttons, from the first one that no longer fits, behind the overflow button.
  void LayoutButtons();
  // Shows hidden buttons again while they fit; the overflow button shows while any is hidden.
  void UpdateOverflow();
  // Loads the pictures of the dark or the light skin (15 x 15, magenta not drawn) and repaints;
  // a picture that cannot be read leaves its button without one.
  void ApplySkin(BOOL light);
  // Sets the button captions of the current language and repaints.
  virtual void ApplyLanguage();
  // Buttons, layout and pictures anew, as after a login or an environment change.
  void ReloadAll();
  // Shows the menu of the hidden buttons below the overflow button; `owner` gets the command.
  void ShowOverflowMenu(CWnd* owner);
  // Marks the button of a command as the current one (the chart period last chosen; -1 for a
  // command without a button) and repaints the bar and the main view.
  virtual void SetCurrentCommand(UINT command);
  void RestoreCurrentCommand();
  // The active K-line chart's period: its button becomes current and the chart is given the
  // period's command again through the main view; other periods only repaint, nothing without an
  // active chart.
  void SyncPeriodOfActiveChart();
  // The buttons go back to their first state: none hot or pressed, the current and saved index
  // as at creation; repaints.
  void ResetButtonStates();

  // The commands of the buttons in bar order, the overflow button last (none without buttons).
  std::vector<UINT> GetCommands() const;
  // Whether the button of the command is laid out on the bar (not hidden behind the overflow).
  bool IsCommandShown(UINT command) const;
  // The button's rectangle in the client area; empty while hidden or unknown.
  CRect GetCommandRect(UINT command) const;
  // The commands hidden behind the overflow button, ascending.
  std::vector<UINT> GetHiddenCommands() const;
  int GetCurrentIndex() const { return m_nCurrentIndex; }
  int GetHotIndex() const { return m_nHot; }
  // The picture of the command's button (empty without one).
  const CBitmap* GetCommandBitmap(UINT command) const;
  HMENU GetOverflowMenu() const { return m_overflowMenu.GetSafeHmenu(); }

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;

  UINT m_nCurrentCommand = 0;  // the command last reported by SetCurrentCommand

 protected:
  void OnPaintBar(CDC* dc, const CRect& client) override;

 private:
  struct Button {
    UINT id = 0;
    CString caption;             // language type 0
    CString captionOther;        // language type 2, and 1 where the file has no traditional caption
    CString captionTraditional;  // language type 1
    CString lightImage, darkImage;
    std::shared_ptr<CBitmap> bitmap;  // 15 x 15, magenta where nothing is drawn
    bool hidden = false;
    CRect rc;  // laid out by Arrange
  };
  CString CaptionOf(const Button& b) const;
  int TextWidth(const CString& text) const;
  int ButtonWidth(const Button& b) const;
  // Places the shown buttons left to right; hidden ones get empty rectangles.
  void Arrange();
  // The width the shown buttons may take; 0 while there is no bar, no button or no client area.
  int AvailableWidth() const;
  const Button* FindButton(UINT command) const;
  Button* FindButton(UINT command);
  int HitTestButton(POINT p) const;
  void SendButtonCommand(UINT id);
  void RepaintWithMainView();

  std::vector<Button> m_items;
  std::map<UINT, CString> m_hidden;  // the hidden buttons' captions by command
  CRect m_rcOverflow;
  CMenu m_overflowMenu;
  CFont m_font;
  int m_nHot = -1;
  int m_nPressedIndex = -1;  // the button under the press, until its release
  bool m_bPressed = false;
  bool m_bTracking = false;
  static constexpr int kFirstCurrentIndex = 15;
  int m_nCurrentIndex = kFirstCurrentIndex;
  int m_nSavedIndex = kFirstCurrentIndex;
};

// The tool bar, null while none exists.
CZKToolBar* GetZKToolBar();
