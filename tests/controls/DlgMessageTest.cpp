// CDlgMessage and the message-box helpers: the box's size, buttons, icon and lines for each
// style, its results, and what each helper hands it. Texts are Lexora fixtures ("X<id>").
#include <functional>
#include <string>
#include <vector>

#include "PngButtonKit.h"
#include "controls/ColorManager.h"
#include "controls/DlgMessage.h"
#include "controls/ShowMessageBox.h"
#include "controls/SkinPngButton.h"
#include "core/UserUsageHabit.h"
#include "fakes/TestGrid.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/TextMetrics.h"

namespace {

// The tests recognise an icon by one of these solid colours at sampled pixels instead of comparing
// whole images.
const COLORREF kErrorColour = RGB(0xD5, 0x4E, 0x3E);
const COLORREF kQuestionColour = RGB(0x2D, 0x8C, 0xF0);
const COLORREF kWarningColour = RGB(0xF0, 0xA0, 0x2D);

class MessageBoxTest : public ControlWindowTest {
 protected:
  void SetUp() override {
    ControlWindowTest::SetUp();
    // The same texts go into the three language folders, so the expected labels don't depend on
    // which language is selected.
    for (const char* lib : {"langGB", "langBig5", "langEn"})
      home.Write(std::string("lang/") + lib + "/lexora.txt", "23711\tX23711\n23714\tX23714\n43126\tX43126\n");
    home.Write("lang/program/strings.txt", "101\tOLE initialization failed.\n");
    // Drops a text table that may have been loaded earlier, so that the next lookup reads the
    // files written above.
    CTextRes::DestroyInstance();
  }
  void TearDown() override {
    // The answerer is static and its lambdas capture locals of the test by reference, so it must
    // not outlive the test body. Destroying the text table likewise keeps the fixture texts out of
    // later tests.
    CDialog::SetModalAnswerer(nullptr);
    CTextRes::DestroyInstance();
    ControlWindowTest::TearDown();
  }
  // Runs `box` modally; `look` sees it laid out (posted messages delivered) and answers.
  static INT_PTR Run(CDlgMessage& box, const std::function<INT_PTR(CDlgMessage&)>& look) {
    // Takes the place of the modal loop: the pump lets posted layout work finish before `look`
    // measures anything. The value from `look` becomes the result of DoModal unless the box has
    // ended itself. The cast to a reference throws if some other dialog is opened.
    CDialog::SetModalAnswerer([&](CDialog& dialog) {
      PumpMessages();
      return look(dynamic_cast<CDlgMessage&>(dialog));
    });
    return box.DoModal();
  }
  static CRect ChildRect(CDlgMessage& box, CWnd& child) {
    CRect rc;
    child.GetWindowRect(&rc);
    box.ScreenToClient(&rc);
    return rc;
  }
  static CRect Client(CDlgMessage& box) {
    CRect rc;
    box.GetClientRect(&rc);
    return rc;
  }

  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics useMetrics{&metrics};
};

TEST_F(MessageBoxTest, ButtonsAndLabelsByStyle) {
  struct Row {
    const char* name;
    UINT style;
    const WCHAR* first;  // custom labels, or null
    const WCHAR* second;
    bool two;
    const char16_t* firstText;
    const char16_t* secondText;
  };
  const Row rows[] = {
      {"msgbox-style0", 0, nullptr, nullptr, false, u"X23711", nullptr},
      {"msgbox-style1", MB_OKCANCEL, nullptr, nullptr, true, u"X23711", u"X23714"},
      {"msgbox-style4", MB_YESNO, nullptr, nullptr, true, u"是", u"否"},
      {"msgbox-style4-custom", MB_YESNO, u"模拟账户", u"真实账户", true, u"模拟账户", u"真实账户"},
      {"msgbox-style1-custom", MB_OKCANCEL, u"继续", u"返回", true, u"继续", u"返回"},
  };
  for (const Row& r : rows) {
    CDlgMessage box(&parent, r.first, r.second);
    box.m_strMessage = u"Order sent";
    // The style is or-ed in, which keeps bits the constructor may have set.
    box.m_nStyle |= r.style;
    INT_PTR result = Run(box, [&](CDlgMessage& d) {
      QImage shot = Snapshot(d.m_hWnd, r.name);
      CRect client = Client(d);
      // Buttons are 73 x 22 and start 32 px above the bottom, leaving 10 px below. In a client 400
      // px wide m is 200: a pair covers 122 to 195 and 205 to 278, a single button 163 to 236.
      const int m = client.Width() / 2, top = client.bottom - 32;
      EXPECT_EQ(PixelOf(shot, 2, 2), CColorManager::GetInstance()->GetColor(48)) << r.name;
      EXPECT_EQ(GetWindowCString(d.m_hWnd), CString(u"X43126")) << r.name;
      EXPECT_EQ(GetWindowCString(d.m_btnFirst.m_hWnd), CString(r.firstText)) << r.name;
      if (r.two) {
        EXPECT_EQ(ChildRect(d, d.m_btnFirst), CRect(m - 78, top, m - 78 + 73, top + 22)) << r.name;
        EXPECT_EQ(ChildRect(d, d.m_btnSecond), CRect(m + 5, top, m + 5 + 73, top + 22)) << r.name;
        EXPECT_TRUE(d.m_btnSecond.IsWindowVisible()) << r.name;
        EXPECT_EQ(GetWindowCString(d.m_btnSecond.m_hWnd), CString(r.secondText)) << r.name;
      } else {
        EXPECT_EQ(ChildRect(d, d.m_btnFirst), CRect(m - 37, top, m - 37 + 73, top + 22)) << r.name;
        // With one button the second window still exists but stays hidden, so visibility is
        // checked and not the handle.
        EXPECT_FALSE(d.m_btnSecond.IsWindowVisible()) << r.name;
      }
      return 5;
    });
    EXPECT_EQ(result, 5);
  }
}

TEST_F(MessageBoxTest, IconsAndLineLayout) {
  struct Row {
    const char* name;
    UINT style;
    const char16_t* message;
    int width;
    int height;
    COLORREF icon;  // 0: none
    std::vector<int> lineTops;
  };
  // A box is 100 px plus 20 per line: 120 for one line, 160 for three. An icon raises a single
  // line to 140 and moves it from 30 to 38, as centring 16 px text beside a 32 px icon gives: (32
  // - 16) / 2 = 8. The empty line in the plain three-line message takes up no room.
  const Row rows[] = {
      {"msgbox-question", 0x24, u"abcdef", 400, 140, kQuestionColour, {38}},
      {"msgbox-error", 0x10, u"abcdef", 400, 140, kErrorColour, {38}},
      {"msgbox-warning", 0x30, u"abcdef", 400, 140, kWarningColour, {38}},
      {"msgbox-plain", 0, u"abcdef", 400, 120, 0, {30}},
      {"msgbox-three-lines", 0, u"abcdef\nab\n\nabcd", 400, 160, 0, {30, 50, 70}},
      {"msgbox-three-lines-icon", 0x10, u"abcdef\nab\nabcd", 400, 160, kErrorColour, {30, 50, 70}},
  };
  for (const Row& r : rows) {
    CDlgMessage box(&parent);
    box.m_strMessage = r.message;
    box.m_nStyle |= r.style;
    Run(box, [&](CDlgMessage& d) -> INT_PTR {
      CRect client = Client(d);
      EXPECT_EQ(client.Width(), r.width) << r.name;
      EXPECT_EQ(client.Height(), r.height) << r.name;
      // The log starts after the box is laid out, and Invalidate forces a full repaint, so the
      // snapshot's paint is what gets recorded.
      DrawTextLog texts;
      d.Invalidate();
      QImage shot = Snapshot(d.m_hWnd, r.name);
      EXPECT_EQ(texts.calls.size(), r.lineTops.size()) << r.name;
      // ASSERT_EQ can't be used in a lambda that returns a value, so a wrong count leaves here by
      // hand before the calls are indexed.
      if (texts.calls.size() != r.lineTops.size()) return IDOK;
      const int widest = 6 * 8;  // "abcdef"
      // The lines form one block, centred by its widest line: (400 - 48) / 2 = 176. Shorter lines
      // such as "ab" start at 176 too and are not centred by themselves.
      const int left = (client.Width() - widest) / 2;
      for (std::size_t i = 0; i < r.lineTops.size(); ++i) {
        EXPECT_EQ(texts.calls[i].rect.top, r.lineTops[i]) << r.name << " line " << i;
        EXPECT_EQ(texts.calls[i].rect.left, left) << r.name;
        EXPECT_EQ(texts.calls[i].format, UINT(DT_VCENTER | DT_NOPREFIX)) << r.name;
        EXPECT_EQ(texts.calls[i].textColor, CColorManager::GetInstance()->GetColor(89)) << r.name;
        EXPECT_EQ(texts.calls[i].font.lfHeight, 13) << r.name;
      }
      const COLORREF back = CColorManager::GetInstance()->GetColor(48);
      // The 32-px icon ends 2 px left of the text block, its top at the text area's top (30).
      const int iconRight = left - 2;
      if (r.icon) {
        // With the text at 176 the icon covers x 142 to 174 and y 30 to 62. Two samples, (144, 33)
        // and (171, 59), lie near opposite corners inside; the other two lie just right of it and
        // just above it.
        EXPECT_EQ(PixelOf(shot, iconRight - 30, 33), r.icon) << r.name;
        EXPECT_EQ(PixelOf(shot, iconRight - 3, 59), r.icon) << r.name;
        EXPECT_EQ(PixelOf(shot, iconRight + 1, 40), back) << r.name;
        EXPECT_EQ(PixelOf(shot, iconRight - 30, 29), back) << r.name;
      } else {
        EXPECT_EQ(PixelOf(shot, iconRight - 16, 45), back) << r.name;
      }
      return IDOK;
    });
  }
}

TEST_F(MessageBoxTest, AWideLineWidensTheBoxAndNoLinesDrawNothing) {
  {
    FixedTextMetrics wide(10, 16);
    ScopedTextMetrics use(&wide);
    CDlgMessage box(&parent);
    box.m_strMessage = CString(std::u16string(50, u'W').c_str());  // 500 px
    Run(box, [&](CDlgMessage& d) {
      // 50 characters at 10 px make 500, and 15 px on each side give 530, past the usual width of
      // 400.
      EXPECT_EQ(Client(d).Width(), 530);
      Snapshot(d.m_hWnd, "msgbox-wide");
      return IDOK;
    });
  }
  {
    CDlgMessage box(&parent);
    // Only empty lines, so nothing is left to draw. The height stays at the bare 100 and the icon
    // asked for by the style is left out as well.
    box.m_strMessage = u"\n\n";
    box.m_nStyle |= 0x24;
    Run(box, [&](CDlgMessage& d) {
      EXPECT_TRUE(d.m_lines.empty());
      EXPECT_EQ(Client(d).Height(), 100);
      DrawTextLog texts;
      d.Invalidate();
      QImage shot = Snapshot(d.m_hWnd, "msgbox-no-lines");
      EXPECT_TRUE(texts.calls.empty());
      // Samples 7 px apart can't step over a 32 px icon, wherever on this row it might have been
      // drawn.
      for (int x = 0; x < 400; x += 7) EXPECT_EQ(PixelOf(shot, x, 45), CColorManager::GetInstance()->GetColor(48)) << x;
      return IDOK;
    });
  }
  {
    // A missing icon resource leaves the icon out.
    CDlgMessage box(&parent);
    // Has to happen before Run, so that layout and painting both meet the null pointer.
    delete box.m_pQuestionIcon;
    box.m_pQuestionIcon = nullptr;
    box.m_strMessage = u"abcdef";
    box.m_nStyle |= 0x24;
    Run(box, [&](CDlgMessage& d) {
      QImage shot = Snapshot(d.m_hWnd, "msgbox-missing-icon");
      EXPECT_EQ(PixelOf(shot, (400 - 48) / 2 - 2 - 16, 45), CColorManager::GetInstance()->GetColor(48));
      return IDOK;
    });
  }
}

// Lines longer than the screen's work area allows: the box grows to it and no further, wraps at
// spaces, beside Chinese characters and after the separators of an address (or where it must),
// and draws every line whole inside it; the box lies inside the work area.
TEST_F(MessageBoxTest, LongLinesWrapInsideTheWorkAreaAndEveryLineIsWhole) {
  // Read at run time, so the limits below follow the screen the test runs on.
  CRect work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  std::u16string words;
  // Adds words until there are 400 characters or more, over 3200 px at 8 px each. The changing
  // last letter makes neighbouring words differ, so a lost or repeated word shows when the lines
  // are joined again.
  for (int i = 0; words.size() < 400; ++i) words += (i ? u" word" : u"word") + std::u16string(1, char16_t(u'a' + i % 26));
  std::u16string address = u"https://r.example/rgsLogin.rgs?lang=zh_CN&platform=VRM2&pageType=normal&token=";
  // The 260 letters hold no separator over 2080 px, so a break that falls among them has to cut
  // the run itself.
  address += std::u16string(260, u'T') + u"&service=https://r.example/fundDrawings.do";
  const std::u16string chinese(180, u'损');
  const struct {
    const char* name;
    std::u16string message;
    // A message with a line break of its own is listed as two pieces, because that break comes
    // from the message and not from wrapping.
    std::vector<std::u16string> pieces;  // what the lines are cut from, in order
    const char16_t* joint;                // what a wrap took out between two lines
    UINT style;
  } rows[] = {
      {"msgbox-wrap-words", words, {words}, u" ", 0},
      {"msgbox-wrap-address", u"无法打开网页，桌面上没有可用的浏览器：\n" + address,
       {u"无法打开网页，桌面上没有可用的浏览器：", address}, u"", MB_ICONEXCLAMATION},
      {"msgbox-wrap-chinese", chinese, {chinese}, u"", MB_ICONHAND},
  };
  for (const auto& r : rows) {
    CDlgMessage box(&parent);
    box.m_strMessage = CString(r.message.c_str());
    box.m_nStyle |= r.style;
    Run(box, [&](CDlgMessage& d) -> INT_PTR {
      const CRect client = Client(d);
      CRect placed;
      d.GetWindowRect(&placed);
      EXPECT_LE(client.Width(), work.Width()) << r.name;
      EXPECT_GT(client.Width(), work.Width() - 100) << r.name << ": the box did not grow to the work area";
      EXPECT_TRUE(placed.left >= work.left && placed.top >= work.top && placed.right <= work.right &&
                  placed.bottom <= work.bottom)
          << r.name << " leaves the work area";
      DrawTextLog texts;
      d.Invalidate();
      Snapshot(d.m_hWnd, r.name);
      EXPECT_GT(texts.calls.size(), r.pieces.size()) << r.name << ": nothing was wrapped";
      if (texts.calls.empty()) return IDOK;
      EXPECT_EQ(client.Height(), 20 * int(texts.calls.size()) + 100) << r.name;
      // Every line inside the box, side to side, below the last one.
      for (std::size_t i = 0; i < texts.calls.size(); ++i) {
        const DrawTextCall& c = texts.calls[i];
        EXPECT_GE(c.rect.left, 15) << r.name << " line " << i;
        // The right edge is worked out from the text at 8 px per character, not from the logged
        // rectangle, so a line that is too long can't hide behind a clipped rectangle.
        EXPECT_LE(c.rect.left + 8 * int(c.text.size()), client.right - 15) << r.name << " line " << i;
        EXPECT_EQ(c.rect.top, 30 + 20 * int(i)) << r.name << " line " << i;
        EXPECT_NE(c.format & DT_NOPREFIX, 0u);
      }
      // The lines give back the message: nothing lost, nothing doubled.
      std::size_t line = 0;
      // `line` runs on across the pieces, so they must appear in order. Lines are joined until the
      // piece's length is reached: lost or repeated text makes the comparison fail, and lines left
      // over at the end fail the count after the loop. For the words the joint puts back the space
      // that each wrap removed.
      for (const std::u16string& piece : r.pieces) {
        std::u16string joined;
        for (; line < texts.calls.size() && joined.size() < piece.size(); ++line)
          joined += (joined.empty() ? u"" : r.joint) + texts.calls[line].text;
        EXPECT_EQ(joined, piece) << r.name;
      }
      EXPECT_EQ(line, texts.calls.size()) << r.name;
      // The icon beside the block stays in the box.
      if (r.style) {
        // The icon is 32 px wide and ends 2 px left of the text, so the text block has to leave
        // room for it even when the box can't grow further.
        const int iconLeft = texts.calls[0].rect.left - 2 - 32;
        EXPECT_GE(iconLeft, 0) << r.name;
        const QImage shot = Snapshot(d.m_hWnd, r.name);
        EXPECT_EQ(PixelOf(shot, iconLeft + 2, 33), r.style == MB_ICONHAND ? kErrorColour : kWarningColour) << r.name;
      }
      return IDOK;
    });
  }
}

TEST_F(MessageBoxTest, AMessageTallerThanTheScreenShowsTheLinesThatFitAndAnAmpersandAsItself) {
  CRect work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  CString message;
  // 200 lines would need 20 * 200 + 100 = 4100 px. The last newline adds only an empty line.
  for (int i = 1; i <= 200; ++i) message += FormatString(u"line %d & more\n", i);
  CDlgMessage box(&parent);
  box.m_strMessage = message;
  Run(box, [&](CDlgMessage& d) {
    const CRect client = Client(d);
    EXPECT_LE(client.Height(), work.Height());
    DrawTextLog texts;
    d.Invalidate();
    Snapshot(d.m_hWnd, "msgbox-taller-than-the-screen");
    // Lines 20 px apart from 30 down, the buttons' 32 px and the caption's room below and above.
    const int fit = (work.Height() - GetSystemMetrics(SM_CYCAPTION) - 16 - 100) / 20;
    EXPECT_EQ(int(texts.calls.size()), fit);
    EXPECT_EQ(client.Height(), 20 * fit + 100);
    // Stops before the last line drawn, which differs: it carries an ellipsis to show that the
    // message goes on.
    for (int i = 0; i + 1 < int(texts.calls.size()); ++i)
      EXPECT_EQ(texts.calls[std::size_t(i)].text, FormatString(u"line %d & more", i + 1).Str());
    EXPECT_EQ(texts.calls.back().text, FormatString(u"line %d & more\u2026", fit).Str());
    for (const DrawTextCall& c : texts.calls) EXPECT_NE(c.format & DT_NOPREFIX, 0u) << "an & would be taken as a mnemonic";
    return IDOK;
  });
}

TEST_F(MessageBoxTest, ResultsOfButtonsKeysAndTheCloseCommand) {
  struct Row {
    const char* how;
    std::function<void(CDlgMessage&)> act;
    INT_PTR result;
  };
  // Both messages are needed for a click, and (10, 10) lies inside a 73 x 22 button.
  auto click = [](CPngButtonEx& b) {
    b.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    b.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  };
  // Posted to the box instead of sent, so the key passes through the message loop, where a dialog
  // can act on Return and Escape before they are dispatched.
  auto key = [](CDlgMessage& d, int vk) { ::PostMessageW(d.m_hWnd, WM_KEYDOWN, WPARAM(vk), 0); };
  // Closing the box gives IDCLOSE by either route, while Escape gives IDCANCEL like the second
  // button, so a caller can tell a closed box from a refusal.
  const Row rows[] = {
      {"first button", [&](CDlgMessage& d) { click(d.m_btnFirst); }, IDOK},
      {"second button", [&](CDlgMessage& d) { click(d.m_btnSecond); }, IDCANCEL},
      {"Enter", [&](CDlgMessage& d) { key(d, VK_RETURN); }, IDOK},
      {"Escape", [&](CDlgMessage& d) { key(d, VK_ESCAPE); }, IDCANCEL},
      {"window manager's close", [](CDlgMessage& d) { WidgetOfWindow(d.m_hWnd)->close(); }, IDCLOSE},
      {"system menu close", [](CDlgMessage& d) { d.SendMessage(WM_SYSCOMMAND, SC_CLOSE); }, IDCLOSE},
  };
  for (const Row& r : rows) {
    CDlgMessage box(&parent);
    box.m_strMessage = u"Close the position?";
    box.m_nStyle |= MB_OKCANCEL | MB_ICONQUESTION;
    INT_PTR result = Run(box, [&](CDlgMessage& d) {
      r.act(d);
      PumpMessages();
      // A box that ended itself returns its own result and this value is dropped. If the action
      // did nothing, -7 comes back and matches no row.
      return INT_PTR(-7);  // only when the box did not end itself
    });
    EXPECT_EQ(result, r.result) << r.how;
  }
}

// What the helpers hand the box, and that they return its result unchanged.
struct SeenBox {
  CString caption, message;
  UINT style = 0;
  HWND owner = nullptr;
  CString first, second;
};

TEST_F(MessageBoxTest, HelpersFillTheBoxAndReturnItsResult) {
  std::vector<SeenBox> seen;
  INT_PTR answer = 0;
  // `answer` is captured by reference, so setting it before each helper call decides what that box
  // returns.
  CDialog::SetModalAnswerer([&](CDialog& dialog) {
    PumpMessages();
    auto& d = dynamic_cast<CDlgMessage&>(dialog);
    seen.push_back({d.m_strCaption, d.m_strMessage, d.m_nStyle, d.m_pParentWnd ? d.m_pParentWnd->m_hWnd : nullptr,
                    GetWindowCString(d.m_btnFirst.m_hWnd), GetWindowCString(d.m_btnSecond.m_hWnd)});
    return answer;
  });
  answer = 8;
  EXPECT_EQ(ShowMessageBox(u"Connection lost", MB_ICONEXCLAMATION, parent.m_hWnd), 8);
  answer = 2;
  EXPECT_EQ(ShowMessageBoxEx(u"Delete the list?", u"Watch list", MB_OKCANCEL), 2);
  answer = 1;
  EXPECT_EQ(ShowMessageBoxFor(u"Which account?", u"Login", parent.m_hWnd, u"Real", u"Demo"), 1);
  answer = 2;
  EXPECT_EQ(ShowMessageBoxFor(u"Which account?", u"Login", parent.m_hWnd), 2);
  answer = 1;
  EXPECT_EQ(ShowStartupErrorBox(), 1);
  // Asserted, because the checks below index the five entries in the order of the calls above.
  ASSERT_EQ(seen.size(), 5u);

  EXPECT_EQ(seen[0].caption, CString(u"X43126"));
  EXPECT_EQ(seen[0].message, CString(u"Connection lost"));
  EXPECT_EQ(seen[0].style, UINT(MB_ICONEXCLAMATION));
  EXPECT_EQ(seen[0].owner, parent.m_hWnd);

  EXPECT_EQ(seen[1].caption, CString(u"Watch list"));
  EXPECT_EQ(seen[1].style, UINT(MB_OKCANCEL));
  EXPECT_EQ(seen[1].owner, nullptr);

  EXPECT_EQ(seen[2].caption, CString(u"Login"));
  // The caller passes no style here: the helper itself asks for a yes/no box. Without labels the
  // texts fall back to the yes/no defaults, as the fourth call shows.
  EXPECT_EQ(seen[2].style, UINT(MB_YESNO));
  EXPECT_EQ(seen[2].owner, parent.m_hWnd);
  EXPECT_EQ(seen[2].first, CString(u"Real"));
  EXPECT_EQ(seen[2].second, CString(u"Demo"));
  EXPECT_EQ(seen[3].first, CString(u"是"));
  EXPECT_EQ(seen[3].second, CString(u"否"));

  EXPECT_EQ(seen[4].caption, CString(u"X43126"));
  // This text is entry 101 of the strings file written in SetUp.
  EXPECT_EQ(seen[4].message, CString(u"OLE initialization failed."));
  EXPECT_EQ(seen[4].style, 0u);
  EXPECT_EQ(seen[4].owner, nullptr);
}

TEST_F(MessageBoxTest, TheGridsOutOfMemoryReportShowsTheBox) {
  std::vector<CString> messages;
  CDialog::SetModalAnswerer([&](CDialog& dialog) {
    messages.push_back(dynamic_cast<CDlgMessage&>(dialog).m_strMessage);
    return INT_PTR(IDOK);
  });
  TestGrid grid;
  // The columns come first, so that adding rows is what creates cells and runs into the throwing
  // factory.
  grid.SetColumnCount(2);
  // The return type is spelled out because a body that only throws would be deduced as void. The
  // exception must not leave SetRowCount, which reports it in one box and returns false, although
  // three rows of two columns need six cells.
  grid.cellClass = [] () -> CGridCellBase* { throw std::bad_alloc(); };
  EXPECT_FALSE(grid.SetRowCount(3));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], CString(u"Out of memory."));
}

