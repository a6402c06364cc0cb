// What the trading side takes from the UI controls and skins: the skinned reconnect button, the
// info tip, the shared skin resources and the scroll-bar skin. The controls register their
// implementations at start-up (SetTradeSkinServices); tests register recording fakes.
#pragma once

#include <memory>

#include "platform/win/String.h"
#include "platform/win/WinMessages.h"
#include "platform/win/qt/GdiTypes.h"

// A skinned push button: a click posts the notify message to the parent.
class ISkinButton {
 public:
  virtual ~ISkinButton() = default;
  // Creates the button hidden as child `id` of `parent` with images from bitmap `bitmapId` and
  // the two text colours; FALSE when it could not.
  virtual BOOL Create(HWND parent, UINT id, UINT notifyMessage, UINT bitmapId, COLORREF textColor,
                      COLORREF disabledTextColor) = 0;
  virtual HWND GetHwnd() const = 0;
  // Sets the caption and repaints.
  virtual void SetText(const CString& text) = 0;
};

// The tool-tip window of the controller.
class IInfoTip {
 public:
  virtual ~IInfoTip() = default;
  virtual BOOL Create(HWND owner, HFONT font, UINT iconId) = 0;
  virtual HWND GetHwnd() const = 0;
};

class TradeSkinServices {
 public:
  virtual ~TradeSkinServices() = default;
  // A new button; by default a plain button that posts the notify message on a click.
  virtual std::unique_ptr<ISkinButton> MakeButton();
  // A new info tip; none by default (the controller then has no tip).
  virtual std::unique_ptr<IInfoTip> MakeInfoTip() { return nullptr; }
  // Loads and frees the shared skin image lists and fonts (by default the controls' own).
  virtual void LoadSkinResources();
  virtual void FreeSkinResources();
  // Makes the scroll-bar skin from the bitmap (dark or light colours).
  virtual void CreateScrollBarSkinDC(HBITMAP bitmap, BOOL dark);
  // 1 when a scroll-bar skin existed and was released, else 0.
  virtual int ReleaseScrollBarSkinDC();
};

// Null restores the defaults. The object must outlive its registration.
void SetTradeSkinServices(TradeSkinServices* services);
TradeSkinServices& GetTradeSkinServices();
