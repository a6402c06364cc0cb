/*
 * Turns numbers, text and class-tagged objects into a byte stream and back, one direction per
 * archive. Storing appends to the writer; loading pulls from the reader and turns a failed read
 * into an exception. Objects recurse: WriteObject and ReadObject handle the tag, then call the
 * object's Serialize, which uses the same archive for its fields. Both sides number classes and
 * objects with the same counter, so reads must follow the order of the writes exactly.
 */
#include "platform/win/Archive.h"

#include <cstring>
#include <string>

#include "platform/win/CodePage.h"

namespace {
constexpr WORD kNullTag = 0x0000;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr WORD kBigObjectTag = 0x7FFF;
// Marks a class index in the DWORD after kBigObjectTag; ReadObject rejects a DWORD without this
// bit.
constexpr DWORD kBigClassTag = 0x80000000u;
}  // namespace

CArchive::CArchive() : loading_(false), reader_(nullptr, 0) {}

CArchive::CArchive(const void* data, std::size_t size) : loading_(true), reader_(data, size) {}

void CArchive::Check() {
  if (reader_.Failed()) throw CArchiveException(CArchiveException::endOfFile, "archive: read past the end");
}

void CArchive::Require(std::size_t n) {
  // Check throws only when the reader reports failure, so this relies on Need having recorded the
  // shortfall.
  if (!reader_.Need(n)) Check();
}

CArchive& CArchive::operator<<(BYTE v) { writer_.U8(v); return *this; }
CArchive& CArchive::operator<<(WORD v) { writer_.U16(v); return *this; }
CArchive& CArchive::operator<<(std::int32_t v) { writer_.I32(v); return *this; }
CArchive& CArchive::operator<<(DWORD v) { writer_.U32(v); return *this; }
CArchive& CArchive::operator<<(float v) { writer_.F32(v); return *this; }

// The target is assigned before Check, so when a read throws, the caller's variable has already
// been overwritten.
CArchive& CArchive::operator>>(BYTE& v) { v = reader_.U8(); Check(); return *this; }
CArchive& CArchive::operator>>(WORD& v) { v = reader_.U16(); Check(); return *this; }
CArchive& CArchive::operator>>(std::int32_t& v) { v = reader_.I32(); Check(); return *this; }
CArchive& CArchive::operator>>(DWORD& v) { v = reader_.U32(); Check(); return *this; }
CArchive& CArchive::operator>>(float& v) { v = reader_.F32(); Check(); return *this; }

void CArchive::Write(const void* data, std::size_t n) { writer_.Bytes(data, n); }

void CArchive::Read(void* data, std::size_t n) {
  reader_.Bytes(data, n);
  Check();
}

CArchive& CArchive::operator<<(const CString& text) {
  const std::u16string& s = text.Str();
  const std::size_t n = s.size();
  writer_.U8(0xFF);  // the wide-text tag: FF, then FFFE
  writer_.U16(0xFFFE);
  if (n < 0xFF) {
    // Three characters give FF FE FF 03 and then six bytes of text.
    writer_.U8(std::uint8_t(n));
  } else if (n < 0xFFFE) {
    // 300 characters give FF 2C 01 after the tag. 0xFFFE itself must take the long form, because
    // ReadLength would take that WORD for the wide tag.
    writer_.U8(0xFF);
    writer_.U16(std::uint16_t(n));
  } else {
    writer_.U8(0xFF);
    writer_.U16(0xFFFF);
    writer_.U32(std::uint32_t(n));
  }
  // The length counts UTF-16 units, so a surrogate pair counts as two.
  for (char16_t ch : s) writer_.U16(ch);
  return *this;
}

// The length escapes; the FF FE FF tag may come first and marks wide text.
std::uint32_t CArchive::ReadLength(bool* wide) {
  *wide = false;
  // Two rounds suffice: one may consume the wide tag, the next reads the length itself.
  for (int round = 0; round < 2; ++round) {
    BYTE b = 0;
    *this >> b;
    if (b < 0xFF) return b;
    WORD w = 0;
    *this >> w;
    if (w == 0xFFFE) {
      if (*wide) break;  // a second tag: no length of ours looks like that
      *wide = true;
      continue;
    }
    if (w < 0xFFFE) return w;
    DWORD d = 0;
    *this >> d;
    if (d != 0xFFFFFFFFu) return d;
    // A 64-bit length: no file of ours holds one, and none fits in the bytes left.
    break;
  }
  throw CArchiveException(CArchiveException::generic, "archive: bad string length");
}

