/*
 * Exercises an XML document class that keeps its text together with an index of element records,
 * and covers parsing, navigation, editing, file access and UTF-8 conversion. Record 0 stands for
 * the document itself, so 0 also means "no element" in links and search results. Edits change the
 * text in place and shift the records behind it; the helpers check this against a fresh parse.
 * Malformed text still has to yield a usable index, so the prefix, random and deep-nesting tests
 * check its links and bounds rather than its exact contents.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "core/XmlDocument.h"
#include "support/TempHome.h"

namespace {

const std::string kFixtures = std::string(VRM2_SOURCE_DIR) + "/tests/fixtures/";

// The index in document order (parent before children), each record with its depth. The links are
// cleared: two documents must agree on the records' own fields, not on their numbering.
struct Entry {
  XmlElementPos pos;
  int depth;
};
// Each record visited adds one entry, so the size test ends the walk even if broken links form a
// loop. Without it a bad index would hang the test instead of failing it.
void WalkFrom(const CXmlDocument& xml, int parent, int depth, std::vector<Entry>& out) {
  for (int c = xml.GetElementPos(parent).firstChild; c && int(out.size()) < xml.GetElementCount();
       c = xml.GetElementPos(c).next) {
    Entry e{xml.GetElementPos(c), depth};
    e.pos.parent = e.pos.firstChild = e.pos.next = e.pos.prev = 0;
    out.push_back(e);
    WalkFrom(xml, c, depth + 1, out);
  }
}
std::vector<Entry> Walk(const CXmlDocument& xml) {
  std::vector<Entry> out;
  WalkFrom(xml, 0, 0, out);
  return out;
}

// The live index of an edited document equals the index a fresh parse of its text builds.
void ExpectIndexOfFreshParse(const CXmlDocument& live) {
  CXmlDocument fresh(live.GetDoc());
  auto a = Walk(live), b = Walk(fresh);
  // The sizes must agree first because the loop below indexes both lists by the same number.
  ASSERT_EQ(a.size(), b.size()) << live.GetDoc();
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].pos, b[i].pos) << "element " << i << " of " << live.GetDoc();
    EXPECT_EQ(a[i].depth, b[i].depth) << "element " << i;
  }
  // The walk starts below record 0 and never lists it, so its length and flags are compared here.
  EXPECT_EQ(live.GetElementPos(0).length, fresh.GetElementPos(0).length);
  EXPECT_EQ(live.GetElementPos(0).flags, fresh.GetElementPos(0).flags);
}

// What every index must hold, whatever the text: records inside the text, each starting at a "<",
// links that end and that point back.
void ExpectSoundIndex(const CXmlDocument& xml, const std::u16string& label) {
  const int n = xml.GetElementCount();
  const int len = xml.GetDoc().GetLength();
  ASSERT_GE(n, 1);
  EXPECT_EQ(xml.GetElementPos(0).length, len);
  int visited = 0;
  std::vector<int> todo{0};
  while (!todo.empty()) {
    int p = todo.back();
    todo.pop_back();
    for (int c = xml.GetElementPos(p).firstChild; c; c = xml.GetElementPos(c).next) {
      // n counts record 0 as well, so a sound index has at most n - 1 elements to visit. Reaching
      // n means that some record was linked twice.
      ASSERT_LT(++visited, n) << CString(label);  // no cycle
      const XmlElementPos& e = xml.GetElementPos(c);
      ASSERT_EQ(e.parent, p) << CString(label);
      ASSERT_GE(e.start, 0);
      // The element must end within the text, and its start tag within the element.
      ASSERT_LE(e.start + e.length, len) << CString(label);
      ASSERT_LE(e.startTagLen, e.length);
      ASSERT_EQ(xml.GetDoc()[e.start], u'<') << CString(label);
      if (e.next) {
        ASSERT_EQ(xml.GetElementPos(e.next).prev, c);
      }
      todo.push_back(c);
    }
  }
}

// Offsets count characters from 0. In <a><b></a> the tag b starts at 3, and the mismatch names 7,
// the slash of the end tag that starts at 6. The last row packs ">" into a doctype, quoted values,
// CDATA, a comment and a processing instruction, none of which may end a tag early.
TEST(XmlDocument, ParserMessagesTable) {
  struct Case {
    const char16_t* doc;
    bool wellFormed;
    const char16_t* result;
  } cases[] = {
      {u"", false, u"Empty document"},
      {u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", false, u"No root element"},
      {u"<a><b></a>", false, u"End tag 'a' at offset 7 does not match start tag 'b' at offset 3"},
      {u"<a></b></a>", false, u"No start tag for end tag 'b' at offset 3"},
      {u"<a><b>", false, u"Element 'b' at offset 3 not ended"},
      {u"<1/><a/>", false, u"Incorrect tag name character at offset 0"},
      {u"<a><!-x--></a>", false, u"Incorrect comment tag at offset 3"},
      {u"<a><![x]></a>", false, u"Incorrect tag at offset 3"},
      {u"<a><!x></a>", false, u"Incorrect ! tag at offset 3"},
      {u"<r><a x=\"1>", false, u"Element tag at offset 3 unterminated"},
      {u"<r></r", false, u"Element end tag at offset 3 unterminated"},
      {u"<r><![CDATA[x", false, u"CDATA Section at offset 3 unterminated"},
      {u"<r><?pi x?", false, u"Processing instruction at offset 3 unterminated"},
      {u"<r><!-- x --", false, u"Comment at offset 3 unterminated"},
      {u"<r><!DOCTYPE r [<!ENTITY e \"x>", false, u"Doctype at offset 3 unterminated"},
      {u"<r><!DOCTYPE r", false, u"Doctype at offset 3 unterminated"},
      {u"<r></r><", false, u"tag at offset 7 unterminated"},
      // the first error wins; a missing root or a second root replaces it
      {u"<a></b><c>", false, u"No start tag for end tag 'b' at offset 3"},
      {u"<1>", false, u"No root element"},
      {u"<a/><b/>", false, u"Root element has sibling"},
      {u"<a></a>x<", false, u"tag at offset 8 unterminated"},
      {u"<?xml version=\"1.0\"?>\r\n<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r x CDATA \"a>b\"><!-- > -->]>\r\n"
       u"<r x='1>2' y=\"/>\"><![CDATA[<x>]]><!-- <y> --><?pi a>b ?>text &amp; more</r>\r\n",
       true, u""},
  };
  for (const auto& c : cases) {
    // The constructor parses at once. The second object takes the other route, text first and then
    // Parse, to get the return value.
    CXmlDocument xml(c.doc);
    EXPECT_EQ(xml.GetResult(), c.result) << CString(c.doc);
    CXmlDocument again;
    again.DocText() = c.doc;
    // Cleared because Parse keeps text already there and puts its error behind it, as the file
    // test shows with a load status.
    again.ResultText().Empty();
    EXPECT_EQ(again.Parse(), c.wellFormed) << CString(c.doc);
  }
}

TEST(XmlDocument, EndTagMatchedDeeperMovesChildrenUp) {
  // b and c have no end tag: c's children and then b's move up to follow them under a.
  CXmlDocument xml(u"<a><b><c><d/><e></e></a>");
  EXPECT_EQ(xml.GetResult(), u"End tag 'a' at offset 21 does not match start tag 'c' at offset 6");
  EXPECT_TRUE(xml.GetElementPos(0).flags & CXmlDocument::kIllFormed);
  const int first = CXmlDocument::kFirstChild, notEnded = CXmlDocument::kNotEnded;
  // An element without an end tag is only as long as its start tag, hence 3 for b and c. Of the
  // four, b alone carries the first-child flag because it heads a's list.
  struct Row {
    int start, length, level, flags;
  } want[] = {
      {3, 3, 1, first | notEnded},  // b
      {6, 3, 2, notEnded},          // c
      {9, 4, 3, 0},                 // d and e keep the level they were indexed with
      {13, 7, 3, 0},
  };
  int a = xml.FindElementUnder(0, 0, u"a");
  ASSERT_NE(a, 0);
  // The end tag starts at 20 and is four characters long, so a covers all 24 characters.
  EXPECT_EQ(xml.GetElementPos(a).length, 24);
  std::vector<int> kids;
  // Passing 0 starts at the first child, passing a record continues behind it, and a null name
  // accepts any element. The result 0 ends the loop.
  for (int k = xml.FindElementUnder(a, 0, nullptr); k; k = xml.FindElementUnder(a, k, nullptr)) kids.push_back(k);
  ASSERT_EQ(kids.size(), std::size(want));
  for (std::size_t i = 0; i < kids.size(); ++i) {
    const XmlElementPos& e = xml.GetElementPos(kids[i]);
    EXPECT_EQ(e.start, want[i].start) << i;
    EXPECT_EQ(e.length, want[i].length) << i;
    EXPECT_EQ(e.level, want[i].level) << i;
    EXPECT_EQ(e.flags, want[i].flags) << i;
    // With all of them moved up to a, none may still point to a child.
    EXPECT_EQ(e.firstChild, 0) << i;
  }
}

// The first group has an element of another name between its items and a nested sub, so the
// searches must skip the one and not descend to the other.
const char16_t* const kNested =
    u"<root id=\"r\">\r\n"
    u"  <group id=\"g1\">\r\n"
    u"    <item id=\"1\"/>\r\n"
    u"    <item id=\"2\"><sub id=\"2a\"/></item>\r\n"
    u"    <other id=\"o\"/>\r\n"
    u"    <item id=\"3\"/>\r\n"
    u"  </group>\r\n"
    u"  <group id=\"g2\"/>\r\n"
    u"</root>\r\n";

// The steps share one document and depend on their order, because each starts from the current
// element and child that the step before left. A failed step must leave the position as it was.
TEST(XmlDocument, NavigationSteps) {
  CXmlDocument xml(kNested);
  enum Op { Find, FindChild, Into, Out };
  // The current element is identified by its id attribute; an empty id means that nothing is
  // current.
  struct Step {
    Op op;
    const char16_t* name;
    bool ok;
    const char16_t* current;  // id of the current element afterwards
  } steps[] = {
      {FindChild, u"group", true, u"r"},  // nothing current: finds root first, g1 becomes the child
      {FindChild, u"group", true, u"r"},  // g2
      {FindChild, u"group", false, u"r"},
      {Find, u"root", false, u"r"},  // forward only: no second root
      {Into, nullptr, true, u"g2"},
      {Find, u"group", false, u"g2"},  // nothing after g2
      {Out, nullptr, true, u"r"},
      {Out, nullptr, false, u"r"},  // already at the document level
      {Into, nullptr, true, u"g2"},
      {Into, nullptr, true, u""},  // g2 has no child: nothing current
      {Out, nullptr, true, u"g2"},
      {Out, nullptr, true, u"r"},
      {Into, nullptr, true, u"g2"},
      {Find, nullptr, false, u"g2"},
  };
  int n = 0;
  for (const auto& s : steps) {
    bool ok = false;
    switch (s.op) {
      case Find: ok = xml.FindElement(s.name); break;
      case FindChild: ok = xml.FindChildElement(s.name); break;
      case Into: ok = xml.IntoElement(); break;
      case Out: ok = xml.OutOfElement(); break;
    }
    EXPECT_EQ(ok, s.ok) << "step " << n;
    EXPECT_EQ(xml.GetAttribute(u"id"), s.current) << "step " << n;
    ++n;
  }

  // Children by name, skipping others; then into the last one found.
  CXmlDocument doc(kNested);
  ASSERT_TRUE(doc.FindElement(u"root"));
  ASSERT_TRUE(doc.IntoElement());
  ASSERT_TRUE(doc.FindElement(u"group"));
  std::vector<int> found;
  while (doc.FindChildElement(u"item")) found.push_back(doc.GetChildPos());
  // The three direct items are found, with "other" skipped. The failed fourth search keeps the
  // last hit as the child, which is why IntoElement then lands on item 3.
  ASSERT_EQ(found.size(), 3u);
  ASSERT_TRUE(doc.IntoElement());
  EXPECT_EQ(doc.GetAttribute(u"id"), u"3");
  EXPECT_FALSE(doc.FindElement(u"item"));

  // FindElementUnder, as the file readers loop on it.
  int group = doc.GetParentPos();
  std::u16string ids;
  // Each hit also becomes the current element, which is how GetAttribute reads its id without any
  // further step.
  for (int i = doc.FindElementUnder(group, 0, u"item"); i; i = doc.FindElementUnder(group, i, u"item"))
    ids += doc.GetAttribute(u"id").Str();
  EXPECT_EQ(ids, u"123");
  ids.clear();
  // A null name and an empty name both accept any element, so "other" now appears between items 2
  // and 3.
  for (int i = doc.FindElementUnder(group, 0, nullptr); i; i = doc.FindElementUnder(group, i, u""))
    ids += doc.GetAttribute(u"id").Str();
  EXPECT_EQ(ids, u"12o3");
}

// Names match whole and with case: DrawLine must pass over DrawLines, which comes first, and Dra
// finds nothing. The wanted name ends at a bracket or a space, so "DrawLine[1]" finds DrawLine and
// "Draw x" finds Draw.
TEST(XmlDocument, NameMatchingTable) {
  CXmlDocument xml(u"<doc><Draw id=\"a\"/><DrawLines id=\"b\"/><DrawLine id=\"c\"/><Line id=\"d\"/></doc>");
  struct Case {
    const char16_t* wanted;
    const char16_t* id;
  } cases[] = {
      {u"DrawLine", u"c"}, {u"DrawLines", u"b"}, {u"Draw", u"a"},      {u"Dra", u""},
      {u"drawline", u""},  {u"DrawLine[1]", u"c"}, {u"Draw x", u"a"}, {u"Line", u"d"},
  };
  int doc = xml.FindElementUnder(0, 0, u"doc");
  ASSERT_NE(doc, 0);
  for (const auto& c : cases) {
    // A new document for each case, so that no element found earlier is still current.
    CXmlDocument copy(xml.GetDoc());
    int i = copy.FindElementUnder(doc, 0, c.wanted);
    EXPECT_EQ(i ? copy.GetAttribute(u"id") : CString(), c.id) << CString(c.wanted);
  }
}

// Covers quoted, unquoted and missing values, repeated names and character references. A reference
// that cannot be resolved stays in the value as it was written.
TEST(XmlDocument, AttributesTable) {
  struct Case {
    const char16_t* doc;
    const char16_t* name;
    std::u16string value;
  } cases[] = {
      {u"<a x='1>2'/>", u"x", u"1>2"},
      {u"<a x/>", u"x", u"x"},  // written without "=": reads as its own name
      {u"<a x y=\"2\"/>", u"x", u"x"},
      {u"<a x=\"1\" x=\"2\"/>", u"x", u"1"},
      {u"<a x x=\"2\"/>", u"x", u"2"},  // the first that has a value wins
      {u"<a xy=\"1\" x=\"2\"/>", u"x", u"2"},
      {u"<a x = \"1\" />", u"x", u"1"},
      {u"<a x=plain y=\"2\"/>", u"x", u"plain"},
      {u"<a x=plain>t</a>", u"x", u"plain"},
      {u"<a y=\"1\"/>", u"x", u""},
      {u"<a x=\"\"/>", u"x", u""},
      {u"<a v=\"&#65;&#x42;&lt;\"/>", u"v", u"AB<"},
      {u"<a v=\"&quot;&apos;&gt;&amp;\"/>", u"v", u"\"'>&"},
      {u"<a v=\"&foo;&#0;&amp\"/>", u"v", u"&foo;&#0;&amp"},
      {u"<a v=\"&#12345678;&#x;\"/>", u"v", u"&#12345678;&#x;"},  // too many digits, no digits
      {u"<a v=\"&#128512;\"/>", u"v", u"\U0001F600"},             // beyond 16 bits: a surrogate pair
      {u"<a v=\"黄金 &#x4E2D;\"/>", u"v", u"黄金 中"},
  };
  for (const auto& c : cases) {
    CXmlDocument xml(c.doc);
    EXPECT_EQ(xml.GetAttribute(c.name), u"") << "nothing current yet";
    ASSERT_TRUE(xml.FindElement(u"a")) << CString(c.doc);
    EXPECT_EQ(xml.GetAttribute(c.name), CString(c.value)) << CString(c.doc);
  }
  CXmlDocument one(u"<a x='1>2'/>");
  EXPECT_TRUE(one.Parse());
  // Record 0 and a make two. The length of 12 shows that the quoted ">" did not close the tag;
  // otherwise it would be 8.
  EXPECT_EQ(one.GetElementCount(), 2);
  EXPECT_EQ(one.GetElementPos(1).length, 12);
}

// The first call adds the attribute or gives it a value, the second replaces that value. New
// values get double quotes and have all five special characters escaped, while an untouched y='1'
// keeps its single quotes. An empty value is kept as x="" and does not remove the attribute.
TEST(XmlDocument, SetAttributeEscapesAndReplacesOnlyTheValue) {
  struct Case {
    const char16_t* doc;
    const char16_t* name;
    const char16_t* first;
    const char16_t* second;
    const char16_t* afterFirst;
    const char16_t* afterSecond;
  } cases[] = {
      {u"<r/>", u"x", u"a\"b", u"c", u"<r x=\"a&quot;b\"/>", u"<r x=\"c\"/>"},
      {u"<r y='1' />", u"x", u"<&'>", u"", u"<r y='1' x=\"&lt;&amp;&apos;&gt;\" />", u"<r y='1' x=\"\" />"},
      {u"<r X=1>t</r>", u"X", u"22", u"3", u"<r X=\"22\">t</r>", u"<r X=\"3\">t</r>"},
      {u"<r x>t</r>", u"x", u"1", u"2", u"<r x=\"1\">t</r>", u"<r x=\"2\">t</r>"},
  };
  for (const auto& c : cases) {
    CXmlDocument xml(c.doc);
    ASSERT_TRUE(xml.FindElement(u"r"));
    int r = xml.GetCurrentPos();
    ASSERT_TRUE(xml.SetAttribute(r, c.name, c.first));
    EXPECT_EQ(xml.GetDoc(), c.afterFirst);
    EXPECT_EQ(xml.GetAttribute(c.name), c.first);
    ASSERT_TRUE(xml.SetAttribute(r, c.name, c.second));
    EXPECT_EQ(xml.GetDoc(), c.afterSecond);
    EXPECT_EQ(xml.GetAttribute(c.name), c.second);
    // The two edits differ in length, so the element's recorded lengths must have followed both of
    // them.
    ExpectIndexOfFreshParse(xml);
  }
  CXmlDocument xml(u"<r/>");
  EXPECT_FALSE(xml.SetAttribute(1, u"x", u"1")) << "no element current";
  ASSERT_TRUE(xml.FindElement(u"r"));
  // Position 0 is the document itself and 7 lies beyond the index; both are refused and the text
  // stays as it was.
  EXPECT_FALSE(xml.SetAttribute(0, u"x", u"1"));
  EXPECT_FALSE(xml.SetAttribute(7, u"x", u"1"));
  EXPECT_EQ(xml.GetDoc(), u"<r/>");
}

// A self-closing parent is opened into a start and an end tag, and the child gets a line of its
// own. Without text the child is self-closing; with text it gets an end tag and the text is
// escaped.
TEST(XmlDocument, AddElementUnderAnEmptyParent) {
  struct Case {
    const char16_t* doc;
    const char16_t* text;
    const char16_t* after;
  } cases[] = {
      {u"<r/>", nullptr, u"<r>\r\n<b/>\r\n</r>"},
      {u"<r x=\"1\" />", nullptr, u"<r x=\"1\" >\r\n<b/>\r\n</r>"},
      {u"<r></r>", nullptr, u"<r>\r\n<b/>\r\n</r>"},
      {u"<r>\r\n<a/>\r\n</r>", u"1<2", u"<r>\r\n<a/>\r\n<b>1&lt;2</b>\r\n</r>"},
  };
  for (const auto& c : cases) {
    CXmlDocument xml(c.doc);
    ASSERT_TRUE(xml.FindElement(u"r"));
    ASSERT_TRUE(xml.IntoElement());  // nothing current: the new element goes last under r
    ASSERT_TRUE(xml.AddElement(u"b", c.text));
    EXPECT_EQ(xml.GetDoc(), c.after);
    ExpectIndexOfFreshParse(xml);
  }
}

// One long sequence of edits at different depths, so that each one works on offsets already moved
// by those before it. The index is compared only at the end, where any error left behind still
// shows.
TEST(XmlDocument, EditsKeepTheIndexEqualToAFreshParse) {
  CXmlDocument xml(
      u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r>\r\n  <a/>\r\n  <e></e>\r\n  <z k='v'>text</z>\r\n</r>\r\n");
  ASSERT_TRUE(xml.FindElement(u"r"));
  ASSERT_TRUE(xml.IntoElement());
  ASSERT_TRUE(xml.FindElement(u"a"));
  EXPECT_TRUE(xml.SetAttribute(xml.GetCurrentPos(), u"x", u"1"));
  EXPECT_TRUE(xml.AddElement(u"b"));  // behind a, before the white space of e
  // The element just added is current, so the attribute goes to b.
  EXPECT_TRUE(xml.SetAttribute(xml.GetCurrentPos(), u"q", u"say \"hi\""));
  EXPECT_TRUE(xml.IntoElement());
  EXPECT_TRUE(xml.AddElement(u"c", u"t<1>"));  // b was empty
  EXPECT_TRUE(xml.AddElement(u"c2"));
  EXPECT_TRUE(xml.OutOfElement());
  EXPECT_TRUE(xml.FindElement(u"e"));
  EXPECT_TRUE(xml.IntoElement());
  EXPECT_TRUE(xml.AddElement(u"f"));  // e had nothing between its tags
  EXPECT_TRUE(xml.OutOfElement());
  // Lengthens a start tag that already has a child and siblings behind it, so the records of f and
  // z and the length of r must all move along.
  EXPECT_TRUE(xml.SetAttribute(xml.GetCurrentPos(), u"longer", u"value that moves everything behind it"));
  EXPECT_TRUE(xml.FindElement(u"z"));
  EXPECT_TRUE(xml.SetAttribute(xml.GetCurrentPos(), u"k", u"w"));
  EXPECT_TRUE(xml.OutOfElement());
  // Back at the document level r is current, and growing its start tag shifts every element inside
  // it.
  EXPECT_TRUE(xml.SetAttribute(xml.GetCurrentPos(), u"version", u"2"));
  EXPECT_TRUE(xml.AddElement(u"tail"));  // at the document level, behind r

  // b lands where the white space behind a ends, in front of e.
  EXPECT_EQ(xml.GetDoc(),
            u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r version=\"2\">\r\n  <a x=\"1\"/>\r\n"
            u"  <b q=\"say &quot;hi&quot;\">\r\n<c>t&lt;1&gt;</c>\r\n<c2/>\r\n</b>\r\n"
            u"<e longer=\"value that moves everything behind it\">\r\n<f/>\r\n</e>\r\n"
            u"  <z k=\"w\">text</z>\r\n</r>\r\n<tail/>\r\n");
  // The tail makes a second top-level element, which the parser reports. The index must still
  // match, flags included.
  EXPECT_EQ(CXmlDocument(xml.GetDoc()).GetResult(), u"Root element has sibling");
  ExpectIndexOfFreshParse(xml);
}

TEST(XmlDocument, DrawnLineFileHasOneTopLevelElementPerLine) {
  const CString decl = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  for (int n : {1, 3, 40}) {
    CXmlDocument xml;
    xml.DocText() = decl;
    xml.ResultText().Empty();
    // The return value is ignored: a declaration alone has no root element, but elements can still
    // be added after this parse.
    xml.Parse();
    CString want = decl;
    for (int i = 0; i < n; ++i) {
      // Each new element goes behind the current one, the line added last, so the file keeps the
      // order of insertion.
      ASSERT_TRUE(xml.AddElement(u"DrawLine"));
      CString id = FormatString(u"%d", i);
      ASSERT_TRUE(xml.SetAttribute(xml.GetCurrentPos(), u"id", id));
      ASSERT_TRUE(xml.SetAttribute(xml.GetCurrentPos(), u"price", u"2345.67"));
      want += u"<DrawLine id=\"" + id + u"\" price=\"2345.67\"/>\r\n";
    }
    EXPECT_EQ(xml.GetDoc(), want);

    CXmlDocument reread(xml.GetDoc());
    // Only the single-line file is well formed. With 3 or 40 lines the sibling message appears,
    // yet every element is indexed and found in order.
    EXPECT_EQ(reread.GetResult(), n == 1 ? u"" : u"Root element has sibling");
    int count = 0;
    for (int i = reread.FindElementUnder(0, 0, u"DrawLine"); i; i = reread.FindElementUnder(0, i, u"DrawLine")) {
      EXPECT_EQ(reread.GetAttribute(u"id"), FormatString(u"%d", count));
      ++count;
    }
    EXPECT_EQ(count, n);
  }
}

TEST(XmlDocument, FilesRoundTripAndStatusTexts) {
  TempHome home;
  const CString path = CString::FromUtf8(home.Path("lines.xml"));
  // The emoji takes two 16-bit units but four bytes, and each Chinese character one unit but three
  // bytes. That makes 66 units and 74 bytes, so the two numbers in the status text cannot be mixed
  // up unnoticed.
  const CString text = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a name=\"伦敦金\" sym=\"\U0001F600\"/>\r\n";
  CString status;
  ASSERT_TRUE(CXmlDocument::SaveFile(text, path, &status));
  std::string bytes = home.Read("lines.xml");
  EXPECT_EQ(status, FormatString(u"%d wide chars to %d bytes", text.GetLength(), int(bytes.size())));
  EXPECT_EQ(bytes.substr(0, 5), "<?xml") << "no byte-order mark";
  // The surrogate pair must be joined into one four-byte sequence, not encoded half by half.
  EXPECT_NE(bytes.find("\xF0\x9F\x98\x80"), std::string::npos);

  CXmlDocument xml;
  // A marker value: loading must leave the caller's flags as they are.
  int flags = 0x55;
  ASSERT_TRUE(CXmlDocument::LoadFile(path, xml.DocText(), &xml.ResultText(), &flags));
  EXPECT_EQ(flags, 0x55);
  EXPECT_EQ(xml.GetDoc(), text);
  // Loading only fills in the text and the status; the index comes from this separate call. A
  // clean parse adds nothing to the status.
  EXPECT_TRUE(xml.Parse());
  EXPECT_EQ(xml.GetResult(), FormatString(u"%d bytes to %d wide chars", int(bytes.size()), text.GetLength()));

  // The fixture: 120 bytes, one of its characters takes three.
  CXmlDocument rates;
  ASSERT_TRUE(CXmlDocument::LoadFile(CString::FromUtf8(kFixtures + "xml-rates.xml"), rates.DocText(),
                                     &rates.ResultText()));
  // The three-byte character becomes one unit, so 120 - 3 + 1 = 118.
  EXPECT_EQ(rates.GetResult(), u"120 bytes to 118 wide chars");
  EXPECT_TRUE(rates.Parse());
  EXPECT_EQ(rates.GetResult(), u"120 bytes to 118 wide chars");
  ASSERT_TRUE(rates.FindElement(u"Rates") && rates.FindChildElement(u"item") && rates.IntoElement());
  EXPECT_EQ(rates.GetAttribute(u"name"), u"金");

  // A load status comes first, the first parse error behind it.
  home.Write("bad.xml", "<a><b>");
  CXmlDocument bad;
  ASSERT_TRUE(CXmlDocument::LoadFile(CString::FromUtf8(home.Path("bad.xml")), bad.DocText(), &bad.ResultText()));
  EXPECT_FALSE(bad.Parse());
  EXPECT_EQ(bad.GetResult(), u"6 bytes to 6 wide chars, Element 'b' at offset 3 not ended");

  // A byte-order mark stays a character in front of the root.
  home.Write("bom.xml", "\xEF\xBB\xBF<a/>");
  CXmlDocument bom;
  ASSERT_TRUE(CXmlDocument::LoadFile(CString::FromUtf8(home.Path("bom.xml")), bom.DocText(), &bom.ResultText()));
  // The mark's three bytes become one character, which puts the root at offset 1. It does not make
  // the text ill formed.
  EXPECT_EQ(bom.GetDoc(), u"\uFEFF<a/>");
  EXPECT_TRUE(bom.Parse());
  EXPECT_EQ(bom.GetElementPos(1).start, 1);

  // An empty text makes an empty file.
  ASSERT_TRUE(CXmlDocument::SaveFile(CString(), path, &status));
  EXPECT_EQ(status, u"0 wide chars to 0 bytes");
  EXPECT_EQ(home.Read("lines.xml"), "");
  // The target still holds the earlier text, so this also shows that loading an empty file clears
  // it.
  ASSERT_TRUE(CXmlDocument::LoadFile(path, xml.DocText(), &status));
  EXPECT_EQ(status, u"0 bytes to 0 wide chars");
  EXPECT_EQ(xml.GetDoc(), u"");
}

TEST(XmlDocument, UnopenablePathsGiveTheSystemText) {
  TempHome home;
  // The initial text must survive both failed loads.
  CString doc = u"kept", status;
  EXPECT_FALSE(CXmlDocument::LoadFile(CString::FromUtf8(home.Path("missing/x.xml")), doc, &status));
  EXPECT_EQ(status, u"No such file or directory");
  EXPECT_EQ(doc, u"kept");
  home.MakeDir("folder.xml");
  // On Linux a directory can be opened for reading and only the read fails, so this message comes
  // from a later step than the one for the missing path.
  EXPECT_FALSE(CXmlDocument::LoadFile(CString::FromUtf8(home.Path("folder.xml")), doc, &status));
  EXPECT_EQ(status, u"Is a directory");
  // Saving does not create missing folders.
  EXPECT_FALSE(CXmlDocument::SaveFile(u"<a/>", CString::FromUtf8(home.Path("missing/x.xml")), &status));
  EXPECT_EQ(status, u"No such file or directory");
}

TEST(XmlDocument, SaveReplacesTheFileWholeOrNotAtAll) {
  TempHome home;
  // Another name for the old file keeps the old text: the new text went to a new file, renamed.
  home.Write("lines.xml", "<old/>");
  // A hard link shares the file's contents, so overwriting in place would change both names.
  ASSERT_EQ(::link(home.Path("lines.xml").c_str(), home.Path("lines.bak").c_str()), 0);
  ASSERT_TRUE(CXmlDocument::SaveFile(u"<new/>", CString::FromUtf8(home.Path("lines.xml"))));
  EXPECT_EQ(home.Read("lines.xml"), "<new/>");
  EXPECT_EQ(home.Read("lines.bak"), "<old/>");

  // When the temporary file cannot be made, the old file stays as it was. (A name this long leaves
  // no room for the temporary name beside it.)
  std::string name(250, 'x');
  home.Write(name, "<old/>");
  CString status;
  EXPECT_FALSE(CXmlDocument::SaveFile(u"<new/>", CString::FromUtf8(home.Path(name)), &status));
  EXPECT_EQ(status, u"File name too long");
  EXPECT_EQ(home.Read(name), "<old/>");
}

TEST(XmlDocument, Utf8DecodingTable) {
  // The bytes are held in a std::string because one row contains a zero byte. In another row the
  // literal is split after \xF8, since the "a" would otherwise be read as a further hex digit.
  struct Case {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"abc", u"abc"},
      {"\xE9\xBB\x84\xE9\x87\x91", u"黄金"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xF8" "a", u"?a"},                        // invalid lead byte
      {"\xFF\xFE", u"??"},
      {"\xE9\x41\x42", u"?AB"},                   // a byte without the top bit inside a sequence
      {"\xE9\xBB", u"?"},                         // cut off by the end
      {"x\xF0\x9F\x98", u"x?"},
      {std::string("a\0b", 3), u"a"},             // code point 0 ends the text
      {"\xC0\x80z", u""},
      {"\xF4\x90\x80\x80", u"?"},                 // beyond U+10FFFF
      {"", u""},
  };
  // A broken sequence gives one "?", and the plain bytes that interrupted it are kept, as in
  // "?AB". C0 80 decodes to 0 and so ends the text before the z. F4 90 80 80 decodes to 0x110000,
  // one past the last code point.
  for (const auto& c : cases) EXPECT_EQ(CXmlDocument::Utf8ToUtf16(c.bytes), CString(c.text)) << c.bytes;
}

TEST(XmlDocument, Utf8EncodingTable) {
  // The lone surrogates are built from numeric values because a string literal cannot name them as
  // characters.
  struct Case {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"a黄", "a\xE9\xBB\x84"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string{u'a', char16_t(0xD83D)}, "a?"},  // a lone surrogate at the end
      {std::u16string{char16_t(0xD83D), u'a'}, "?a"},  // ... or before a plain character, which is kept
      {std::u16string{char16_t(0xDE00), u'a'}, "?a"},
      {u"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CXmlDocument::Utf16ToUtf8(c.text), c.bytes) << CString(c.text);
}

// Cuts the sample at every length from empty to complete, so that each construct in it is seen
// broken off at every position.
TEST(XmlDocument, EveryPrefixOfASampleParsesSoundly) {
  const std::u16string sample =
      u"<?xml version=\"1.0\"?>\r\n<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r x CDATA \"a>b\"><!-- > -->]>\r\n"
      u"<r x='1>2' y=\"/>\"><a/><b k=v>t</b><![CDATA[<x>]]><!-- <y> --><?pi a>b ?>&amp;<c><d/></c></r>\r\n";
  for (std::size_t n = 0; n <= sample.size(); ++n) {
    std::u16string prefix = sample.substr(0, n);
    CXmlDocument xml{CString(prefix)};
    ExpectSoundIndex(xml, prefix);
    // Runs a search and an attribute lookup on whatever was indexed. The results do not matter;
    // the calls only have to cope with cut-off tags.
    for (int i = 1; i < xml.GetElementCount(); ++i) {
      xml.FindElementUnder(xml.GetElementPos(i).parent, 0, nullptr);
      xml.GetAttribute(u"x");
    }
  }
}

TEST(XmlDocument, NestingDeeperThanTheLimitIsCutThere) {
  auto repeat = [](const char16_t* piece, int times) {
    std::u16string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
  };
  const int limit = CXmlDocument::kMaxDepth;
  struct Case {
    const char* name;
    std::u16string text;
    bool wellFormed;
  };
  // Without the cut the last three cost time quadratic in their length: end tags searched through
  // every open element, and open elements closed one by one with all their children moved up.
  const Case cases[] = {
      {"at the limit", u"<r>" + repeat(u"<a>", limit - 1) + repeat(u"</a>", limit - 1) + u"</r>", true},
      {"deep and never ended", u"<r>" + repeat(u"<a>", 200000), false},
      {"deep, then end tags of no open element", u"<r>" + repeat(u"<a>", 100000) + repeat(u"</b>", 100000), false},
      {"deep, then the root's end tag", u"<r>" + repeat(u"<a x='1'>t", 100000) + u"</r>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CXmlDocument xml{CString(c.text)};
    EXPECT_EQ(xml.Parse(), c.wellFormed);
    // One record for each level, plus record 0.
    EXPECT_LE(xml.GetElementCount(), limit + 1);
    EXPECT_EQ(xml.GetElementPos(1).start, 0);  // what came before the cut is indexed
    if (!c.wellFormed) {
      EXPECT_NE(xml.GetResult().Find(u"nested deeper than 256 levels"), -1) << xml.GetResult().ToUtf8();
      EXPECT_TRUE(xml.GetElementPos(0).flags & CXmlDocument::kIllFormed);
    }
    // A fixed label, because printing the text itself would put up to hundreds of thousands of
    // tags into the message.
    ExpectSoundIndex(xml, u"deep document");
  }
}

TEST(XmlDocument, RandomBytesParseAndEditSoundly) {
  // Loose characters and bytes, plus whole pieces of markup so that many strings hold elements.
  static const std::string kBits[] = {"<", ">", "/", "!", "-", "[", "]", "C", "D", "E", "?", "\"", "'", "=", " ",
                                      "\r\n", "x", "&", "#", ";", "\xE9\xBB", "\x84", "\xF0", "\x80", "\xFF",
                                      std::string(1, '\0')};
  static const std::string kMarkup[] = {"<a>", "</a>", "<b ", "<b>", "</b>", "<c/>", " x=\"1\"", " y='>'", " z=v",
                                        "/>", "&#x41;", "<!--", "-->", "<![CDATA[", "]]>", "<?p", "?>",
                                        "<!DOCTYPE a [", "<!ENTITY e \"", "]>", "text"};
  // A fixed seed gives the same 4000 strings on each run, so a failure can be repeated.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 4000; ++round) {
    std::string bytes;
    int pieces = int(rng() % 40);
    for (int i = 0; i < pieces; ++i) {
      if (rng() % 2) bytes += kMarkup[rng() % std::size(kMarkup)];
      else bytes += kBits[rng() % std::size(kBits)];
    }
    CXmlDocument xml(CXmlDocument::Utf8ToUtf16(bytes));
    ExpectSoundIndex(xml, xml.GetDoc().Str());
    // Edits need a current element, so rounds whose text holds none end after the check of the
    // parse.
    if (xml.FindElement(nullptr)) {
      xml.GetAttribute(u"a");
      // The value contains a quote and a "<", so the edit must escape it to keep the text around
      // it intact.
      xml.SetAttribute(xml.GetCurrentPos(), u"a", u"v\"<");
      xml.IntoElement();
      xml.AddElement(u"n", u"t");
      ExpectSoundIndex(xml, xml.GetDoc().Str());
    }
    // An assertion in the helper ends only the helper, so the loop has to stop here itself or go
    // on reporting through the remaining rounds.
    if (HasFatalFailure()) return;
  }
}

// No tag, name or value may be cut to some buffer size: the value has 1,100,000 characters and the
// element name 600.
TEST(XmlDocument, VeryLongTagsAreIndexedWhole) {
  const std::u16string value(1100000, u'v');
  const std::u16string longName(600, u'n');
  CXmlDocument xml(u"<r><a x=\"" + CString(value) + u"\"/><" + CString(longName) + u">t</" + CString(longName) +
                   u"></r>");
  EXPECT_EQ(xml.GetResult(), u"");
  ASSERT_TRUE(xml.FindElement(u"r") && xml.IntoElement() && xml.FindElement(u"a"));
  // Six characters come before the value and three after it, from the closing quote to the ">",
  // which makes the 9.
  EXPECT_EQ(xml.GetElementPos(xml.GetCurrentPos()).startTagLen, int(value.size()) + 9);
  EXPECT_EQ(xml.GetAttribute(u"x").GetLength(), int(value.size()));
  ASSERT_TRUE(xml.FindElement(CString(longName)));
  const XmlElementPos& e = xml.GetElementPos(xml.GetCurrentPos());
  // The name's 600 characters plus the two brackets; the end tag has the slash as well. The single
  // character between them completes the length.
  EXPECT_EQ(e.startTagLen, 602);
  EXPECT_EQ(e.endTagLen, 603);
  EXPECT_EQ(e.length, 602 + 1 + 603);
}

}  // namespace
