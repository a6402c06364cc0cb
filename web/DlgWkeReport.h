// CDlgWkeReport: the modal dialog that shows the account's trade-record page through the web
// engine plug-in beside the program ("node.so", or two folders up). The dialog reaches the engine
// only through the plug-in's five calls; without the plug-in it stays empty.
#pragma once

#include <string>

#include "platform/win/qt/Dialog.h"

// The plug-in's five calls, bound from the library once per process (per file).
struct WkeLibrary {
  void (*initializeEx)(const void* settings) = nullptr;
  void* (*createWebWindow)(int type, HWND parent, int x, int y, int width, int height) = nullptr;
  void (*showWindow)(void* view, bool show) = nullptr;
  void (*loadUrl)(void* view, const char* url) = nullptr;
  void (*finalize)() = nullptr;
};
// The library at `path` with every call resolved; null when it cannot be loaded or lacks one.
const WkeLibrary* BindWkeLibrary(const std::string& path);

// The plug-in's file name on this platform.
constexpr char kWkePluginName[] = "node.so";

// A plain window class the dialog keeps as its frame member; never created as a window.
class CMbWnd : public CWnd {};

class CDlgWkeReport : public CDialog {
 public:
  static constexpr UINT kTemplateId = 128;
  explicit CDlgWkeReport(CWnd* parent = nullptr);
  ~CDlgWkeReport() override;

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Set by the owner before DoModal.
  CString m_strUrl;
  // The folder searched for the plug-in; empty: the executable's folder (tests give their own).
  CString m_strSearchFolder;

  CMbWnd m_wndFrame;
  void* m_pWebView = nullptr;

 private:
  void FinalizeEngine();
  const WkeLibrary* engine_ = nullptr;  // set while this dialog has the engine initialised
};
