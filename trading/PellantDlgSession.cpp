// The controller's session handlers (connect, login, failover, kick-out; callbacks, notices;
// timers, data updates, the dispatcher; real/demo switching; downloads). They are filled by the
// work on each of those areas; until then a message reaches an empty handler.
#include "trading/PellantDlg.h"

void CPellantDlg::MiniProductAction() {}
