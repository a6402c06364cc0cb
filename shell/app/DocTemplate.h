// The single-document creator of the program: CDocument, CView, CFrameWnd and the template that
// makes one of each (document, frame, view, in that order). Start-up creates the template; the
// main frame and the main view derive from the frame and view classes here.
#pragma once

#include <functional>
#include <memory>

#include "platform/win/qt/Wnd.h"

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
  CDocument* GetDocument() const { return m_pDocument; }
  virtual void OnInitialUpdate() {}
  CDocument* m_pDocument = nullptr;

 protected:
  // Views are deleted with their window.
  void PostNcDestroy() override { delete this; }
};

constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

// A top-level window that owns one view. Creation sends WM_CREATE, whose OnCreate creates the
// view from the context; an OnCreate that answers -1 fails the creation.
class CFrameWnd : public CWnd {
 public:
  // Creates the frame hidden (WS_VISIBLE is taken out of `style`). FALSE when the window could
  // not be created or OnCreate answered -1: the frame object is deleted then.
  virtual BOOL LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context);
  CView* GetActiveView() const { return m_pActiveView; }
  void SetActiveView(CView* view) { m_pActiveView = view; }
  CDocument* GetActiveDocument() const { return m_pActiveView ? m_pActiveView->GetDocument() : nullptr; }
  UINT GetResourceId() const { return m_nIDHelp; }

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  // Default: creates the view (OnCreateClient); 0 when it could be created, -1 otherwise.
  virtual int OnCreate(LPCREATESTRUCT cs);
  virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
  // Frames are deleted with their window.
  void PostNcDestroy() override { delete this; }

  UINT m_nIDHelp = 0;

 private:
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
