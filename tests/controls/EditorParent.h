// EditorParent: a window standing in for the grid under its in-place editors: it keeps their
// end (-176) and change (-199) notices, answers -199 as told and can act when an edit ends.
#pragma once

#include <functional>
#include <vector>

#include "controls/grid/GridNotify.h"
#include "platform/win/qt/Wnd.h"

struct EditNotice {
  UINT code;
  UINT_PTR id;
  UINT mask;
  int row, column;
  CString text;
  LONG data;
};

// The editor's parent, as the grid would be: keeps the editors' notices and answers -199.
class EditorParent : public CWnd {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_NOTIFY) {
      auto* n = reinterpret_cast<GridDisplayRequest*>(lParam);
      int code = int(n->hdr.code);
      if (code == GVN_ENDLABELEDIT || code == GVN_NUMERICEDIT) {
        notices.push_back({n->hdr.code, n->hdr.idFrom, n->item.mask, n->item.row, n->item.column, n->item.text,
                           n->item.data});
        *result = code == GVN_NUMERICEDIT ? numericAnswer : 0;
        if (code == GVN_ENDLABELEDIT && onEnd) onEnd();
        return TRUE;
      }
    }
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  std::vector<EditNotice> Ends() const {
    std::vector<EditNotice> out;
    for (const auto& n : notices)
      if (int(n.code) == GVN_ENDLABELEDIT) out.push_back(n);
    return out;
  }
  std::vector<EditNotice> notices;
  LRESULT numericAnswer = 0;
  std::function<void()> onEnd;
};
