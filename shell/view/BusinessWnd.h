// IBusinessWnd: the base of every page window of the main view: a child window that is also a
// leaf of the page's split tree, with the maximise/restore and close caption buttons, a frame
// marking the active window, window requests posted to the main view (WM_BUSINESS_REQUEST) and
// the layout record a saved page keeps. The quote board, charts, tick view and tool strip derive.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <vector>

#include "controls/PngButtonEx.h"
#include "controls/SkinButton.h"
#include "controls/TreeNode.h"
#include "platform/win/MenuModel.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/ImageList.h"
#include "platform/win/qt/Wnd.h"

// Posted (never sent) to the parent: wParam the request, lParam the window.
constexpr UINT WM_BUSINESS_REQUEST = 0x464;
// The caption buttons and the messages they send to the window itself.
constexpr UINT BUSINESS_MAX_BUTTON_ID = 5100;
constexpr UINT BUSINESS_CLOSE_BUTTON_ID = 20001;
constexpr UINT WM_BUSINESS_MAX_BUTTON = 0x464;
constexpr UINT WM_BUSINESS_CLOSE_BUTTON = 0x465;
// The quote board's own request, posted to itself for command 33228.
constexpr UINT WM_QUOTE_BOARD_REQUEST = 0x590;

// Window requests (wParam of WM_BUSINESS_REQUEST).
enum BusinessRequest : int {
  kRequestClose = 0,
  kRequestMaximize = 1,
  kRequestRestore = 2,
  kRequestSplitHorizontally = 3,
  kRequestSplitVertically = 4,
  kRequestQuoteWindow = 5,
  kRequestKLineChart = 6,
  kRequestIntradayChart = 7,
  kRequestTickChart = 8,
  kRequestKind3 = 9,   // no window of kind 3 exists: the window's record is kept, nothing made
  kRequestKind4 = 10,  // the same for kind 4
  kRequestEscape = 11,
  kRequestQuoteBoard = 12,
};

// Window kinds (GetKind and the kind of a layout record).
constexpr int kBusinessKindPlain = 0;
constexpr int kBusinessKindQuoteBoard = 1;
constexpr int kBusinessKindKLine = 2;
constexpr int kBusinessKindTickView = 12;
constexpr int kBusinessKindToolStrip = 13;

// The record a business window gives and takes: a 24-byte little-endian header (kind, node
// index, header size 24, total size, maximized, linkage) and the kind's payload. It carries its
// own length; reads beyond it give 0.
struct BusinessWndLayoutRecord {
  static constexpr int kHeaderSize = 24;
  static constexpr int kKind = 0, kNodeIndex = 4, kHeaderSizeAt = 8, kTotalSize = 12, kMaximized = 16,
                       kLinkage = 20;

  std::vector<std::uint8_t> bytes;

  // The 32-bit value at `offset`; 0 when the record does not hold all four bytes.
  int Get(int offset) const;
  // Writes the value at `offset`, growing the record with zeros when needed.
  void Set(int offset, int value);
};

// Frees a record made by GetLayoutRecord; null is ignored.
void FreeLayoutRecord(BusinessWndLayoutRecord* record);

class IBusinessWnd : public CWnd, public ITreeNode {
 public:
  explicit IBusinessWnd(ITreeNode* parentNode = nullptr);
  // Destroys the window and both caption buttons.
  ~IBusinessWnd() override;

  // ---- ITreeNode: a leaf that is a window.
  BOOL IsWindow() override { return TRUE; }
  // Moves the window onto its area, or onto the parent's whole client rectangle when maximized.
  void Layout() override;
  // ShowWindow's answer; 0 without a window.
  BOOL Show(int showCommand) override;
  int GetSaveSize() override;
  // Byte 1, then the layout record numbered *nextIndex (which it increments); the bytes written.
  int Save(BYTE* out, int* nextIndex) override;
  // Makes this the active business window; 0 without a window.
  BOOL Activate() override;

