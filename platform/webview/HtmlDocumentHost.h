// The DHTML surface of the web dialogs: a document loaded from a file or an HTML resource whose
// elements are filled by id, with clicks reported by element id. The host keeps every inner HTML
// set before the document finished loading (or while it has no view yet) and applies it when the
// document completes, so a hidden dialog needs no running engine.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/webview/WebView.h"

class IHtmlDocumentHost {
 public:
  virtual ~IHtmlDocumentHost() = default;
  // A page file (a path or a file:// address).
  virtual void LoadFromFile(const CString& path) = 0;
  // HTML text (a resource built into the program); relative names resolve against `baseUrl`.
  virtual void LoadFromResource(const CString& html, const CString& baseUrl) = 0;
  virtual void SetElementHtml(const CString& id, const CString& html) = 0;
  // What was last set for this id since the page was loaded ("" when nothing was).
  virtual CString GetElementHtml(const CString& id) const = 0;
  // The element's inner HTML as the document holds it now.
  virtual void ReadElementHtml(const CString& id, WebResultCallback done) = 0;
  virtual void RunScript(const CString& script, WebResultCallback done = {}) = 0;
  virtual void ReloadFrame(const CString& name) = 0;
  virtual bool IsDocumentComplete() const = 0;
};

class HtmlDocumentHost : public IHtmlDocumentHost {
 public:
  HtmlDocumentHost() = default;
  // The view shows the document from now on (null: none). The host chains its own completion
  // handler before the view's existing one; set the view's other events before or after.
  void AttachView(IWebView* view);
  IWebView* View() const { return view_; }

  void LoadFromFile(const CString& path) override;
  void LoadFromResource(const CString& html, const CString& baseUrl) override;
  void SetElementHtml(const CString& id, const CString& html) override;
  CString GetElementHtml(const CString& id) const override;
  void ReadElementHtml(const CString& id, WebResultCallback done) override;
  void RunScript(const CString& script, WebResultCallback done = {}) override;
  void ReloadFrame(const CString& name) override;
  bool IsDocumentComplete() const override { return view_ && complete_; }

  // Sets still waiting for the document, in the order made (one per id, the latest).
  std::vector<std::pair<CString, CString>> Pending() const;

 private:
  void Load(std::function<void()> start);
  void OnComplete();

  IWebView* view_ = nullptr;
  bool complete_ = false;
  // What is known of the page: each id's latest inner HTML; `pending_` keeps the order of ids
  // still to apply.
  std::map<CString, CString> values_;
  std::vector<CString> pending_;
  // A load asked for before the view existed.
  std::function<void()> deferredLoad_;
};
