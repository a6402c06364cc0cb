// The paint messages of the windows that draw their whole client themselves through a memory DC:
// nothing is erased first, so nothing flickers.
#pragma once

#include "controls/MemDCLy.h"
#include "platform/win/qt/WindowDC.h"
#include "platform/win/qt/Wnd.h"

// Stores `answer` for a handled message; TRUE, for the handler to return.
inline BOOL AnswerMessage(LRESULT* result, LRESULT answer = 0) {
  if (result) *result = answer;
  return TRUE;
}

// TRUE (with the answer in `result`) when `msg` is a background erase, which is skipped, or a
// paint: `draw(dc, client)` draws into a memory DC of the client's size that is then copied to
// the window. FALSE for every other message.
template <class Draw>
BOOL HandleBufferedPaint(CWnd& wnd, UINT msg, LRESULT* result, Draw&& draw) {
  if (msg == WM_ERASEBKGND) return AnswerMessage(result, TRUE);
  if (msg != WM_PAINT) return FALSE;
  {
    CPaintDC paint(&wnd);
    CRect client;
    wnd.GetClientRect(&client);
    CMemDCLy dc(&paint, &client);
    draw(static_cast<CDC&>(dc), static_cast<const CRect&>(client));
  }
  return AnswerMessage(result);
}
