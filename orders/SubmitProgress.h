// The submit animation the order dialogs share: one program-wide step counter and the three
// progress texts it cycles through, and the trade sounds they play after a result.
#pragma once

#include "platform/win/String.h"

// Raised by each animation tick of a submitting dialog; its value modulo 3 picks the text.
extern int SubmitAnimationStep;

// "提交中.  ", "提交中.. " or "提交中..." (nine characters each) for the step.
CString SubmitProgressText(int step);

// The sounds by last-sound kind: 0 deal opened, 1 position closed, 2 pending order, 3 stops set.
// Records the kind in the current user, writes "play %d\n" to standard output and, while the
// user's sound switch is on, plays the file asynchronously without stopping a playing sound.
void PlayTradeSound(int kind);
