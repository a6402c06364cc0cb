// The words table of the program's windows: every window a keys table row opens (the same rows,
// opened the same way: support/WindowKeysTable.h), in each of the three interface languages, and
// in it every text a window draws or a control shows, measured against the room it is given: a
// word cut at the room's edge, shortened to dots, or drawn under a control that covers it fails.
// What is measured is what the window draws: each window and control is painted on its own while
// the drawing layer reports every DrawText it receives (text, rectangle, format, font); the
// toolkit's own controls (push buttons, check boxes, radios, group boxes, labels, tab strips) are
// measured in their own font against the room their style gives their label. With
// VRM2_WORDS_PNG naming a folder, each window is also rendered there as <window>-<language>.png.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/LangPublic.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/NativeWindow.h"
#include "platform/win/qt/Static.h"
#include "platform/win/qt/TextLayout.h"
#include "platform/win/qt/TextMetrics.h"
#include "platform/win/qt/WndHarness.h"
#include "support/WindowKeysTable.h"

namespace wordstable {

inline const char* LanguageName(int language) {
  return language == 0 ? "simplified" : language == 1 ? "traditional" : "english";
}

inline std::string Utf8(std::u16string_view s) { return CString(std::u16string(s)).ToUtf8(); }

inline bool Blank(std::u16string_view s) {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
}

// The text as DrawText shows it: one '&' before a letter marks it and is not drawn ("&&" is one).
inline std::u16string Shown(std::u16string_view text, UINT format) {
  if (format & DT_NOPREFIX) return std::u16string(text);
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    else if (text[i] == u'&') continue;
    out.push_back(text[i]);
  }
  return out;
}

inline std::string Where(HWND h) {
  return keystable::ClassOf(h) + " " + std::to_string(::GetDlgCtrlID(h));
}