  // ---- The business window's own operations.
  virtual int GetKind() { return kBusinessKindPlain; }
  // A new record owned by the caller: {kind 0, index 0, 24, 24, maximized, linkage}.
  virtual BusinessWndLayoutRecord* GetLayoutRecord();
  // Takes maximized and linkage from the record's header (a shorter header reads as zeros),
  // updates the caption buttons and lays the node out. Null is ignored; the caller keeps it.
  virtual void SetLayoutRecord(const BusinessWndLayoutRecord* record);
  // TRUE (and the time kept) when 5000 ms or more passed since the last TRUE (or since
  // construction), counted in unsigned tick differences.
  virtual BOOL OnPeriodicQuery();
  // The caption buttons' pictures and colours for the skin and the maximized state.
  virtual void UpdateCaptionButtons();
  // Whether a key addressed to `target` (one of this window's descendants) stays with it instead
  // of going through the hot keys. The boxes the user types into keep theirs wherever they are
  // (the key filter knows them); a window names other children here. None by default.
  virtual BOOL KeepsKeys(HWND target) { return FALSE; }

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CFont m_font;  // 13 px "宋体", selected while the frame is painted
  BOOL m_bTrackingLeave = FALSE;
  BOOL m_bDrawFrame = TRUE;
  BOOL m_bHighlightWhenActive = FALSE;
  CRect m_rcCaption[2];  // [0] maximize/restore, [1] close (stays empty)
  int m_nHotButton = -1;
  BOOL m_bButtonPressed = FALSE;
  BOOL m_bClosable = TRUE;
  BOOL m_bShowCaptionButtons = TRUE;
  DWORD m_dwLastQueryTick = 0;
  CPngButtonEx m_btnMax;
  CSkinButton m_btnClose;
  BOOL m_bMaximized = FALSE;
  BOOL m_bLinkage = FALSE;
  std::list<BusinessWndLayoutRecord*>* m_pHistory = nullptr;  // owned by the page registry
  CRect m_rcDropMarker[2];
  BOOL m_bDropMarkerShown = FALSE;

 protected:
  // Whether a press on `pressed` leaves the keyboard where it is: the pressed window is a child of
  // this window that holds the keyboard, holds it in one of its parts, or lies inside the child
  // that holds it.
  bool KeyboardStaysWith(HWND pressed) const;
  // Posts WM_BUSINESS_REQUEST (request, this) to the parent.
  void PostRequest(int request);
  virtual int OnCreate();
  virtual void OnSize();
  virtual void OnPaint();
  // The base frame and the quote board's drop marker.
  void DrawFrame(CDC* dc, const CRect& client);
};

// The active business window: one process-wide pointer, null at start.
IBusinessWnd* GetActiveBusinessWnd();
// Makes `wnd` the active window and returns the previous one; with `takeKeyboard` the window gets
// the focus, without it the keyboard stays where it is. Making the active window active again
// changes nothing, except for a chart (kind 2), which is focused (when asked) and announced again.
IBusinessWnd* SetActiveBusinessWnd(IBusinessWnd* wnd, bool takeKeyboard = true);
// The main view's hook, told of each newly active window (none set: nobody is told).
using ActiveWindowHook = std::function<void(IBusinessWnd*)>;
void SetActiveWindowHook(ActiveWindowHook hook);

// The window told of the check state of commands (WM_COMMAND_STATE, 0x403: wParam the command id,
// lParam 1 checked, 0 unchecked): the main frame registers itself; null (none) makes the report a
// no-op.
HWND GetCommandStateWnd();
void SetCommandStateWnd(HWND wnd);
// Sends the report to that window when there is one.
void ReportCommandState(UINT id, BOOL checked);

// The shared resources of business windows, loaded once (a second call does nothing).
void LoadBusinessWndResources();
// Releases them (the main view, when it goes); a later load makes them again.
void FreeBusinessWndResources();
struct BusinessWndResources {
  CImageList images;  // 24 x 16 from bitmap 133, keyed magenta
  CBitmap bitmap136, bitmap137, bitmap138;
  CMenu* menu = nullptr;  // menu 143, "newwndmenu"
};
BusinessWndResources& GetBusinessWndResources();
