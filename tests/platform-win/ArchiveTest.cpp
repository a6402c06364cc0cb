/*
 * Pins down the byte layout that CArchive uses for strings and objects. A default-built archive
 * stores and gives its bytes through Data(); one built from a pointer and a size loads them again.
 * Thing supplies the runtime class and the Serialize that WriteObject and ReadObject rely on, so
 * its fields appear among the checked bytes. Malformed input has to end in a CArchiveException
 * with the matching cause.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/Archive.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A small archivable class: one int and one text.
class Thing : public CObject {
 public:
  // ReadObject gets this object's address as the expected class, the same address that
  // GetRuntimeClass returns.
  static const CRuntimeClass classThing;
  static CObject* Create() { return new Thing; }
  const CRuntimeClass* GetRuntimeClass() const override { return &classThing; }
  // Both branches must keep the same field order, since the stream holds no field names: four
  // bytes of number, then the text.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << number << text;
    else
      ar >> number >> text;
  }
  std::int32_t number = 0;
  CString text;
};
const CRuntimeClass Thing::classThing = {"Thing", 1, &Thing::Create};

Bytes Store(const CString& text) {
  CArchive ar;
  ar << text;
  return ar.Data();
}

Bytes Prefix(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + std::ptrdiff_t(n)); }

TEST(Archive, StringLengthEscapes) {
  struct Case {
    int length;
    Bytes prefix;  // tag and length escape
  };
  // Length 254 fits in one byte; 255 is 0xFF, the escape itself, so 16 bits follow. 0xFFFE moves
  // on to 32 bits, because FF FE FF would look like the tag.
  const Case cases[] = {
      {0, {0xFF, 0xFE, 0xFF, 0x00}},
      {254, {0xFF, 0xFE, 0xFF, 0xFE}},
      {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
      {0xFFFD, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
      {0xFFFE, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const CString text(u'字', c.length);
    const Bytes bytes = Store(text);
    // Must stop the test on a mismatch: Prefix needs a vector of at least n bytes.
    ASSERT_EQ(bytes.size(), c.prefix.size() + 2 * std::size_t(c.length));
    EXPECT_EQ(Prefix(bytes, c.prefix.size()), c.prefix);
    CArchive in(bytes.data(), bytes.size());
    CString back;
    in >> back;
    EXPECT_EQ(back, text);
    EXPECT_EQ(in.Remaining(), 0u);
  }
}

TEST(Archive, UntaggedStringsAreSingleByteGbk) {
  // Without the FF FE FF tag the first byte is the length, counted in bytes: 4 for two Chinese
  // characters.
  const Bytes bytes = {0x04, 0xBE, 0xF9, 0xCF, 0xDF, 0x02, 'o', 'k'};  // "均线", "ok"
  CArchive in(bytes.data(), bytes.size());
  CString first, second;
  in >> first >> second;
  EXPECT_EQ(first, CString(u"均线"));
  EXPECT_EQ(second, CString(u"ok"));
}

TEST(Archive, ObjectTagsNameTheClassOnceThenByIndex) {
  Thing a, b;
  a.number = 7, a.text = u"a";
  b.number = -1, b.text = u"bb";
  CArchive out;
  out.WriteObject(&a);
  out.WriteObject(nullptr);
  out.WriteObject(&b);
  const Bytes& bytes = out.Data();
  // New-class tag 0xFFFF, schema 1, name length 5, the name, then number 7 with its low byte
  // first: 15 bytes.
  const Bytes first = {0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00, 'T', 'h', 'i', 'n', 'g', 7, 0, 0, 0};
  EXPECT_EQ(Prefix(bytes, first.size()), first);
  // a's text (6 bytes), the null tag, then b tagged with the class's index.
  const std::size_t at = first.size() + 6;
  // 0x8001 is the class flag 0x8000 plus index 1.
  EXPECT_EQ(Bytes(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + 4)),
            (Bytes{0x00, 0x00, 0x01, 0x80}));

  CArchive in(bytes.data(), bytes.size());
  auto one = in.ReadObject(&Thing::classThing);
  auto none = in.ReadObject(&Thing::classThing);
  auto two = in.ReadObject(&Thing::classThing);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(static_cast<Thing&>(*one).number, 7);
  EXPECT_EQ(static_cast<Thing&>(*two).text, CString(u"bb"));
}

TEST(Archive, MalformedBytesThrowAndNeverReadPastTheEnd) {
  Thing t;
  t.text = u"text";
  CArchive out;
  out.WriteObject(&t);
  const Bytes good = out.Data();
  // In the 27 bytes of good, offset 2 is the low byte of the schema and offset 6 the first letter
  // of the name.
  auto patched = [&](std::size_t at, std::uint8_t v) {
    Bytes b = good;
    b[at] = v;
    return b;
  };
  struct Case {
    const char* what;
    Bytes bytes;
    CArchiveException::Cause cause;
  };
  // The last text claims 0x3B9ACA00, or 1,000,000,000, characters but holds one.
  const Case cases[] = {
      {"cut in the class name", Prefix(good, 8), CArchiveException::endOfFile},
      {"cut in the text", Prefix(good, good.size() - 1), CArchiveException::endOfFile},
      {"schema 2", patched(2, 2), CArchiveException::badSchema},
      {"another class", patched(6, 'X'), CArchiveException::badClass},
      {"reference to an object", {0x02, 0x00}, CArchiveException::badIndex},
      {"class index never given", {0x03, 0x80}, CArchiveException::badIndex},
      {"text longer than the bytes", {0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00, 'T', 'h', 'i', 'n', 'g', 0, 0, 0, 0, 0xFF,
                                      0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xCA, 0x9A, 0x3B, 'x', 0},
       CArchiveException::endOfFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CArchive in(c.bytes.data(), c.bytes.size());
    try {
      in.ReadObject(&Thing::classThing);
      ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, c.cause);
    }
  }
}

}  // namespace
