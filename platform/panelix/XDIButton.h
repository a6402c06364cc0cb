// CXDICtrl / CXDIButton: a window-less icon button drawn by the window that holds it. The holder
// attaches it, places it in its client area, relays its mouse messages to it and lets it draw
// itself; a click posts the holder 0x465 with the button's id.
#pragma once

#include "platform/panelix/ImageObj.h"
#include "platform/win/qt/Wnd.h"

class CXDICtrl {
 public:
  // The button states; a picture holds them in this order (normal, pressed, hot).
  static constexpr int kStateNormal = 0, kStatePressed = 1, kStateHot = 2;

  CXDICtrl() = default;
  virtual ~CXDICtrl() = default;
  CXDICtrl(const CXDICtrl&) = delete;
  CXDICtrl& operator=(const CXDICtrl&) = delete;

  void SetId(UINT id) { m_nId = id; }
  UINT GetId() const { return m_nId; }
  // The window whose client area holds the control (it paints it and relays its messages).
  void Attach(HWND holder) { m_hHolder = holder; }
  HWND GetHolder() const { return m_hHolder; }
  // The control's rectangle in the holder's client coordinates.
  void MoveWindow(const RECT& rect) { m_rect = rect; }
  void GetWindowRect(RECT* rect) const { *rect = m_rect; }
  int GetState() const { return m_nState; }

  // Hover and click tracking from the holder's mouse messages (client coordinates); TRUE when the
  // state changed (the holder repaints).
  virtual BOOL RelayEvent(const MSG& msg);
  virtual void Draw(CDC* dc) = 0;

 protected:
  virtual void OnClick();

  UINT m_nId = 0;
  HWND m_hHolder = nullptr;
  CRect m_rect;
  int m_nState = kStateNormal;
  bool m_bPressed = false;
};

class CXDIButton : public CXDICtrl {
 public:
  static constexpr UINT kClickMessage = 0x465;

  // The picture: `frames` equal states side by side (horizontal) or stacked; a picture taller than
  // wide is taken as stacked whatever is asked, as the art of some icons is. FALSE when the file
  // cannot be read (the button then draws nothing).
  BOOL SetBitmap(const CString& file, int frames, BOOL horizontal);
  void SetToolTipInfo(const CString& text, int delay) {
    m_strTip = text;
    m_nTipDelay = delay;
  }
  const CString& GetToolTip() const { return m_strTip; }
  int GetToolTipDelay() const { return m_nTipDelay; }
  void Draw(CDC* dc) override;
  bool HasPicture() const { return m_image.IsLoaded(); }

 private:
  CImageObj m_image;
  CString m_strTip;
  int m_nTipDelay = 0;
};
