// CRichEditCtrl: formatted text (bold, italic, underline, size, colour and face of the
// selection), positions under a point, scrolling, undo and the clipboard operations.
// EN_CHANGE reaches the parent only while the event mask has ENM_CHANGE.
#pragma once

#include "platform/win/qt/Edit.h"

// Message numbers private to the control, counted up from WM_USER. The EX selection messages pass
// a CHARRANGE by pointer in lParam, unlike EM_SETSEL and EM_GETSEL, which use both parameters.
constexpr UINT EM_CANPASTE = WM_USER + 50;
constexpr UINT EM_EXGETSEL = WM_USER + 52;
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
constexpr UINT EM_GETTEXTLENGTHEX = WM_USER + 95;

// Bits that can be combined in the event mask. The control starts with ENM_NONE, so a parent that
// wants EN_CHANGE must have ENM_CHANGE set first.
constexpr DWORD ENM_NONE = 0x00000000;
constexpr DWORD ENM_CHANGE = 0x00000001;
constexpr DWORD ENM_UPDATE = 0x00000002;
constexpr DWORD ENM_SELCHANGE = 0x00080000;

// SCF_DEFAULT is zero and cannot be tested as a bit; when setting a format it is what remains when
// neither of the other two is present.
constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_ALL = 0x0004;

// CFM bits say which parts of a CHARFORMAT2W count, and CFE bits give the on or off value. Turning
// bold off therefore takes CFM_BOLD in dwMask with CFE_BOLD absent from dwEffects; leaving out
// CFM_BOLD keeps bold unchanged.
constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_BACKCOLOR = 0x04000000;
constexpr DWORD CFM_CHARSET = 0x08000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFM_WEIGHT = 0x00400000;
constexpr DWORD CFE_BOLD = 0x00000001;
constexpr DWORD CFE_ITALIC = 0x00000002;
constexpr DWORD CFE_UNDERLINE = 0x00000004;
constexpr DWORD CFE_STRIKEOUT = 0x00000008;
// Has the same value as CFM_COLOR but belongs in dwEffects, where it overrides crTextColor.
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;

// Character positions, with cpMax one past the last selected character: 2 and 5 cover three
// characters. When setting, 0 and -1 select the whole text.
struct CHARRANGE {
  LONG cpMin = 0;
  LONG cpMax = 0;
};

// Passed by pointer in both directions. Reading overwrites the mask, effects, height, text colour
// and face name and leaves the other fields as the caller had them. Writing applies only what
// dwMask names.
struct CHARFORMAT2W {
  UINT cbSize = sizeof(CHARFORMAT2W);
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  LONG yHeight = 0;  // twips (1/20 point)
  LONG yOffset = 0;
  COLORREF crTextColor = 0;
  BYTE bCharSet = 0;
  BYTE bPitchAndFamily = 0;
  // At most 31 characters and a closing null.
  WCHAR szFaceName[32] = {};
  WORD wWeight = 0;
  SHORT sSpacing = 0;
  COLORREF crBackColor = 0;
  DWORD lcid = 0;
  DWORD dwReserved = 0;
  SHORT sStyle = 0;
  WORD wKerning = 0;
  BYTE bUnderlineType = 0;
  BYTE bAnimation = 0;
  BYTE bRevAuthor = 0;
  BYTE bReserved1 = 0;
};
using CHARFORMAT2 = CHARFORMAT2W;
using CHARFORMATW = CHARFORMAT2W;
using CHARFORMAT = CHARFORMAT2W;

// The point that EM_CHARFROMPOS reads through lParam, in client coordinates.
struct POINTL {
  LONG x = 0;
  LONG y = 0;
};

// A thin wrapper without state of its own: each method sends a message to the window and converts
// the answer. Structures go by address and need to live only for the duration of the call.
class CRichEditCtrl : public CWnd {
 public:
  using CWnd::Create;
  // The using line keeps the Create overloads of CWnd visible, which this one would otherwise
  // hide.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetSel(long start, long end) { SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end)); }
  void SetSel(CHARRANGE& cr) { SendMessage(EM_EXSETSEL, 0, LPARAM(&cr)); }
  void GetSel(long& start, long& end) const;
  void GetSel(CHARRANGE& cr) const { SendMessage(EM_EXGETSEL, 0, LPARAM(&cr)); }
  void ReplaceSel(const WCHAR* text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, LPARAM(text)); }
  // Returns the mask the control wrote into cf, so both tell which fields were filled.
  DWORD GetSelectionCharFormat(CHARFORMAT2W& cf) const {
    return DWORD(SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&cf)));
  }
  BOOL SetSelectionCharFormat(CHARFORMAT2W& cf) { return BOOL(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&cf))); }
  DWORD GetDefaultCharFormat(CHARFORMAT2W& cf) const { return DWORD(SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, LPARAM(&cf))); }
  BOOL SetDefaultCharFormat(CHARFORMAT2W& cf) { return BOOL(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, LPARAM(&cf))); }
  // The character index under a client point; -1 when the point is past the text.
  int CharFromPos(CPoint pt) const;
  int GetFirstVisibleLine() const { return int(SendMessage(EM_GETFIRSTVISIBLELINE)); }
  // The message takes its arguments the other way round: chars in wParam and lines in lParam.
  // Positive lines move towards the end of the text.
  BOOL LineScroll(int lines, int chars = 0) { return BOOL(SendMessage(EM_LINESCROLL, WPARAM(chars), LPARAM(lines))); }
  int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
  // The default of -1 asks for the start of the line that holds the caret.
  int LineIndex(int line = -1) const { return int(SendMessage(EM_LINEINDEX, WPARAM(line))); }
  long GetTextLength() const { return long(SendMessage(WM_GETTEXTLENGTH)); }
  BOOL Undo() { return BOOL(SendMessage(EM_UNDO)); }
  BOOL CanUndo() const { return BOOL(SendMessage(EM_CANUNDO)); }
  BOOL CanPaste(UINT format = 0) const { return BOOL(SendMessage(EM_CANPASTE, format)); }
  void Cut() { SendMessage(WM_CUT); }
  void Copy() { SendMessage(WM_COPY); }
  void Paste() { SendMessage(WM_PASTE); }
  void Clear() { SendMessage(WM_CLEAR); }
  // Returns the previous mask.
  DWORD SetEventMask(DWORD mask) { return DWORD(SendMessage(EM_SETEVENTMASK, 0, LPARAM(mask))); }
  DWORD GetEventMask() const { return DWORD(SendMessage(EM_GETEVENTMASK)); }
  // With useSystem set, color is ignored and the system window colour is used. Returns the
  // previous background.
  COLORREF SetBackgroundColor(BOOL useSystem, COLORREF color) {
    return COLORREF(SendMessage(EM_SETBKGNDCOLOR, WPARAM(useSystem), LPARAM(color)));
  }
  BOOL SetReadOnly(BOOL readOnly = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, WPARAM(readOnly))); }
  void LimitText(long maxChars = 0) { SendMessage(EM_LIMITTEXT, WPARAM(maxChars)); }
};
