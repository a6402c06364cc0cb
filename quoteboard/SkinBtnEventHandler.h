// ISkinBtnEventHandler: receives the clicks of a window-less skinned button. The quote tile
// implements it for its buy and sell buttons.
#pragma once

class ISkinBtnEventHandler {
 public:
  virtual ~ISkinBtnEventHandler() = default;
  virtual void OnClick(int id) = 0;
  virtual void OnDblClick(int id) = 0;
};
