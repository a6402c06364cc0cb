/*
 * Parses XML text into a flat vector of position records and edits text and records together,
 * without parsing again. ParseNode cuts the text into nodes, ParseElements links the elements
 * among them into a tree by index, and Parse resets the position and judges the result. Record 0
 * is the document, so index 0 also means "none" in every link. The navigation methods move three
 * indices, parent, current and child, which attribute reads and AddElement then work from. Each
 * edit replaces text first, then shifts the stored offsets, so the two must stay in step.
 */
#include "core/XmlDocument.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/win/CrtNumbers.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace {

// The values from 0 up come from the markup found; the two negative ones report a broken node and
// the end of the text. ParseElements acts on start tags, end tags and the negative ones and passes
// over the rest.
enum NodeType : int {
  kEndTag = 0,
  kStartTag = 1,
  kText = 2,
  kWhiteSpace = 4,
  kCData = 8,
  kProcessing = 16,
  kComment = 32,
  kDocType = 64,
  kError = -1,
  kEndOfDoc = -2,
};

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Takes every unit above 0x40 except 0x5B to 0x60, so letters and all non-ASCII units pass, while
// digits, "-" and "." do not. "_" is 0x5F, inside the excluded range, which is why it is accepted
// beforehand.
bool IsNameStart(char16_t c) {
  if (c == u':' || c == u'_') return true;
  return c > 0x40 && !(c >= 0x5B && c <= 0x60);
}

// The zero that Ch gives past the end counts as an end too; without it the name loops would run on
// for ever in a text cut inside a name.
bool EndsName(char16_t c) { return c == 0 || IsSpace(c) || c == u'/' || c == u'>'; }

// The stored name matches when it is the start of the wanted name and the wanted name ends there or
// goes on with a separator, so "DrawLine" finds DrawLine but neither DrawLines nor Draw.
bool NameMatches(std::u16string_view stored, std::u16string_view wanted) {
  // The order of the arguments matters: only `wanted` may be longer. A wanted "Item[2]" or "Item
  // x" selects on "Item" alone, and what follows the separator is ignored.
  if (stored.empty() || wanted.size() < stored.size() || wanted.compare(0, stored.size(), stored) != 0) return false;
  if (wanted.size() == stored.size()) return true;
  char16_t c = wanted[stored.size()];
  return c == u' ' || c == u'=' || c == u'/' || c == u'[' || c == u']';
}

// Turns a null name into an empty view. The find methods read that as "any element", while
// SetAttribute and FindAttribute refuse it.
std::u16string_view View(const char16_t* s) { return s ? std::u16string_view(s) : std::u16string_view(); }

// The system's text for an error number, cut at its first line break.
CString ErrorText(int error) {
  // The GNU strerror_r returns a pointer that need not be `buf`, so the result is read through
  // `text`.
  char buf[256];
  const char* text = strerror_r(error, buf, sizeof buf);
  std::string s = text ? text : "";
  auto cut = s.find_first_of("\r\n");
  if (cut != std::string::npos) s.resize(cut);
  return CString::FromUtf8(s);
}

// One UTF-8 character from bytes[i...]; -1 when invalid. Never reads at or past `n`; a byte without
// the top bit inside a sequence is left for the next character.
int DecodeUtf8Char(const unsigned char* bytes, int n, int& i) {
  // The lead byte tells how many bytes follow and gives the top bits. E4 BD A0: bit 0x10 of E4 is
  // clear, so two follow and cp starts at 4; BD makes it 0x13D and A0 makes it 0x4F60.
  unsigned c = bytes[i++];
  if (c < 0x80) return int(c);
  int more;
  unsigned cp;
  if (!(c & 0x20)) {
    more = 1, cp = c & 0x1F;
  } else if ((c & 0x18) == 0x18) {
    return -1;
  } else if (c & 0x10) {
    // Three more bytes can carry values up to 0x1FFFFF, beyond Unicode, so Utf8ToUtf16 checks the
    // upper bound itself.
    more = 3, cp = c & 0x07;
  } else {
    more = 2, cp = c & 0x0F;
  }
  while (more-- > 0) {
    if (i >= n) return -1;  // cut off by the end of the bytes
    unsigned b = bytes[i];
    if (!(b & 0x80)) return -1;
    cp = (cp << 6) | (b & 0x3F);
    ++i;
  }
  return int(cp);
}

// Writes the shortest form for the value: 0x20AC is above 0x7FF, so it takes three bytes, E2 82
// AC. The caller has already joined surrogate pairs and replaced lone halves, so neither arrives
// here.
void EncodeUtf8Char(unsigned cp, std::string& out) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp <= 0xFFFF) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// GetElementPos returns a reference, so the answer for a bad index has to outlive the call.
const XmlElementPos kNoElement{};

}  // namespace

// One node found by the tokenizer: its type, place, and the tag name or the error message.
struct CXmlDocument::Node {
  int type = kEndOfDoc;
  int start = 0;
  int length = 0;
  bool empty = false;  // a start tag closed by "/>"
  CString name;
};

// One attribute of a start tag: where its name and its value token (with any quotes) lie.
struct CXmlDocument::Attr {
  int nameStart = 0;
  // Stays 0 as long as FindAttribute finds nothing; SetAttribute uses that to tell an attribute
  // without "=" from a missing one.
  int nameLen = 0;
  bool hasValue = false;
  int valueStart = 0;  // the token, quotes included
  int valueLen = 0;
  bool quoted = false;
};

