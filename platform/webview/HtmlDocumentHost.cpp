/*
 * Fills a page's elements by id whether or not the page is ready. Without a view, the latest load
 * waits in deferredLoad_ until AttachView runs it. SetElementHtml records the value and either
 * passes it to the view or queues the id, and OnComplete later applies the queue.
 */
#include "platform/webview/HtmlDocumentHost.h"

#include <algorithm>

void HtmlDocumentHost::AttachView(IWebView* view) {
  view_ = view;
  complete_ = false;
  if (!view_) return;
  auto previous = view_->Events().documentComplete;
  // The handler captures this, so the host must live as long as the view can raise the event.
  // OnComplete runs first, so the previous handler is called after the queued elements went to the
  // view.
  view_->Events().documentComplete = [this, previous](const CString& url) {
    OnComplete();
    if (previous) previous(url);
  };
  if (deferredLoad_) {
    auto load = std::move(deferredLoad_);
    deferredLoad_ = nullptr;
    load();
  }
}

void HtmlDocumentHost::Load(std::function<void()> start) {
  complete_ = false;
  if (!view_) {
    deferredLoad_ = std::move(start);
    return;
  }
  start();
}

void HtmlDocumentHost::LoadFromFile(const CString& path) {
  Load([this, path] { view_->Navigate(path); });
}

void HtmlDocumentHost::LoadFromResource(const CString& html, const CString& baseUrl) {
  Load([this, html, baseUrl] { view_->LoadHtml(html, baseUrl); });
}

void HtmlDocumentHost::SetElementHtml(const CString& id, const CString& html) {
  values_[id] = html;
  if (view_ && complete_) {
    view_->SetElementInnerHtml(id, html);
    return;
  }
  // Setting a=1, b=2, a=3 leaves the queue a, b, and a is applied once, with 3.
  if (std::find(pending_.begin(), pending_.end(), id) == pending_.end()) pending_.push_back(id);
}

CString HtmlDocumentHost::GetElementHtml(const CString& id) const {
  auto it = values_.find(id);
  return it == values_.end() ? CString() : it->second;
}

void HtmlDocumentHost::ReadElementHtml(const CString& id, WebResultCallback done) {
  if (!view_ || !complete_) {
    auto it = values_.find(id);
    if (done) done(it != values_.end(), it != values_.end() ? it->second : CString());
    return;
  }
  view_->GetElementInnerHtml(id, std::move(done));
}

void HtmlDocumentHost::RunScript(const CString& script, WebResultCallback done) {
  // A script asked for too early is dropped, not queued, and done hears false at once.
  if (!view_ || !complete_) {
    if (done) done(false, CString());
    return;
  }
  view_->RunScript(script, std::move(done));
}

void HtmlDocumentHost::ReloadFrame(const CString& name) {
  if (view_ && complete_) view_->ReloadFrame(name);
}

std::vector<std::pair<CString, CString>> HtmlDocumentHost::Pending() const {
  std::vector<std::pair<CString, CString>> out;
  for (const CString& id : pending_) out.emplace_back(id, values_.at(id));
  return out;
}

void HtmlDocumentHost::OnComplete() {
  // The flag is set and the queue emptied before the loop, so a set made during it goes straight
  // to the view.
  complete_ = true;
  auto ids = std::move(pending_);
  pending_.clear();
  for (const CString& id : ids) view_->SetElementInnerHtml(id, values_[id]);
}
