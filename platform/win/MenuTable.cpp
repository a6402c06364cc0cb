/*
 * Turns the text of a menu table into entry trees kept by menu id, and builds live menus from
 * those trees on request. Load reads the bytes and hands them to Parse, which works line by line
 * into a local map and swaps it into m_menus once the whole text has passed, so a fault leaves the
 * old table in force. LoadMenu then walks one tree through Build and gives the caller a fresh
 * menu.
 */
#include "platform/win/MenuTable.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/win/CodePage.h"
#include "platform/win/TableText.h"

namespace {

constexpr UINT kMaxCommandId = 0xFFFF;  // WM_COMMAND carries the id in 16 bits

// Empty fields are dropped, so a run of tabs counts as one separator: "item", two tabs, "5", a tab
// and "Open" give three fields. The views point into the line and are valid only as long as its
// bytes are.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (!line.empty()) {
    std::size_t tab = line.find('\t');
    std::string_view field = line.substr(0, tab);
    if (!field.empty()) fields.push_back(field);
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  return fields;
}

// The whole field must be digits: for "12x" the conversion stops at x, ptr falls short of the end
// and the answer is false. An empty field, a sign or a value too large for UINT fails as well.
bool ParseId(std::string_view text, UINT* id) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *id);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// The text field with its escapes resolved; false (with `why`) for a fault.
bool ParseText(std::string_view in, CString* text, std::string& why) {
  auto refuse = [&](std::string reason) {
    why = std::move(reason);
    return false;
  };
  std::string out;
  if (!UnescapeTableText(in, out, why)) return false;
  if (!IsWellFormedUtf8(out)) return refuse("the text is not UTF-8");
  std::u16string wide = Utf8ToWide(out);
  *text = CString(std::move(wide));
  return true;
}

// Words are matched exactly, without trimming: "checked,grayed" gives MF_CHECKED | MF_GRAYED,
// while a blank after the comma makes the next word unknown.
bool ParseFlags(std::string_view in, UINT* flags, std::string& why) {
  *flags = 0;
  while (!in.empty()) {
    std::size_t comma = in.find(',');
    std::string_view word = in.substr(0, comma);
    if (word == "checked")
      *flags |= MF_CHECKED;
    else if (word == "grayed")
      *flags |= MF_GRAYED;
    else {
      why = "unknown flag \"" + std::string(word) + "\"";
      return false;
    }
    if (comma == std::string_view::npos) break;
    in.remove_prefix(comma + 1);
  }
  return true;
}

}  // namespace

bool CMenuTable::Load(const CString& path, CString* error) {
  std::string bytes;
  return ReadTableFile(path, bytes, error) && Parse(bytes, path, error);
}

bool CMenuTable::Parse(std::string_view utf8, const CString& source, CString* error) {
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    if (error) error->Format(u"%s:%d: %S", source.GetString(), lineNo, why.c_str());
    return false;
  };
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);

  std::unordered_map<UINT, std::vector<Entry>> menus;
  // The open menu and popups: the entry lists new lines go into, innermost last.
  std::vector<std::vector<Entry>*> open;
  std::string why;
  while (!utf8.empty()) {
    ++lineNo;
    std::size_t end = utf8.find('\n');
    std::string_view line = utf8.substr(0, end);
    utf8.remove_prefix(end == std::string_view::npos ? utf8.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // For a line of blanks the search gives npos; the minimum turns that into the line's length,
    // so the line becomes empty and is skipped.
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    if (line.empty() || line.front() == '#') continue;

    std::vector<std::string_view> f = SplitFields(line);
    // The line is not empty and does not start with a tab, so at least one field exists.
    std::string_view keyword = f[0];
    if (keyword == "menu") {
      UINT id = 0;
      if (f.size() != 2 || !ParseId(f[1], &id)) return fail("\"menu\" takes one decimal id");
      if (!open.empty()) return fail("a menu opens inside another; \"end\" is missing");
      auto [it, added] = menus.emplace(id, std::vector<Entry>());
      if (!added) return fail("menu " + std::to_string(id) + " appears twice");
      // The pointer stays valid while more menus are added, because an unordered_map does not move
      // its elements when it rehashes.
      open.push_back(&it->second);
      continue;
    }
    if (keyword == "end") {
      if (f.size() != 1) return fail("\"end\" takes nothing");
      if (open.empty()) return fail("\"end\" without an open menu");
      open.pop_back();
      continue;
    }
    if (open.empty()) return fail("\"" + std::string(keyword) + "\" outside a menu");
    Entry entry;
    if (keyword == "separator") {
      if (f.size() != 1) return fail("\"separator\" takes nothing");
      entry.kind = Entry::kSeparator;
    } else if (keyword == "item") {
      if (f.size() < 3 || f.size() > 4) return fail("\"item\" takes an id, a text and optional flags");
      if (!ParseId(f[1], &entry.id) || entry.id == 0 || entry.id > kMaxCommandId)
        return fail("the command id is not a number from 1 to 65535");
      if (!ParseText(f[2], &entry.text, why)) return fail(why);
      if (f.size() == 4 && !ParseFlags(f[3], &entry.flags, why)) return fail(why);
    } else if (keyword == "popup") {
      if (f.size() < 2 || f.size() > 3) return fail("\"popup\" takes a text and optional flags");
      entry.kind = Entry::kPopup;
      if (!ParseText(f[1], &entry.text, why)) return fail(why);
      if (f.size() == 3 && !ParseFlags(f[2], &entry.flags, why)) return fail(why);
    } else {
      return fail("unknown keyword \"" + std::string(keyword) + "\"");
    }
    std::vector<Entry>* into = open.back();
    into->push_back(std::move(entry));
    // The children live inside the parent's vector, which would move them when it grows. That
    // cannot happen while the popup is open: new entries go to the innermost list, and the parent
    // receives one only after "end" has popped this pointer.
    if (into->back().kind == Entry::kPopup) open.push_back(&into->back().children);
  }
  if (!open.empty()) return fail("the file ends inside a menu; \"end\" is missing");
  m_menus.swap(menus);
  return true;
}

std::vector<UINT> CMenuTable::Ids() const {
  std::vector<UINT> ids;
  for (const auto& menu : m_menus) ids.push_back(menu.first);
  std::sort(ids.begin(), ids.end());
  return ids;
}

HMENU CMenuTable::LoadMenu(UINT id) const {
  auto it = m_menus.find(id);
  if (it == m_menus.end()) return nullptr;
  HMENU menu = CreateMenu();
  Build(menu, it->second);
  return menu;
}

// Recurses once per popup level. A sub-menu is filled before it is attached, and from AppendMenuW
// on it belongs to the menu above, so destroying the top menu frees the whole tree.
void CMenuTable::Build(HMENU menu, const std::vector<Entry>& entries) {
  for (const Entry& entry : entries) {
    switch (entry.kind) {
      case Entry::kItem:
        AppendMenuW(menu, MF_STRING | entry.flags, entry.id, entry.text);
        break;
      case Entry::kSeparator:
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        break;
      case Entry::kPopup: {
        HMENU sub = CreatePopupMenu();
        Build(sub, entry.children);
        AppendMenuW(menu, MF_POPUP | entry.flags, reinterpret_cast<UINT_PTR>(sub), entry.text);
        break;
      }
    }
  }
}