// Parsing the empty text creates record 0, which AddElement needs as the parent of a first element
// in a new document.
CXmlDocument::CXmlDocument() { Parse(); }

// The verdict of Parse is dropped here; a caller learns of a bad text from the message left in
// m_strResult.
CXmlDocument::CXmlDocument(const CString& text) : m_strDoc(text) { Parse(); }

const XmlElementPos& CXmlDocument::GetElementPos(int index) const {
  return index >= 0 && index < int(m_pos.size()) ? m_pos[std::size_t(index)] : kNoElement;
}

// Answers 0 outside the text, so the scanning loops can look ahead and behind without bounds
// checks. A zero unit inside the text therefore ends the document as well.
char16_t CXmlDocument::Ch(int i) const {
  return i >= 0 && i < m_strDoc.GetLength() ? m_strDoc.GetAt(i) : char16_t(0);
}

std::u16string_view CXmlDocument::TagName(int index) const {
  const XmlElementPos& e = GetElementPos(index);
  // Record 0 is the document and has no tag, so it gives an empty name like an index out of range.
  // The view returned below points into m_strDoc and goes stale with the next ReplaceText.
  if (index <= 0 || index >= int(m_pos.size())) return {};
  int begin = e.start + 1, end = begin;
  while (!EndsName(Ch(end))) ++end;
  return std::u16string_view(m_strDoc.GetString() + begin, std::size_t(end - begin));
}

// ---------------------------------------------------------------- files

bool CXmlDocument::LoadFile(const CString& path, CString& doc, CString* status, int* flags) {
  // The "e" in the mode is the glibc close-on-exec flag: a program started meanwhile does not
  // inherit the file.
  std::FILE* f = std::fopen(ResolvePath(path).c_str(), "rbe");
  if (!f) {
    if (status) *status = ErrorText(errno);
    return false;
  }
  std::string bytes;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  // The error number is saved before fclose, which may change errno. On either failure `doc` keeps
  // its old content.
  int readError = std::ferror(f) ? (errno ? errno : EIO) : 0;
  std::fclose(f);
  if (readError) {
    if (status) *status = ErrorText(readError);
    return false;
  }
  doc = Utf8ToUtf16(bytes);
  if (status) status->Format(u"%s%d bytes to %d wide chars", u"", int(bytes.size()), doc.GetLength());
  return true;
}

bool CXmlDocument::SaveFile(const CString& doc, const CString& path, CString* status, int* flags) {
  std::string bytes = Utf16ToUtf8(doc.Str());
  // Cleared so that a failure which sets no errno is reported as EIO and not as some earlier,
  // unrelated error.
  errno = 0;
  if (!AtomicWriteFile(path, bytes)) {
    int error = errno ? errno : EIO;
    if (status) *status = ErrorText(error);
    return false;
  }
  if (status) status->Format(u"%d wide chars to %s%d bytes", doc.GetLength(), u"", int(bytes.size()));
  return true;
}

CString CXmlDocument::Utf8ToUtf16(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  int n = int(bytes.size());
  std::u16string out;
  // Enough for any input: no sequence gives more UTF-16 units than it has bytes, the longest being
  // four bytes for two units.
  out.reserve(bytes.size());
  int i = 0;
  while (i < n) {
    int cp = DecodeUtf8Char(p, n, i);
    // A zero character ends the conversion, and whatever follows it in the bytes is dropped.
    if (cp == 0) break;
    if (cp < 0 || cp > 0x10FFFF) {
      out += u'?';
    } else if (cp >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper ten bits 0x3D
      // give D83D and whose lower ten bits 0x200 give DE00.
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return CString(std::move(out));
}

std::string CXmlDocument::Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  // Three bytes per unit is the upper bound: one unit needs at most three, and a pair needs four
  // for its two units.
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned u = text[i];
    if (u >= 0xD800 && u <= 0xDFFF) {
      // Only a high unit followed by a low unit forms a character; anything else would swallow
      // the unit behind it.
      if (u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        u = 0x10000 + ((u - 0xD800) << 10) + (unsigned(text[i + 1]) - 0xDC00);
        ++i;
      } else {
        u = u'?';
      }
    }
    EncodeUtf8Char(u, out);
  }
  return out;
}

// ---------------------------------------------------------------- escapes

CString CXmlDocument::EscapeText(const CString& text, bool withQuotes) {
  // Attribute values are written between double quotes and so pass withQuotes; element text passes
  // false and keeps its quotes readable. "&" is replaced in both, or UnescapeText would read a
  // literal "&lt;" back as "<".
  std::u16string out;
  out.reserve(std::size_t(text.GetLength()) + 16);
  for (char16_t c : text.Str()) {
    switch (c) {
      case u'<': out += u"&lt;"; break;
      case u'&': out += u"&amp;"; break;
      case u'>': out += u"&gt;"; break;
      case u'\'':
        if (withQuotes) out += u"&apos;";
        else out += c;
        break;
      case u'"':
        if (withQuotes) out += u"&quot;";
        else out += c;
        break;
      default: out += c;
    }
  }
  return CString(std::move(out));
}

