// What the trading side takes from the UI controls and skins: the skinned reconnect button, the
// info tip, the shared skin resources and the scroll-bar skin. The controls register their
// implementations at start-up (SetTradeSkinServices).
// The running program binds every member; fakes live in tests/fakes.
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
  // A new button that posts the notify message to its parent on a click.
  virtual std::unique_ptr<ISkinButton> MakeButton() = 0;
  // A new info tip; null when there is none (the controller then has no tip).
  virtual std::unique_ptr<IInfoTip> MakeInfoTip() = 0;
  // Loads and frees the shared skin image lists and fonts.
  virtual void LoadSkinResources() = 0;
  virtual void FreeSkinResources() = 0;
  // Makes the scroll-bar skin from the bitmap (dark or light colours).
  virtual void CreateScrollBarSkinDC(HBITMAP bitmap, BOOL dark) = 0;
  // 1 when a scroll-bar skin existed and was released, else 0.
  virtual int ReleaseScrollBarSkinDC() = 0;
};

// The object must outlive its registration; null unregisters it. Unregistered, the getter answers
// with a stand-in that logs each member once and refuses (no button, no tip, no skin).
void SetTradeSkinServices(TradeSkinServices* services);
TradeSkinServices& GetTradeSkinServices();

// The program's skin services: the controls' shared skin resources and scroll-bar skin, a plain
// button that posts its notify message. RegisterTradeSkinServices registers one at start-up.
class ControlsTradeSkin : public TradeSkinServices {
 public:
  std::unique_ptr<ISkinButton> MakeButton() override;
  std::unique_ptr<IInfoTip> MakeInfoTip() override;
  void LoadSkinResources() override;
  void FreeSkinResources() override;
  void CreateScrollBarSkinDC(HBITMAP bitmap, BOOL dark) override;
  int ReleaseScrollBarSkinDC() override;
};
void RegisterTradeSkinServices();
