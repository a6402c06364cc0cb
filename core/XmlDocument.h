// CXmlDocument: the program's own small XML reader and writer, used for the trading calendars, the
// login's server-list reply, the swap-rate, reference-line and drawn-line files. Not thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/String.h"

// One indexed element. Record 0 stands for the whole document.
struct XmlElementPos {
  int start = 0;        // offset of the element's "<"
  int length = 0;       // to the end of the end tag (of the start tag for an empty or unended element)
  int startTagLen = 0;  // full ints: a start or end tag of any length is indexed correctly
  int endTagLen = 0;
  int level = 0;        // top-level elements 0, their children 1, ...
  int flags = 0;        // CXmlDocument::kFirstChild ...
  int parent = 0;
  int firstChild = 0;
  int next = 0;  // 0 for the last child
  int prev = 0;  // the first child's previous sibling is the last child

  bool operator==(const XmlElementPos&) const = default;
};

class CXmlDocument {
 public:
  enum : int {
    kFirstChild = 0x80000,
    kNotEnded = 0x100000,
    kHasError = 0x200000,   // an error was found inside the element
    kIllFormed = 0x800000,  // on record 0 only
  };
  // Elements open at once. No file or reply the program reads nests more than a few levels; a
  // text that nests deeper is cut there (ill-formed, the rest not indexed), which also bounds the
  // work an end tag and a missing end tag cost, so no text makes a parse take quadratic time.
  static constexpr int kMaxDepth = 256;

  // An empty document, already parsed (result text "Empty document").
  CXmlDocument();
  // A document over `text`, parsed at once; Parse may be called again later.
  explicit CXmlDocument(const CString& text);

  // Reads the whole file (UTF-8) into `doc`. Status "N bytes to M wide chars"; on failure false, `doc`
  // untouched and the system's error text in the status. Flags are passed back unchanged.
  static bool LoadFile(const CString& path, CString& doc, CString* status = nullptr, int* flags = nullptr);
  // Writes `doc` as UTF-8 without byte-order mark through a temporary file and a rename, so a failed
  // write leaves the old file whole. Status "N wide chars to M bytes", or false and the error text.
  static bool SaveFile(const CString& doc, const CString& path, CString* status = nullptr, int* flags = nullptr);

  // Rebuilds the index from the document text; true when well-formed (a root, no sibling, no error).
  // The result text keeps what it held before (a load status) in front of the new message.
  bool Parse();

  // The document text and the result text. A caller that changes the text directly calls Parse again.
  CString& DocText() { return m_strDoc; }
  CString& ResultText() { return m_strResult; }
  const CString& GetDoc() const { return m_strDoc; }
  const CString& GetResult() const { return m_strResult; }

  // Navigation. Each step clears the node offset and length.
  // Next sibling after the current element (from the parent's first child when none) named `name`
  // (any element for null or ""); it becomes current. Searches forward only.
  bool FindElement(const char16_t* name = nullptr);
  // Next child of the current element after the current child; it becomes the current child.
  bool FindChildElement(const char16_t* name = nullptr);
  bool IntoElement();
  bool OutOfElement();
  // Next element under `parent` after the sibling `after` (from the first child when 0) whose name
  // matches; it becomes current (so GetAttribute reads it). 0 when none, and then nothing changes.
  int FindElementUnder(int parent, int after, const char16_t* name);

  int GetParentPos() const { return m_iPosParent; }
  int GetCurrentPos() const { return m_iPos; }
  int GetChildPos() const { return m_iPosChild; }

  // The unescaped value of the current element's attribute; "" when there is none.
  CString GetAttribute(const char16_t* name) const;
  // Sets the attribute on element `index` (escaped, double-quoted) and keeps the index true.
  // False when the index is 0 or unknown, or no element is current.
  bool SetAttribute(int index, const char16_t* name, const CString& value);
  // Adds <name/> (or <name>text</name>) after the current element, or last under the current parent,
  // followed by CR LF; it becomes current. False only for an empty name.
  bool AddElement(const char16_t* name, const char16_t* text = nullptr);

  // The index as built (record 0 is the document); for checks and diagnostics.
  int GetElementCount() const { return int(m_pos.size()); }
  const XmlElementPos& GetElementPos(int index) const;

  static CString EscapeText(const CString& text, bool withQuotes);
  static CString UnescapeText(std::u16string_view text);
  // Bounds-checked UTF-8 decoding: invalid or cut-off sequences become "?", code point 0 ends the text.
  static CString Utf8ToUtf16(std::string_view bytes);
  // Surrogate pairs are joined; a lone surrogate becomes "?".
  static std::string Utf16ToUtf8(std::u16string_view text);

 private:
  struct Node;
  struct Attr;

  char16_t Ch(int i) const;
  std::u16string_view TagName(int index) const;
  void ParseNode(int& pos, Node& node) const;
  int ParseElements();
  void SetError(const CString& message);
  int NewRecord();
  void LinkLastChild(int parent, int index);
  void CloseNotEnded(int index, bool moveChildren);
  bool FindAttribute(int index, std::u16string_view name, Attr& found) const;
  bool IsEmptyElement(int index) const;
  void ReplaceText(int offset, int oldLen, const CString& text);
  void AdjustPositions(int offset, int oldLen, int diff);
  void ClearNode() { m_nNodeOffset = m_nNodeLength = 0; }

  CString m_strDoc;
  CString m_strResult;
  int m_iPosParent = 0;
  int m_iPos = 0;
  int m_iPosChild = 0;
  int m_nNodeType = 0;
  int m_nNodeOffset = 0;
  int m_nNodeLength = 0;
  std::vector<XmlElementPos> m_pos;  // its size is the next free index
};