CString CXmlDocument::UnescapeText(std::u16string_view text) {
  static const struct {
    std::u16string_view name;
    char16_t ch;
  } kEntities[] = {{u"lt;", u'<'}, {u"amp;", u'&'}, {u"gt;", u'>'}, {u"apos;", u'\''}, {u"quot;", u'"'}};
  // One pass, and what has been written is not looked at again, so "&amp;lt;" gives "&lt;" and not
  // "<".
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char16_t c = text[i];
    if (c != u'&') {
      out += c;
      ++i;
      continue;
    }
    std::u16string_view rest = text.substr(i + 1);
    bool done = false;
    for (const auto& e : kEntities) {
      if (rest.substr(0, e.name.size()) == e.name) {
        out += e.ch;
        i += 1 + e.name.size();
        done = true;
        break;
      }
    }
    if (!done && rest.size() >= 2 && rest[0] == u'#') {
      // "&#" then up to 7 characters and ";": a decimal reference, or hexadecimal after "&#x".
      std::size_t semi = rest.find(u';', 1);
      // `rest` begins at "#", so a semicolon at index 8 leaves room for seven characters. For
      // "&#x4F60;" it is at 6, the digits are the four from index 2, and `i` moves on by 1 + 6 + 1
      // = 8, the whole reference.
      if (semi != std::u16string_view::npos && semi <= 8) {
        bool hex = rest[1] == u'x';
        std::u16string digits(rest.substr(hex ? 2 : 1, semi - (hex ? 2 : 1)));
        long value = wcstol(digits.c_str(), nullptr, hex ? 16 : 10);
        // A reference without digits also converts to 0, so "&#;" is refused here and stays in the
        // text as written.
        if (value > 0 && value <= 0x10FFFF) {
          if (value >= 0x10000) {  // a character beyond the 16-bit range keeps its whole value
            value -= 0x10000;
            out += char16_t(0xD800 + (value >> 10));
            out += char16_t(0xDC00 + (value & 0x3FF));
          } else {
            out += char16_t(value);
          }
          i += 1 + semi + 1;
          done = true;
        }
      }
    }
    // An unknown or bare "&" is kept as it is and scanning goes on right behind it, so "&foo;"
    // comes through whole.
    if (!done) {
      out += u'&';
      ++i;
    }
  }
  return CString(std::move(out));
}

// ---------------------------------------------------------------- tokenizer

