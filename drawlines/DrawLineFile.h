// DrawLineFile: the file of one chart pane's drawn lines: UTF-8 XML without a root element, one
// empty "DrawLine" element per line in list order, under UserData/<account>/DrawLineData (K-line,
// per product, period and pane), FenShi_DrawLineData (intraday) or TickDrawLineData (tick). The
// drawn-line managers read it when their chart's product or period changes and rewrite it after
// every change of the pane's lines.
#pragma once

#include <cstddef>
#include <vector>

#include "drawlines/DrawLineItem.h"
#include "platform/win/String.h"

// The three chart families of the drawn lines; their index in KLineWndShared's per-family values.
enum class LineFamily { kKLine = 0, kIntraday = 1, kTick = 2 };

class DrawLineFile {
 public:
  // A file larger than this is not read (no pane holds that many lines): it counts as unreadable.
  static constexpr std::size_t kMaxFileBytes = 8u << 20;

  // The file of a pane for the current account: K-line "<product>_<period>.xml" for the main pane
  // and "<product>_<period>_<pane>.xml" for sub-pane 1..4; intraday and tick "<product>.xml" and
  // "<product>_<pane>.xml". False (logged) when the account name cannot be a folder. With
  // `forWriting` every missing folder level is made.
  static bool GetPath(LineFamily family, int productId, int periodCode, int pane, CString& path,
                      bool forWriting = false);

  // The file's text: the declaration line, then one element per line, each line ending CR LF.
  static CString MakeText(const std::vector<DrawLineItem>& lines);
  // The lines of every top-level "DrawLine" element of a document, also of an ill-formed one.
  // A missing number reads 0; a missing colour or an unreadable font keeps the previous
  // element's. Text lines get the draw colour `textXor` XOR their colour (0 keeps it).
  static std::vector<DrawLineItem> ParseText(const CString& doc, COLORREF textXor);

  enum class Read { kNoFile, kRead, kUnreadable };
  // Replaces `lines` by the file's lines (empty unless kRead). kUnreadable: something is at the
  // path but it cannot be read as a file (logged). A file that reads fewer lines than it holds
  // line elements is read as far as it goes, and logged.
  static Read Load(const CString& path, std::vector<DrawLineItem>& lines, COLORREF textXor);
  // Writes the lines through a temporary file and a rename; a file at the path that cannot be
  // read is first moved aside to "<name>.unreadable", one that reads fewer lines than it holds
  // elements to "<name>.damaged", so nothing the user had is overwritten (when it cannot be moved,
  // nothing is written). False, with a level-2 log line naming the path and the error, when the
  // write failed: the old file stays as it was.
  static bool Save(const CString& path, const std::vector<DrawLineItem>& lines);
};
