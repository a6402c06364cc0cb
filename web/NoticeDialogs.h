// The set-up of the two notice dialogs the trading controller keeps: the latest-notice page
// (CWebPageDlg) and the message centre (CWebPageDlg1), both created hidden, centred and without
// parent, and found by the rest of the program through two process-wide slots. The holder answers
// the controller's INoticeDialogs calls and destroys both when it goes. UI thread.
#pragma once

#include <memory>

#include "trading/WebPageSeam.h"

class CWebPageDlg;
class CWebPageDlg1;

// The dialogs of the live holder; null when none exists.
CWebPageDlg* GetLatestNoticePage();
CWebPageDlg1* GetMessageCentre();

// Creates both dialogs into their slots and returns the holder over them.
std::unique_ptr<INoticeDialogs> CreateNoticeDialogs();
// After a language change, and only when the message centre exists: relabels each visible dialog.
void RefreshNoticeDialogs();