void CXmlDocument::ParseNode(int& pos, Node& node) const {
  // Kept apart because `pos` is a reference that finish() moves to the end of the node; offsets in
  // messages and the length are counted from here.
  const int start = pos;
  node = Node();
  node.start = start;

  auto finish = [&](int type, int end) {
    node.type = type;
    node.length = end - start;
    pos = end;
  };
  // A rule was broken: the node runs to the next ">", or stops before the next "<".
  auto incorrect = [&](const char16_t* what) {
    node.name.Format(u"Incorrect %s at offset %d", what, start);
    // Starting one unit in guarantees progress. In "<<a>" the first "<" becomes an error node of
    // length 1 and "<a>" is still read as a tag; "<1a>" is consumed whole.
    int i = start + 1;
    while (Ch(i) && Ch(i) != u'>' && Ch(i) != u'<') ++i;
    finish(kError, Ch(i) == u'>' ? i + 1 : i);
  };
  // The text ended inside the node.
  auto unterminated = [&](const char16_t* kind, int end) {
    node.name.Format(u"%s at offset %d unterminated", kind, start);
    finish(kError, end);
  };
  // Index of the ">" that closes a multi-character marker (the two characters `a`, `b` before it),
  // searched from `from`; the marker lies wholly at or after `from`. -1 at the end of the text.
  auto findMarker = [&](int from, char16_t a, char16_t b) {
    // Starting two units in keeps the opening marker from serving as the closing one: in "<!-->"
    // the two hyphens belong to the opening, so the comment goes on. With `a` zero only the unit
    // before ">" is compared.
    for (int i = from + 2; Ch(i); ++i) {
      if (Ch(i) == u'>' && Ch(i - 1) == b && (a == 0 || Ch(i - 2) == a)) return i;
    }
    return -1;
  };
  // Index of the ">" that ends a declaration, skipping quoted strings; -1 at the end of the text.
  auto findDeclEnd = [&](int from) {
    char16_t quote = 0;
    for (int i = from; Ch(i); ++i) {
      char16_t c = Ch(i);
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == u'"' || c == u'\'') {
        quote = c;
      } else if (c == u'>') {
        return i;
      }
    }
    return -1;
  };

  auto textEnd = [&](int i) {
    while (Ch(i)) ++i;
    return i;
  };

  char16_t c = Ch(start);
  if (c == 0) {
    node.type = kEndOfDoc;
    return;
  }
  // Text runs up to the next "<", and one unit that is no white space makes the whole run kText.
  if (c != u'<') {
    int type = IsSpace(c) ? kWhiteSpace : kText;
    int i = start;
    for (; Ch(i) && Ch(i) != u'<'; ++i) {
      if (!IsSpace(Ch(i))) type = kText;
    }
    finish(type, i);
    return;
  }

  char16_t c1 = Ch(start + 1);
  if (c1 == 0) {
    unterminated(u"tag", start + 1);
  } else if (c1 == u'!') {
    char16_t c2 = Ch(start + 2);
    if (c2 == u'-') {
      if (Ch(start + 3) != u'-') return incorrect(u"comment tag");
      int end = findMarker(start + 4, u'-', u'-');
      if (end < 0) return unterminated(u"Comment", textEnd(start));
      finish(kComment, end + 1);
    } else if (c2 == u'[') {
      if (Ch(start + 3) != u'C') return incorrect(u"tag");
      int end = findMarker(start + 4, u']', u']');
      if (end < 0) return unterminated(u"CDATA Section", textEnd(start));
      finish(kCData, end + 1);
    } else if (c2 == u'D') {
      // A document type: nested "<!" declarations and comments may hold ">" of their own.
      int i = start + 3;
      for (;;) {
        char16_t d = Ch(i);
        if (d == 0) return unterminated(u"Doctype", i);
        if (d == u'>') break;
        if (d == u'<' && Ch(i + 1) == u'!') {
          // Jumps over a nested declaration with its own ">". In "<!DOCTYPE a [<!ELEMENT b (c)>]>"
          // the first ">" belongs to ELEMENT and is passed, so the last one ends the node.
          int end = (Ch(i + 2) == u'-' && Ch(i + 3) == u'-') ? findMarker(i + 4, u'-', u'-') : findDeclEnd(i + 2);
          if (end < 0) return unterminated(u"Doctype", textEnd(start));
          i = end + 1;
          continue;
        }
        ++i;
      }
      finish(kDocType, i + 1);
    } else if (c2 == u'E' || c2 == u'A' || c2 == u'N') {
      int end = findDeclEnd(start + 3);
      if (end < 0) return unterminated(u"Doctype", textEnd(start));
      finish(kDocType, end + 1);
    } else {
      incorrect(u"! tag");
    }
  } else if (c1 == u'/') {
    // The name ends at white space, "/" or ">", and what stands between it and ">" is ignored:
    // "</a >" closes a.
    int i = start + 2;
    while (!EndsName(Ch(i))) ++i;
    node.name = CString(m_strDoc.GetString() + start + 2, i - (start + 2));
    while (Ch(i) && Ch(i) != u'>') ++i;
    if (!Ch(i)) return unterminated(u"Element end tag", i);
    finish(kEndTag, i + 1);
  } else if (c1 == u'?') {
    int i = start + 2;
    while (!EndsName(Ch(i)) && Ch(i) != u'?') ++i;
    node.name = CString(m_strDoc.GetString() + start + 2, i - (start + 2));
    int end = findMarker(start + 1, 0, u'?');  // "?>" behind the opening "<?"
    if (end < 0) return unterminated(u"Processing instruction", textEnd(start));
    finish(kProcessing, end + 1);
  } else if (IsNameStart(c1)) {
    const int nameEnd = [&] {
      int i = start + 1;
      while (!EndsName(Ch(i))) ++i;
      return i;
    }();
    node.name = CString(m_strDoc.GetString() + start + 1, nameEnd - (start + 1));
    // Attribute values are tracked so that a ">" inside quotes does not end the tag.
    bool afterEqual = false, unquoted = false;
    char16_t quote = 0;
    int i = nameEnd;
    for (;; ++i) {
      char16_t d = Ch(i);
      if (d == 0) return unterminated(u"Element tag", i);
      if (quote) {
        if (d == quote) quote = 0;
        continue;
      }
      // In an unquoted value a "/" is part of the value and only white space or ">" ends it. So
      // "<a x=1/>" is a start tag that still needs an end tag, in line with FindAttribute, which
      // reads the value as "1/".
      if (unquoted) {
        if (IsSpace(d)) unquoted = false;
        else if (d != u'>') continue;
      }
      if (d == u'>') break;
      if (d == u'=') {
        // Stays set over white space, so the quote in x = "a>b" is still recognised as the start
        // of the value.
        afterEqual = true;
      } else if (afterEqual && !IsSpace(d)) {
        afterEqual = false;
        if (d == u'"' || d == u'\'') quote = d;
        else unquoted = true;
      }
    }
    // Empty when the ">" follows a "/" that follows white space, a quote or the name itself.
    if (Ch(i - 1) == u'/') {
      char16_t before = Ch(i - 2);
      node.empty = i - 1 == nameEnd || IsSpace(before) || before == u'"' || before == u'\'';
    }
    finish(kStartTag, i + 1);
  } else {
    incorrect(u"tag name character");
  }
}

// ---------------------------------------------------------------- index

int CXmlDocument::NewRecord() {
  // Growing the vector can move all records, so a reference into m_pos taken before this call must
  // not be used after it. The callers fetch theirs afterwards.
  m_pos.emplace_back();
  return int(m_pos.size()) - 1;
}

void CXmlDocument::SetError(const CString& message) {
  // The first message of a parse wins; later ones are dropped.
  if (m_strResult.IsEmpty()) m_strResult = message;
}