inline RECT ChildRectIn(HWND child, HWND parent) {
  RECT r{};
  ::GetWindowRect(child, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ::ScreenToClient(parent, &a);
  ::ScreenToClient(parent, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

inline bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The windows of `top`'s tree that show, `top` first.
inline std::vector<HWND> ShownTree(HWND top) {
  std::vector<HWND> out{top};
  ::EnumChildWindows(
      top,
      [](HWND h, LPARAM l) -> BOOL {
        // A child counts only while it and every window above it show.
        if (::IsWindowVisible(h)) reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
        return TRUE;
      },
      LPARAM(&out));
  return out;
}

// The texts each window of a tree draws in its own paint.
using DrawnTexts = std::map<HWND, std::vector<DrawTextCall>>;

// Whether `h` or a window inside it draws `shown` itself.
inline bool DrawsItself(const DrawnTexts& drawn, HWND h, const std::u16string& shown) {
  for (const auto& [w, calls] : drawn) {
    if (w != h && !::IsChild(h, w)) continue;
    for (const DrawTextCall& c : calls)
      if (Shown(c.text, c.format) == shown) return true;
  }
  return false;
}

// What one DrawText in `painter`'s own paint leaves out: its words cut at the rectangle's edge
// (or shortened to dots), or covered by a child window of the painter that does not show the
// same words itself. Empty when whole.
inline std::string CheckDrawn(HWND painter, const DrawTextCall& call, const DrawnTexts& drawn) {
  const std::u16string shown = Shown(call.text, call.format);
  if (Blank(shown)) return {};
  const RECT room = call.rect;
  const int roomWidth = int(room.right - room.left), roomHeight = int(room.bottom - room.top);
  if (roomWidth <= 0 || roomHeight <= 0) return {};
  // The room the words need, laid out as DrawText lays them out, without shortening.
  TextLayoutInput in;
  in.text = call.text;
  in.rect = room;
  in.format = (call.format | DT_CALCRECT) & ~UINT(DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS | DT_MODIFYSTRING);
  in.font = call.font;
  const TextLayoutResult need = LayoutText(in, TextMetrics());
  const int needWidth = int(need.rect.right - need.rect.left), needHeight = int(need.rect.bottom - need.rect.top);
  const std::string words = "\"" + Utf8(shown) + "\"";
  if (needWidth > roomWidth)
    return words + " needs " + std::to_string(needWidth) + " px across, has " + std::to_string(roomWidth);
  const bool lines = !(call.format & DT_SINGLELINE);
  if (lines && needHeight > roomHeight && need.lineHeight && needHeight / std::max(1, need.lineHeight) > 1)
    return words + " needs " + std::to_string(needHeight) + " px down, has " + std::to_string(roomHeight);
  // Where the words stand in the room.
  RECT ink = room;
  if (call.format & DT_CENTER) ink.left = room.left + (roomWidth - needWidth) / 2;
  else if (call.format & DT_RIGHT) ink.left = room.right - needWidth;
  ink.right = ink.left + needWidth;
  if (!lines || (call.format & (DT_VCENTER | DT_BOTTOM))) {
    if (call.format & DT_VCENTER) ink.top = room.top + (roomHeight - needHeight) / 2;
    else if (call.format & DT_BOTTOM) ink.top = room.bottom - needHeight;
  }
  ink.bottom = ink.top + std::min(needHeight, roomHeight);
  // Inset by a pixel: a child that touches the words' cell does not cover a letter.
  const RECT letters{ink.left + 1, ink.top + 2, ink.right - 1, ink.bottom - 2};
  for (HWND child = ::GetWindow(painter, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(child)) continue;
    // A place holder (a static without a word or a picture) paints nothing over its parent.
    const DWORD kind = DWORD(::GetWindowLongW(child, GWL_STYLE)) & SS_TYPEMASK;
    if (keystable::ClassOf(child) == "Static" && ::GetWindowTextLengthW(child) == 0 && kind != SS_ICON &&
        kind != SS_BITMAP)
      continue;
    if (Overlap(letters, ChildRectIn(child, painter)) && !DrawsItself(drawn, child, shown))
      return words + " is under " + Where(child);
  }
  return {};
}

// What a toolkit control shows of its label: empty when whole.
inline std::string CheckToolkitControl(QWidget* w) {
  const QFontMetrics fm = w->fontMetrics();
  const auto label = [](QString s) { return s.remove(QLatin1Char('&')); };
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    const QString text = label(button->text());
    if (text.trimmed().isEmpty()) return {};
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(w)) contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton*>(w)) contents = QStyle::SE_RadioButtonContents;
    else if (!qobject_cast<QPushButton*>(w)) return {};
    const QRect room = w->style()->subElementRect(contents, &option, w);
    const int needs = fm.horizontalAdvance(text);
    if (needs > room.width())
      return "\"" + text.toStdString() + "\" needs " + std::to_string(needs) + " px across, has " +
             std::to_string(room.width());
    return {};
  }
  if (auto* group = qobject_cast<QGroupBox*>(w)) {
    const QString text = label(group->title());
    const int needs = fm.horizontalAdvance(text) + 16;
    if (!text.trimmed().isEmpty() && needs > group->width())
      return "\"" + text.toStdString() + "\" needs " + std::to_string(needs) + " px across, has " +
             std::to_string(group->width());
    return {};
  }
  if (auto* labelWidget = qobject_cast<QLabel*>(w)) {
    const QString text = label(labelWidget->text());
    if (text.trimmed().isEmpty() || labelWidget->textFormat() == Qt::RichText) return {};
    const QRect room = labelWidget->contentsRect();
    if (labelWidget->wordWrap()) {
      const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
      if (need.width() > room.width() || need.height() > room.height() + fm.descent())
        return "\"" + text.toStdString() + "\" needs " + std::to_string(need.width()) + " x " +
               std::to_string(need.height()) + " px, has " + std::to_string(room.width()) + " x " +
               std::to_string(room.height());
    } else {
      int needs = 0;
      for (const QString& line : text.split(QLatin1Char('\n'))) needs = std::max(needs, fm.horizontalAdvance(line));
      if (needs > room.width())
        return "\"" + text.toStdString() + "\" needs " + std::to_string(needs) + " px across, has " +
               std::to_string(room.width());
    }
    return {};
  }
  if (auto* tabs = qobject_cast<QTabBar*>(w)) {
    for (int i = 0; i < tabs->count(); ++i) {
      const QString text = label(tabs->tabText(i));
      const int needs = fm.horizontalAdvance(text) + 4;
      if (!text.trimmed().isEmpty() && needs > tabs->tabRect(i).width())
        return "tab \"" + text.toStdString() + "\" needs " + std::to_string(needs) + " px across, has " +
               std::to_string(tabs->tabRect(i).width());
    }
  }
  return {};
}

