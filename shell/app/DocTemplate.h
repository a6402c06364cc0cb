// The single-document creator of the program: CDocument, CView, CFrameWnd and the template that
// makes one of each (document, frame, view, in that order). Start-up creates the template; the
// main frame and the main view derive from the frame and view classes here.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/win/qt/Wnd.h"

class CControlBar;
class CDocument;
class CFrameWnd;
class CView;

// The document: carries no data in this program and is never saved.
class CDocument {
 public:
  virtual ~CDocument() = default;
  virtual BOOL OnNewDocument() { return TRUE; }
};

// What the frame's creation needs to create its view.
struct CCreateContext {
  CDocument* m_pCurrentDoc = nullptr;
  std::function<CView*()> newView;  // null: the frame gets no view
};

// The frame's client view (child id AFX_IDW_PANE_FIRST).
class CView : public CWnd {
 public:
  // Chooses the view's styles before its frame creates it; FALSE stops the creation.
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs) { return TRUE; }
  CDocument* GetDocument() const { return m_pDocument; }
  virtual void OnInitialUpdate() {}
  CDocument* m_pDocument = nullptr;
  // Set to true when the view deletes itself with its window (the frame watches its creation).
  bool* m_pDeletedFlag = nullptr;

 protected:
  // Views are deleted with their window.
  void PostNcDestroy() override {
    if (m_pDeletedFlag) *m_pDeletedFlag = true;
    delete this;
  }
};

constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

// A top-level window that owns one view and the bars around it. Creation sends WM_CREATE, whose
// OnCreate creates the view from the context; an OnCreate that answers -1 fails the creation.
// The visible docked bars are stacked along the top and bottom edges in the order they were
// created, and the view takes the rest of the client area (RecalcLayout, on every WM_SIZE).
class CFrameWnd : public CWnd {
 public:
  ~CFrameWnd() override;
  // Creates the frame hidden (WS_VISIBLE is taken out of `style`) with the class and styles that
  // PreCreateWindow chose. FALSE when the window could not be created or OnCreate answered -1:
  // the frame object is deleted then.
  virtual BOOL LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context);
  // Chooses the window class and styles of the frame before it is created; FALSE stops the
  // creation. The default keeps them.
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs) { return TRUE; }

  // Lays the bars and the view out again.
  virtual void RecalcLayout(BOOL notify = TRUE);
  // Places the visible docked bars whose ids lie in [first, last] and gives the child `leftOver`
  // (0: none) what they leave of the client area.
  void RepositionBars(UINT first, UINT last, UINT leftOver);
  // Shows or hides a bar (docked or floating); the layout follows at once, or with `delay` once
  // the messages queued before it are handled (DelayRecalcLayout).
  void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
  // Lays the frame out again once the messages already queued are handled; calls made before
  // that lay it out once.
  void DelayRecalcLayout();
  // The edges bars of this frame may dock to.
  void EnableDocking(DWORD alignments) { m_dwDockStyle = alignments; }
  DWORD GetDockStyle() const { return m_dwDockStyle; }
  // Moves a bar into a floating frame of its own with its top-left corner at the screen point
  // (once; a floating bar's frame is moved). The floating frame shows when the bar is visible.
  void FloatControlBar(CControlBar* bar, POINT at);
  // The frame's bars in creation order; bars join and leave through these two.
  const std::vector<CControlBar*>& GetControlBars() const { return m_listControlBars; }
  void AddControlBar(CControlBar* bar);
  void RemoveControlBar(CControlBar* bar);
  CView* GetActiveView() const { return m_pActiveView; }
  void SetActiveView(CView* view) { m_pActiveView = view; }
  CDocument* GetActiveDocument() const { return m_pActiveView ? m_pActiveView->GetDocument() : nullptr; }
  UINT GetResourceId() const { return m_nIDHelp; }

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Commands go to the active view first; the frame sees those the view leaves.
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

 protected:
  // Default: creates the view (OnCreateClient); 0 when it could be created, -1 otherwise.
  virtual int OnCreate(LPCREATESTRUCT cs);
  virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
  // Frames are deleted with their window; the application forgets a main window that goes.
  void PostNcDestroy() override;

  UINT m_nIDHelp = 0;

 private:
  std::vector<CControlBar*> m_listControlBars;
  DWORD m_dwDockStyle = 0;
  bool m_bLayoutDue = false;  // a delayed layout is posted and not yet done
  CCreateContext* m_pContext = nullptr;  // only while LoadFrame runs
  bool* m_pCreateSeen = nullptr;         // only while LoadFrame runs
  CView* m_pActiveView = nullptr;
};

// Makes the program's one document with its frame and view. The factories are what the
// program's classes (or a test's) construct; a null result is a failed creation.
class CSingleDocTemplate {
 public:
  using DocFactory = std::function<CDocument*()>;
  using FrameFactory = std::function<CFrameWnd*()>;
  using ViewFactory = std::function<CView*()>;

  CSingleDocTemplate(UINT resourceId, DocFactory doc, FrameFactory frame, ViewFactory view);
  ~CSingleDocTemplate();

  // Creates the document, then the frame (hidden, with its view), then runs OnNewDocument and
  // the view's OnInitialUpdate. The frame becomes the application's main window. Null when a
  // step fails; what was made is destroyed again.
  CDocument* OpenDocumentFile(const WCHAR* path);
  CDocument* GetDocument() const { return m_pDocument.get(); }
  CFrameWnd* GetFrame() const { return m_pFrame; }

 private:
  UINT m_nResourceId;
  DocFactory m_makeDoc;
  FrameFactory m_makeFrame;
  ViewFactory m_makeView;
  std::unique_ptr<CDocument> m_pDocument;
  CFrameWnd* m_pFrame = nullptr;  // deletes itself with its window
};