void CXmlDocument::LinkLastChild(int parent, int index) {
  // The `prev` of a first child holds the last child, so appending needs no walk along the list.
  // With children 2, 5 and 7, record 2 has prev 7, 5 has prev 2 and 7 has next 0; a single child
  // has itself as prev.
  XmlElementPos& p = m_pos[std::size_t(parent)];
  XmlElementPos& e = m_pos[std::size_t(index)];
  e.parent = parent;
  e.next = 0;
  if (!p.firstChild) {
    p.firstChild = index;
    e.prev = index;
    e.flags |= kFirstChild;
  } else {
    XmlElementPos& first = m_pos[std::size_t(p.firstChild)];
    int last = first.prev;
    m_pos[std::size_t(last)].next = index;
    e.prev = last;
    first.prev = index;
  }
}

// Closes an element that has no end tag: it spans only its start tag. With `moveChildren` its
// children follow it as siblings under its parent, keeping their level numbers.
void CXmlDocument::CloseNotEnded(int index, bool moveChildren) {
  XmlElementPos& e = m_pos[std::size_t(index)];
  e.flags |= kNotEnded;
  e.length = e.startTagLen;
  if (e.flags & kHasError) m_pos[std::size_t(e.parent)].flags |= kHasError;
  if (!moveChildren || !e.firstChild) return;

  int first = e.firstChild;
  // Read before first.prev is overwritten below, since that is where the last child is stored. For
  // "<a><b><c/></a>", b keeps only its start tag and c becomes the sibling after it; c is then
  // also the last child of a.
  int last = m_pos[std::size_t(first)].prev;
  for (int c = first; c; c = m_pos[std::size_t(c)].next) m_pos[std::size_t(c)].parent = e.parent;
  m_pos[std::size_t(first)].flags &= ~kFirstChild;
  int oldNext = e.next;
  e.next = first;
  e.firstChild = 0;
  m_pos[std::size_t(first)].prev = index;
  m_pos[std::size_t(last)].next = oldNext;
  if (oldNext) {
    m_pos[std::size_t(oldNext)].prev = last;
  } else {
    XmlElementPos& parent = m_pos[std::size_t(m_pos[std::size_t(index)].parent)];
    m_pos[std::size_t(parent.firstChild)].prev = last;
  }
}

int CXmlDocument::ParseElements() {
  struct Open {
    int index;
    CString name;
  };
  // Emptied so that SetError takes the first message of this run; Parse has put the old text
  // aside.
  m_strResult.Empty();
  std::vector<Open> stack;
  stack.reserve(6);
  Node node;
  int pos = 0;
  // With nothing open this is 0, so roots are linked to the document and errors outside any
  // element are flagged there.
  auto innermost = [&] { return stack.empty() ? 0 : stack.back().index; };
  for (;;) {
    ParseNode(pos, node);
    switch (node.type) {
      case kStartTag: {
        if (int(stack.size()) >= kMaxDepth) {
          m_pos[0].flags |= kIllFormed;
          m_pos[std::size_t(innermost())].flags |= kHasError;
          SetError(FormatString(u"Element at offset %d nested deeper than %d levels", node.start, int(kMaxDepth)));
          // Skips the remaining text, so the next round takes the end-of-document branch and
          // closes everything still open.
          pos = m_strDoc.GetLength();  // the next node is the end of the document
          break;
        }
        int index = NewRecord();
        LinkLastChild(innermost(), index);
        XmlElementPos& e = m_pos[std::size_t(index)];
        e.level = int(stack.size());
        e.start = node.start;
        e.startTagLen = node.length;
        // An empty element is complete at once and never goes on the stack; any other gets its
        // length when its end tag arrives or when it is closed without one.
        if (node.empty) e.length = node.length;
        else stack.push_back({index, node.name});
        break;
      }
      case kEndTag: {
        // Searches from the innermost open element outwards. An end tag that matches none is
        // reported and skipped, and the open elements stay open.
        int match = int(stack.size()) - 1;
        while (match >= 0 && !NameMatches(stack[std::size_t(match)].name.Str(), node.name.Str())) --match;
        if (match < 0) {
          m_pos[0].flags |= kIllFormed;
          m_pos[std::size_t(innermost())].flags |= kHasError;
          SetError(FormatString(u"No start tag for end tag '%s' at offset %d", node.name, node.start));
          break;
        }
        if (match != int(stack.size()) - 1) {
          m_pos[0].flags |= kIllFormed;
          const Open& inner = stack.back();
          SetError(FormatString(u"End tag '%s' at offset %d does not match start tag '%s' at offset %d", node.name,
                                node.start + 1, inner.name, m_pos[std::size_t(inner.index)].start));
          while (int(stack.size()) - 1 > match) {
            CloseNotEnded(stack.back().index, true);
            stack.pop_back();
          }
        }
        XmlElementPos& e = m_pos[std::size_t(stack.back().index)];
        // Spans both tags: in "<a>hi</a>" the end tag starts at 5 and is 4 long, which gives 9.
        // The content is what remains after startTagLen and endTagLen, here 2.
        e.length = node.start + node.length - e.start;
        e.endTagLen = node.length;
        stack.pop_back();
        break;
      }
      case kError:
        m_pos[0].flags |= kIllFormed;
        m_pos[std::size_t(innermost())].flags |= kHasError;
        SetError(node.name);
        break;
      case kEndOfDoc:
        // Closes from the inside out, so the message kept names the innermost open element.
        // Children stay linked below their parent, although its length now covers just the start
        // tag.
        while (!stack.empty()) {
          m_pos[0].flags |= kIllFormed;
          const Open& open = stack.back();
          SetError(FormatString(u"Element '%s' at offset %d not ended", open.name, m_pos[std::size_t(open.index)].start));
          CloseNotEnded(open.index, false);
          stack.pop_back();
        }
        return m_pos[0].firstChild;
      default:  // text, white space, CDATA, processing instructions, comments, declarations
        break;
    }
  }
}

