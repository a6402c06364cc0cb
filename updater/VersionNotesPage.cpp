// The updater's writer of the version notes page. Same page as the terminal writes, except that
// the style block is indented with one tab (a few lines with none) and the comment keeps its line
// breaks as they are.
#include <set>

#include "core/VersionNotesPage.h"
#include "platform/win/Files.h"
#include "updater/UpdateApp.h"

namespace notes_page {

// Lines of the style block written without indentation.
const std::set<int> kUnindentedStyleLines = {22, 23, 24, 44, 50, 57, 60};

CString EscapeHtml(const CString& text) {
  CString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    switch (text[i]) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      case u'\'': out += u"&#39;"; break;
      default: out += CString(text[i]);
    }
  }
  return out;
}

}  // namespace notes_page

namespace updater {

void WriteVersionNotesPage(const CString& path, const CString& version, const CString& comment) {
  const CString page = BuildVersionNotesPage(notes_page::EscapeHtml(version), comment, [](int line) {
    return notes_page::kUnindentedStyleLines.count(line) ? CString() : CString(u"\t");
  });
  AtomicWriteFile(path, page.ToUtf8());
}

}  // namespace updater