TEST_F(MessageBoxTest, SkinPngButtonTakesTheThemesStripTheDialogFontAndPaletteColours) {
  struct Row {
    int theme;
    // Indexed by button state: 0 is the resting face and 2 the hover face. Entry 1 is not sampled
    // below.
    COLORREF states[3];
  };
  for (Row r : {Row{1, {RGB(0x2D, 0x8C, 0xF0), RGB(0x1C, 0x74, 0xD4), RGB(0x4A, 0xA0, 0xF6)}},
                Row{0, {RGB(0x3A, 0x3A, 0x3A), RGB(0x26, 0x26, 0x26), RGB(0x4E, 0x4E, 0x4E)}}}) {
    // Set before the box is built, so that the theme is already in place when its buttons are
    // skinned.
    CUserUsageHabit::GetInstance()->m_nTheme = r.theme;
    CDlgMessage box(&parent);
    box.m_strMessage = u"abc";
    Run(box, [&](CDlgMessage& d) {
      CPngButtonEx& b = d.m_btnFirst;
      EXPECT_EQ(b.m_image.GetStateCount(), 3);
      EXPECT_EQ(b.m_image.GetDirection(), CImageObj::kStacked);
      // The button refers to the box's own font object, so that font must live as long as the
      // button draws with it.
      EXPECT_EQ(b.m_pFont, &d.m_font);
      CColorManager* colours = CColorManager::GetInstance();
      EXPECT_EQ(b.m_clrBackground, colours->GetColor(48));
      EXPECT_EQ(b.m_clrText, colours->GetColor(89));
      EXPECT_EQ(b.m_clrDisabledText, colours->GetColor(89));
      EXPECT_EQ(PixelOf(Snapshot(b.m_hWnd, "msgbox-button-theme" + std::to_string(r.theme)), 3, 3), r.states[0]);
      b.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
      EXPECT_EQ(PixelOf(Snapshot(b.m_hWnd, "msgbox-button-hover"), 3, 3), r.states[2]);
      return IDOK;
    });
  }
  // The theme sits in a process-wide object, so it is set back to 0 for the tests that follow.
  CUserUsageHabit::GetInstance()->m_nTheme = 0;

  // Nothing for a null button or one without a window.
  SkinPngButton(&parent, nullptr);
  CPngButtonEx windowless;
  SkinPngButton(&parent, &windowless);
  EXPECT_FALSE(windowless.m_image.IsLoaded());
  // The background keeps the value it had before the call, which shows that SkinPngButton returned
  // before changing colours as well as before loading the image.
  EXPECT_EQ(windowless.m_clrBackground, 0x171710u);
}

}  // namespace