bool CXmlDocument::Parse() {
  // Holds what was in the result before, such as a load status, and is put in front of the new
  // message: "5 bytes to 5 wide chars" becomes "5 bytes to 5 wide chars, No root element".
  CString kept = m_strResult;
  m_iPosParent = m_iPos = m_iPosChild = 0;
  m_nNodeType = 0;
  ClearNode();
  m_pos.clear();
  m_pos.reserve(std::size_t(m_strDoc.GetLength()) / 64 + 8);
  m_pos.emplace_back();  // record 0: the document

  bool wellFormed = false;
  if (m_strDoc.IsEmpty()) {
    m_strResult = u"Empty document";
  } else {
    int root = ParseElements();
    m_pos[0].length = m_strDoc.GetLength();
    if (!root) m_strResult = u"No root element";
    else if (m_pos[std::size_t(root)].next) m_strResult = u"Root element has sibling";
    // One root without siblings and no error flag on record 0. The tree stays usable for
    // navigation when this is false.
    wellFormed = root && !m_pos[std::size_t(root)].next && !(m_pos[0].flags & kIllFormed);
  }
  if (!kept.IsEmpty()) m_strResult = m_strResult.IsEmpty() ? kept : kept + u", " + m_strResult;
  return wellFormed;
}

// ---------------------------------------------------------------- navigation

int CXmlDocument::FindElementUnder(int parent, int after, const char16_t* name) {
  const int count = int(m_pos.size());
  if (parent < 0 || parent >= count || after < 0 || after >= count) return 0;
  std::u16string_view wanted = View(name);
  // Continues behind `after`, or from the first child when it is 0, so repeated calls walk the
  // matching siblings. When nothing matches the position stays where it was.
  int i = after ? m_pos[std::size_t(after)].next : m_pos[std::size_t(parent)].firstChild;
  for (; i; i = m_pos[std::size_t(i)].next) {
    if (wanted.empty() || NameMatches(TagName(i), wanted)) {
      m_iPosParent = parent;
      m_iPos = i;
      m_iPosChild = 0;
      m_nNodeType = 1;
      ClearNode();
      return i;
    }
  }
  return 0;
}

bool CXmlDocument::FindElement(const char16_t* name) {
  ClearNode();
  return FindElementUnder(m_iPosParent, m_iPos, name) != 0;
}

bool CXmlDocument::FindChildElement(const char16_t* name) {
  ClearNode();
  // Without a current element the first one under the parent is selected; from then on each call
  // goes on behind the last child found.
  if (!m_iPos && !FindElement(nullptr)) return false;
  std::u16string_view wanted = View(name);
  int i = m_iPosChild ? m_pos[std::size_t(m_iPosChild)].next : m_pos[std::size_t(m_iPos)].firstChild;
  for (; i; i = m_pos[std::size_t(i)].next) {
    if (wanted.empty() || NameMatches(TagName(i), wanted)) {
      m_iPosParent = m_pos[std::size_t(m_iPos)].parent;
      m_iPosChild = i;
      return true;
    }
  }
  return false;
}

bool CXmlDocument::IntoElement() {
  ClearNode();
  if (!m_iPos) return false;
  // The child becomes the current element. It may be 0, in which case the next FindElement starts
  // at the first child and AddElement appends inside this parent.
  m_iPosParent = m_iPos;
  m_iPos = m_iPosChild;
  m_iPosChild = 0;
  m_nNodeType = m_iPos ? 1 : 0;
  return true;
}

bool CXmlDocument::OutOfElement() {
  ClearNode();
  if (!m_iPosParent) return false;
  // The element left becomes the child position, so a following FindChildElement continues after
  // it rather than from the start.
  m_iPosChild = m_iPos;
  m_iPos = m_iPosParent;
  m_iPosParent = m_pos[std::size_t(m_iPos)].parent;
  m_nNodeType = 1;
  return true;
}

// ---------------------------------------------------------------- attributes

