// CTickDrawLineMgr: the drawn-line manager of a chart family. For now its shared drawing cursors,
// loaded once by the main view's creation; the managers come with the drawn-line tools' work.
#pragma once

class CTickDrawLineMgr {
 public:
  // Loads the five drawing cursors of the family (the main view's creation).
  static void LoadCursors();
  // How often LoadCursors ran.
  static int CursorLoads();
};