// Every word of the window `top` that does not show whole, one line each ("<where>: <what>").
inline std::vector<std::string> CutWords(HWND top) {
  std::vector<std::string> cut;
  const std::vector<HWND> tree = ShownTree(top);
  DrawnTexts drawn;
  for (HWND h : tree) {
    std::vector<DrawTextCall>& calls = drawn[h];
    SetDrawTextHook([&](HDC, const DrawTextCall& call) { calls.push_back(call); });
    ::InvalidateRect(h, nullptr, FALSE);
    ::UpdateWindow(h);
    SetDrawTextHook(nullptr);
  }
  for (HWND h : tree) {
    for (const DrawTextCall& call : drawn[h])
      if (std::string what = CheckDrawn(h, call, drawn); !what.empty()) cut.push_back(Where(h) + ": " + what);
    if (NativeWindow* n = NativeWindow::Find(h); n && n->widget && n->IsQtControl()) {
      // The toolkit draws these itself; a tab strip's own text goes through its widget too.
      std::vector<QWidget*> widgets{n->widget};
      for (QTabBar* bar : n->widget->findChildren<QTabBar*>()) widgets.push_back(bar);
      for (QWidget* w : widgets)
        if (std::string what = CheckToolkitControl(w); !what.empty()) cut.push_back(Where(h) + ": " + what);
    }
  }
  std::sort(cut.begin(), cut.end());
  cut.erase(std::unique(cut.begin(), cut.end()), cut.end());
  return cut;
}

inline std::string FileName(const keystable::Row& row, int language) {
  std::string name = row.window + (row.opening.empty() ? "" : "-" + row.opening);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
  return name + "-" + LanguageName(language) + ".png";
}

// Opens each row's window in each interface language as the keys table opens it and requires every
// word whole. The language in force before comes back after.
inline void CheckRows(const std::vector<keystable::Row>& rows) {
  // A fixture of its own program folder without the language tables gets the shipped ones.
  if (const char* home = std::getenv("VRM2_HOME"); home && !std::filesystem::exists(std::string(home) + "/lang")) {
    std::error_code ec;
    std::filesystem::copy(std::string(VRM2_SOURCE_DIR) + "/resources/lang", std::string(home) + "/lang",
                          std::filesystem::copy_options::recursive, ec);
  }
  CLangPublic* lang = CLangPublic::GetInstance();
  const int before = lang->GetLanguage();
  const char* pngFolder = std::getenv("VRM2_WORDS_PNG");
  for (int language : {0, 1, 2}) {
    ASSERT_TRUE(lang->SetLanguage(language)) << "the words table needs the " << LanguageName(language) << " texts";
    keystable::Settle();
    for (const keystable::Row& row : rows) {
      SCOPED_TRACE(row.window + (row.opening.empty() ? "" : " (" + row.opening + ")") + " in " +
                   LanguageName(language));
      keystable::Runner runner;
      runner.Measure(row, [&](CWnd& w) {
        const std::vector<std::string> cut = CutWords(w.m_hWnd);
        std::string all;
        for (const std::string& line : cut) all += "\n  " + line;
        EXPECT_TRUE(cut.empty()) << "words cut or covered:" << all;
        if (pngFolder) {
          std::filesystem::create_directories(pngFolder);
          RenderWindowToPng(w.m_hWnd, std::string(pngFolder) + "/" + FileName(row, language));
        }
      });
    }
  }
  if (before == 0 || before == 1 || before == 2) lang->SetLanguage(before);
  keystable::Settle();
}

}  // namespace wordstable