// Scans the start tag of element `index` token by token and finds the attribute `name`: the first
// one with a value, else the first one written without "=" (its value is then its own name).
bool CXmlDocument::FindAttribute(int index, std::u16string_view name, Attr& found) const {
  const XmlElementPos& e = GetElementPos(index);
  if (index <= 0 || name.empty()) return false;
  // `at` answers 0 from here on, so no loop below can run into the element's content, even when a
  // quote is left open.
  const int end = std::min(e.start + e.startTagLen, m_strDoc.GetLength());
  auto at = [&](int i) { return i < end ? m_strDoc.GetAt(i) : char16_t(0); };
  auto isDelimiter = [](char16_t c) {
    return c == u'=' || IsSpace(c) || c == u'>' || c == u'/' || c == u'?';
  };

  bool haveBare = false;
  Attr bare;
  Attr cur;
  bool pending = false;  // `cur` holds a name still waiting for "="
  bool first = true;     // the first token is the tag name
  int i = e.start + 1;
  for (;;) {
    while (IsSpace(at(i))) ++i;
    char16_t c = at(i);
    if (c == 0 || c == u'/' || c == u'>' || c == u'?') break;
    if (c == u'"' || c == u'\'') {  // a quoted token where a name belongs: no attribute
      int j = i + 1;
      while (at(j) && at(j) != c) ++j;
      i = at(j) ? j + 1 : j;
      if (pending && !haveBare) haveBare = true, bare = cur;
      pending = first = false;
      continue;
    }
    // For `x = "1"` the name x is pending here; white space is skipped and the token `"1"`, three
    // long, is recorded with its quotes. A value whose name was not the wanted one is passed over,
    // so its content cannot be mistaken for a name.
    if (c == u'=') {
      // The value token: quoted to the matching quote, else up to white space or ">".
      int j = i + 1;
      while (IsSpace(at(j))) ++j;
      int valueStart = j;
      char16_t q = at(j);
      bool quoted = q == u'"' || q == u'\'';
      if (quoted) {
        ++j;
        while (at(j) && at(j) != q) ++j;
        if (at(j)) ++j;
      } else {
        while (at(j) && !IsSpace(at(j)) && at(j) != u'>') ++j;
      }
      if (pending) {
        cur.hasValue = true;
        cur.valueStart = valueStart;
        cur.valueLen = j - valueStart;
        cur.quoted = quoted;
        found = cur;
        return true;
      }
      i = j;
      continue;
    }
    int j = i;
    while (at(j) && !isDelimiter(at(j))) ++j;
    if (pending && !haveBare) haveBare = true, bare = cur;  // the pending name had no value
    pending = false;
    if (!first && NameMatches(std::u16string_view(m_strDoc.GetString() + i, std::size_t(j - i)), name)) {
      cur = Attr();
      cur.nameStart = i;
      cur.nameLen = j - i;
      pending = true;
    }
    first = false;
    i = j;
  }
  if (pending && !haveBare) haveBare = true, bare = cur;
  if (haveBare) found = bare;
  return haveBare;
}

CString CXmlDocument::GetAttribute(const char16_t* name) const {
  Attr a;
  if (!m_iPos || !FindAttribute(m_iPos, View(name), a)) return CString();
  const char16_t* doc = m_strDoc.GetString();
  if (!a.hasValue) return UnescapeText(std::u16string_view(doc + a.nameStart, std::size_t(a.nameLen)));
  int begin = a.valueStart, len = a.valueLen;
  if (a.quoted) {
    ++begin;
    // Drops both quotes, so a token of three gives one character. The length test keeps a lone
    // quote from counting as opening and closing at once, which would make the length negative.
    len = len >= 2 && doc[a.valueStart + a.valueLen - 1] == doc[a.valueStart] ? len - 2 : len - 1;
  }
  return UnescapeText(std::u16string_view(doc + begin, std::size_t(len)));
}

bool CXmlDocument::IsEmptyElement(int index) const {
  const XmlElementPos& e = m_pos[std::size_t(index)];
  // An element closed without an end tag also has endTagLen 0 and equal lengths, so the flag and
  // the "/" are what tell the two apart.
  return !(e.flags & kNotEnded) && e.endTagLen == 0 && e.length == e.startTagLen &&
         Ch(e.start + e.startTagLen - 2) == u'/';
}

bool CXmlDocument::SetAttribute(int index, const char16_t* name, const CString& value) {
  if (index <= 0 || index >= int(m_pos.size()) || !m_iPos) return false;
  std::u16string_view wanted = View(name);
  if (wanted.empty()) return false;
  CString quoted = u"\"" + EscapeText(value, true) + u"\"";

  Attr a;
  int offset, oldLen;
  CString insert;
  if (FindAttribute(index, wanted, a) && a.hasValue) {
    offset = a.valueStart, oldLen = a.valueLen, insert = quoted;
  } else if (a.nameLen > 0) {  // written without "=": give it the value
    offset = a.nameStart + a.nameLen, oldLen = 0, insert = u"=" + quoted;
  } else {
    // Behind the last attribute (or the name), before any white space and the closing "/>" or ">".
    const XmlElementPos& e = m_pos[std::size_t(index)];
    int end = e.start + e.startTagLen - 1;
    // Steps back over the "/", so "<a/>" takes the attribute at offset 2 and becomes `<a x="1"/>`.
    if (IsEmptyElement(index)) --end;
    while (end > e.start + 1 && IsSpace(Ch(end - 1))) --end;
    offset = end, oldLen = 0;
    insert = u" " + CString(wanted) + u"=" + quoted;
  }
  ReplaceText(offset, oldLen, insert);
  int diff = insert.GetLength() - oldLen;
  AdjustPositions(offset, oldLen, diff);
  // AdjustPositions lets the element's whole length grow but does not know the edit lay in the
  // start tag. Without this the content would seem to begin too early and an empty element would
  // stop being recognised.
  m_pos[std::size_t(index)].startTagLen += diff;
  return true;
}

// ---------------------------------------------------------------- editing

