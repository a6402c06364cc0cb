// ElementTestKit: a host window for window-less elements (it paints their tree and answers the
// scroll-bar question), an element that logs every call with its local coordinates, and one
// that fills itself.
#pragma once

#include <string>
#include <vector>

#include "platform/win/qt/WindowDC.h"
#include "quoteboard/VirtualWndBase.h"
#include "quoteboard/VirtualWndHost.h"
#include "support/WndTestKit.h"

// A real window that paints a tree of elements and counts its moves.
class ElementHost : public RecordingWnd, public IVirtualWndHost {
 public:
  bool IsVScrollBarVisible() const override { return scrollBar; }
  void ShowTips(BOOL, const CString&, const RECT&) override {}  // a host without a tip
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_PAINT && !roots.empty()) {
      log.push_back({msg, wParam, lParam});
      CPaintDC dc(this);
      CRect client;
      GetClientRect(&client);
      dc.FillSolidRect(&client, background);
      for (CVirtualWndBase* root : roots) {
        if (!root->m_bVisible) continue;
        const CPoint saved = dc.SetViewportOrg(root->m_rect.left, root->m_rect.top);
        root->OnPaint(&dc);
        dc.SetViewportOrg(saved);
      }
      *result = 0;
      return TRUE;
    }
    return RecordingWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  bool scrollBar = false;
  COLORREF background = RGB(255, 255, 255);
  std::vector<CVirtualWndBase*> roots;
};

// Logs "name:Call(x,y)" for every call it gets.
class LoggingElement : public CVirtualWndBase {
 public:
  LoggingElement(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void OnMouseEnter() override { Note("Enter"); }
  void OnMouseLeave() override {
    Note("Leave");
    CVirtualWndBase::OnMouseLeave();
  }
  void OnMouseMove(int x, int y) override {
    Note("Move", x, y);
    CVirtualWndBase::OnMouseMove(x, y);
  }
  void OnLButtonDown(int x, int y) override {
    Note("LDown", x, y);
    CVirtualWndBase::OnLButtonDown(x, y);
  }
  void OnLButtonUp(int x, int y) override {
    Note("LUp", x, y);
    CVirtualWndBase::OnLButtonUp(x, y);
  }
  void OnLButtonDblClk(int x, int y) override {
    Note("LDbl", x, y);
    CVirtualWndBase::OnLButtonDblClk(x, y);
  }
  void OnRButtonDown(int x, int y) override {
    Note("RDown", x, y);
    CVirtualWndBase::OnRButtonDown(x, y);
  }
  void OnRButtonUp(int x, int y) override {
    Note("RUp", x, y);
    CVirtualWndBase::OnRButtonUp(x, y);
  }
  void OnPaint(CDC* dc) override {
    const CPoint o = dc->GetViewportOrg();
    Note("Paint", o.x, o.y);
    CVirtualWndBase::OnPaint(dc);
  }

 private:
  void Note(const char* what) { log_.push_back(name_ + ":" + what); }
  void Note(const char* what, int x, int y) {
    log_.push_back(name_ + ":" + what + "(" + std::to_string(x) + "," + std::to_string(y) + ")");
  }
  std::string name_;
  std::vector<std::string>& log_;
};

// Fills {0, 0, width, height} with its colour, then paints its children.
class FillElement : public CVirtualWndBase {
 public:
  explicit FillElement(COLORREF c) : colour(c) {}
  void OnPaint(CDC* dc) override {
    dc->FillSolidRect(0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, colour);
    CVirtualWndBase::OnPaint(dc);
  }
  COLORREF colour;
};