CArchive& CArchive::operator>>(CString& text) {
  bool wide = false;
  const std::uint32_t n = ReadLength(&wide);
  const std::size_t bytes = wide ? std::size_t(n) * 2 : std::size_t(n);
  // Checked before the buffer is allocated, so a corrupt length throws instead of requesting a
  // huge string. A length of 5 needs 10 bytes when wide, 5 otherwise.
  Require(bytes);
  if (wide) {
    std::u16string s(n, u'\0');
    for (std::uint32_t i = 0; i < n; ++i) s[i] = char16_t(reader_.U16());
    text = CString(std::move(s));
  } else {
    std::string raw(bytes, '\0');
    reader_.Bytes(raw.data(), bytes);
    text = CString(GbkToWide(raw));
  }
  Check();
  return *this;
}

void CArchive::WriteObject(const CObject* object) {
  if (!object) {
    // Null takes no index, here or in ReadObject.
    writer_.U16(kNullTag);
    return;
  }
  const CRuntimeClass* cls = object->GetRuntimeClass();
  // The list size stands for "not found". Classes match by descriptor address, not by name.
  std::size_t known = classes_.size();
  for (std::size_t i = 0; i < classes_.size(); ++i)
    if (classes_[i] == cls) known = i;
  if (known < classes_.size()) {
    const std::uint32_t index = classIndex_[known];
    // Index 0x7FFF cannot use the short form: 0x8000 | 0x7FFF is 0xFFFF, the new-class tag.
    if (index < kBigObjectTag) {
      writer_.U16(WORD(kClassTag | index));
    } else {
      writer_.U16(kBigObjectTag);
      writer_.U32(kBigClassTag | index);
    }
  } else {
    const std::size_t nameLength = std::strlen(cls->m_lpszClassName);
    writer_.U16(kNewClassTag);
    writer_.U16(WORD(cls->m_wSchema));
    writer_.U16(WORD(nameLength));
    writer_.Bytes(cls->m_lpszClassName, nameLength);
    classes_.push_back(cls);
    // With A, A, B stored, class A takes 1, its objects 2 and 3, class B 4 and its object 5.
    classIndex_.push_back(mapCount_++);
  }
  // Counted before Serialize, so nested objects get later numbers; ReadObject does the same.
  ++mapCount_;  // the object's own index
  const_cast<CObject*>(object)->Serialize(*this);
}

std::unique_ptr<CObject> CArchive::ReadObject(const CRuntimeClass* expected) {
  WORD tag = 0;
  *this >> tag;
  if (tag == kNullTag) return nullptr;
  std::uint32_t classIndex = 0;
  // Must be tested before the kClassTag bit, which 0xFFFF also contains.
  if (tag == kNewClassTag) {
    WORD schema = 0, nameLength = 0;
    *this >> schema >> nameLength;
    Require(nameLength);
    std::string name(nameLength, '\0');
    Read(name.data(), nameLength);
    if (!expected || name != expected->m_lpszClassName)
      throw CArchiveException(CArchiveException::badClass, "archive: unknown class");
    if (schema != expected->m_wSchema)
      throw CArchiveException(CArchiveException::badSchema, "archive: schema differs");
    classes_.push_back(expected);
    classIndex_.push_back(mapCount_++);
    classIndex = classIndex_.back();
  } else if (tag == kBigObjectTag) {
    DWORD big = 0;
    *this >> big;
    if (!(big & kBigClassTag)) throw CArchiveException(CArchiveException::badIndex, "archive: object reference");
    classIndex = big & ~kBigClassTag;
  } else if (tag & kClassTag) {
    classIndex = tag & ~kClassTag;
  } else {
    // A reference to an object read before: the files never share objects.
    throw CArchiveException(CArchiveException::badIndex, "archive: object reference");
  }
  if (tag != kNewClassTag) {
    std::size_t found = classes_.size();
    for (std::size_t i = 0; i < classes_.size(); ++i)
      if (classIndex_[i] == classIndex) found = i;
    if (found == classes_.size()) throw CArchiveException(CArchiveException::badIndex, "archive: unknown class tag");
    // Also stops a null `expected`, since registered classes are never null; the creation call
    // below depends on that.
    if (classes_[found] != expected) throw CArchiveException(CArchiveException::badClass, "archive: unknown class");
  }
  // Owned from here on, so the object is released if its Serialize throws.
  std::unique_ptr<CObject> object(expected->m_pfnCreateObject());
  ++mapCount_;
  object->Serialize(*this);
  return object;
}