void CXmlDocument::ReplaceText(int offset, int oldLen, const CString& text) {
  std::u16string& s = m_strDoc.Str();
  std::size_t needed = s.size() - std::size_t(oldLen) + std::size_t(text.GetLength());
  // Reserves half as much again, so a series of small edits does not copy the text each time: 1000
  // units needed reserve 1628.
  if (needed > s.capacity()) s.reserve(needed + needed / 2 + 128);
  s.replace(std::size_t(offset), std::size_t(oldLen), text.Str());
}

// After [offset, offset + oldLen) was replaced by text `diff` characters longer: elements that begin
// behind the edit move, elements that enclose it grow.
void CXmlDocument::AdjustPositions(int offset, int oldLen, int diff) {
  m_pos[0].length += diff;
  for (std::size_t i = 1; i < m_pos.size(); ++i) {
    XmlElementPos& e = m_pos[i];
    // Compares with positions from before the edit, so it runs once per edit. With 5 units
    // inserted at 7 in "<r><a/></r>", a ends exactly at 7 and stays as it is, while r reaches to
    // 11 and grows to 16.
    if (e.start >= offset + oldLen) e.start += diff;
    else if (e.start < offset && e.start + e.length > offset + oldLen) e.length += diff;
  }
}

bool CXmlDocument::AddElement(const char16_t* name, const char16_t* text) {
  std::u16string_view tag = View(name);
  if (tag.empty()) return false;
  const int nameLen = int(tag.size());
  ClearNode();

  XmlElementPos added;
  CString markup = u"<" + CString(tag);
  if (text && *text) {
    markup += u">" + EscapeText(CString(text), false) + u"</" + CString(tag) + u">";
    added.startTagLen = nameLen + 2;
    added.endTagLen = nameLen + 3;
  } else {
    markup += u"/>";
    added.startTagLen = nameLen + 3;
  }
  // Taken before the CR LF is added, so the line break lies outside the element.
  added.length = markup.GetLength();
  markup += u"\r\n";

  const int parent = m_iPosParent;
  int offset = 0, oldLen = 0, lead = 0;
  CString insert = markup;
  if (parent && !m_iPos && IsEmptyElement(parent)) {
    // <p/> becomes <p>, CR LF, the new element, CR LF, </p>.
    XmlElementPos& p = m_pos[std::size_t(parent)];
    std::u16string_view parentName = TagName(parent);
    // Only the "/" is replaced; the ">" behind it stays and completes the new end tag. That keeps
    // the edit strictly inside the parent, so AdjustPositions lets it grow. `lead` 3 skips the
    // inserted ">", CR and LF.
    offset = p.start + p.startTagLen - 2;
    oldLen = 1;
    lead = 3;
    insert = u">\r\n" + markup + u"</" + CString(parentName);
    // parentName points into the text and is invalid after this; further down only its size is
    // used.
    ReplaceText(offset, oldLen, insert);
    AdjustPositions(offset, oldLen, insert.GetLength() - oldLen);
    p.startTagLen -= 1;
    p.endTagLen = int(parentName.size()) + 3;
  } else {
    if (m_iPos) {
      const XmlElementPos& cur = m_pos[std::size_t(m_iPos)];
      offset = cur.start + cur.length;
    } else if (parent) {
      const XmlElementPos& p = m_pos[std::size_t(parent)];
      offset = p.start + p.length - p.endTagLen;
      if (p.endTagLen && p.length == p.startTagLen + p.endTagLen) {  // <p></p>
        insert = u"\r\n" + markup;
        lead = 2;
      }
    } else {
      offset = m_strDoc.GetLength();
    }
    if (!lead) {
      // Moves past white space if markup or the end follows, so the element starts on the next
      // line, ahead of the following sibling. If text follows, it goes directly behind the current
      // element.
      int i = offset;
      while (IsSpace(Ch(i))) ++i;
      if (i >= m_strDoc.GetLength() || Ch(i) == u'<') offset = i;
    }
    ReplaceText(offset, 0, insert);
    AdjustPositions(offset, 0, insert.GetLength());
  }

  // Added after the text was adjusted, so AdjustPositions does not shift the new record. It goes
  // to the end of the vector, which means that index order is no longer document order; the links
  // hold that.
  int index = NewRecord();
  XmlElementPos& e = m_pos[std::size_t(index)];
  e.start = offset + lead;
  e.length = added.length;
  e.startTagLen = added.startTagLen;
  e.endTagLen = added.endTagLen;
  e.level = parent ? m_pos[std::size_t(parent)].level + 1 : 0;
  // Inserted behind the current element. If that was the last child, the new one takes its place
  // in the first child's `prev`, or the next LinkLastChild would append at the wrong spot.
  if (m_iPos) {
    XmlElementPos& cur = m_pos[std::size_t(m_iPos)];
    e.parent = parent;
    e.prev = m_iPos;
    e.next = cur.next;
    if (cur.next) m_pos[std::size_t(cur.next)].prev = index;
    else m_pos[std::size_t(m_pos[std::size_t(parent)].firstChild)].prev = index;
    cur.next = index;
  } else {
    LinkLastChild(parent, index);
  }
  // The new element becomes the current one: the next AddElement puts a sibling behind it, or a
  // child inside it after IntoElement.
  m_iPos = index;
  m_iPosChild = 0;
  m_nNodeType = 1;
  return true;
}
