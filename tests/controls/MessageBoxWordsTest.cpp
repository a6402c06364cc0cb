// The program-wide message box with the program's own words, in the three languages and its real
// font: the account pages' box on a desktop without a browser (the reason, and the page's address
// without its sign-on ticket, which neither the box nor the log shows) and the damaged-formula
// notice with the long path of the kept copy. Every line is drawn whole inside the box; the boxes
// are rendered to PNGs under test-output/controls.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PngButtonKit.h"
#include "controls/DlgMessage.h"
#include "controls/OpenWebPage.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/ShellOpen.h"
#include "platform/win/qt/SystemInfo.h"

namespace {

// A ticket as the broker's sign-on hands it out.
constexpr char16_t kTicket[] = u"ST-5f2c9a7e41b04d8c9e3a6b1f0d7c2e48-sso";

struct ShownBox {
  std::vector<std::u16string> lines;
  std::vector<DrawTextCall> calls;
  CRect client;
  CRect placed;
};

class MessageBoxWordsTest : public ControlWindowTest {
 protected:
  void SetUp() override {
    ControlWindowTest::SetUp();
    std::filesystem::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"), std::filesystem::copy_options::recursive);
    CTextRes::DestroyInstance();
    home.MakeDir("log");
    ASSERT_TRUE(SetLogFileName(u"words.txt"));
    g_nLogLevel = 4;
  }
  void TearDown() override {
    CDialog::SetModalAnswerer(nullptr);
    SetOpenService(nullptr);
    if (GetCurrentLanguage() != 0) CLangPublic::GetInstance()->SetLanguage(0);
    CTextRes::DestroyInstance();
    g_nLogLevel = 0;
    ControlWindowTest::TearDown();
  }
  // Answers the next box: its drawn lines and where it stands, its picture as `png`.
  void AnswerBoxes(std::vector<ShownBox>* boxes, const std::string& png) {
    CDialog::SetModalAnswerer([boxes, png](CDialog& dialog) -> INT_PTR {
      PumpMessages();
      auto& d = dynamic_cast<CDlgMessage&>(dialog);
      ShownBox shown;
      d.GetClientRect(&shown.client);
      d.GetWindowRect(&shown.placed);
      DrawTextLog texts;
      d.Invalidate();
      Snapshot(d.m_hWnd, png);
      shown.calls = texts.calls;
      for (const DrawTextCall& c : texts.calls) shown.lines.push_back(c.text);
      boxes->push_back(shown);
      return IDOK;
    });
  }
  std::string Log() const {
    std::ifstream in(GetLogFilePath().ToUtf8());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Every line lies whole inside the box: it begins inside and its drawn width (in the box's font)
  // ends inside; the box lies inside the work area.
  static void ExpectWhole(const ShownBox& b, const std::string& what) {
    CRect work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_TRUE(b.placed.left >= work.left && b.placed.top >= work.top && b.placed.right <= work.right &&
                b.placed.bottom <= work.bottom)
        << what << ": the box leaves the work area";
    for (const DrawTextCall& c : b.calls) {
      HDC dc = ::GetDC(nullptr);
      HFONT font = ::CreateFontIndirectW(&c.font);
      HGDIOBJ old = ::SelectObject(dc, font);
      SIZE size{};
      ::GetTextExtentPoint32W(dc, c.text.c_str(), int(c.text.size()), &size);
      ::SelectObject(dc, old);
      ::DeleteObject(font);
      ::ReleaseDC(nullptr, dc);
      const int width = int(size.cx);
      EXPECT_GE(c.rect.left, 0) << what;
      EXPECT_LE(c.rect.left + width, b.client.right) << what << ": " << CString(c.text.c_str()).ToUtf8();
      EXPECT_LE(c.rect.top + 16, b.client.bottom - 32) << what << ": a line under the buttons";
    }
  }
  static std::u16string WithoutSpaces(std::u16string s) {
    std::erase_if(s, [](char16_t c) { return c == u' ' || c == u'\n'; });
    return s;
  }
};

TEST_F(MessageBoxWordsTest, WithoutABrowserTheAccountPagesBoxSaysWhyAndNeverShowsTheTicket) {
  const CString address = CString(u"https://r.example/rgsLogin.rgs?lang=zh_CN&platform=VRM2&pageType=normal&token=") +
                          kTicket + u"&service=https://r.example/fundDepositOnline.do%3FAccountSessionID%3Dabc";
  const struct {
    int language;
    const char* png;
    std::u16string reason;
  } rows[] = {
      {0, "words-no-browser-gb", u"无法打开网页，桌面上没有可用的浏览器："},
      {1, "words-no-browser-big5", u"無法開啟網頁，桌面上沒有可用的瀏覽器："},
      {2, "words-no-browser-en", u"The page could not be opened: the desktop has no browser that takes it."},
  };
  for (const auto& r : rows) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(r.language));
    std::vector<ShownBox> boxes;
    AnswerBoxes(&boxes, r.png);
    // The desktop's own opener, on a desktop that has none.
    EXPECT_FALSE(OpenWebPage(address, parent.m_hWnd, u"Account page"));
    ASSERT_EQ(boxes.size(), 1u) << r.png;
    const ShownBox& b = boxes[0];
    ASSERT_EQ(b.lines.size(), 2u) << r.png;
    EXPECT_EQ(b.lines[0], r.reason);
    EXPECT_EQ(b.lines[1], u"https://r.example/rgsLogin.rgs?\u2026");
    ExpectWhole(b, r.png);
  }
  const std::string log = Log();
  EXPECT_EQ(log.find(CString(kTicket).ToUtf8()), std::string::npos) << log;
  EXPECT_NE(log.find("Account page not opened: the desktop has no browser that took it"), std::string::npos) << log;
}

TEST_F(MessageBoxWordsTest, TheDamagedFormulaNoticeShowsTheKeptCopysPathWhole) {
  const CString path =
      u"/home/trader/Applications/VRM2 Terminal/UserData/80001234/formular.dat.damaged";
  const struct {
    int language;
    const char* png;
  } rows[] = {{0, "words-formula-notice-gb"}, {1, "words-formula-notice-big5"}, {2, "words-formula-notice-en"}};
  for (const auto& r : rows) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(r.language));
    const CString notice = FormatString(LoadTextRes(5161).GetString(), 3, path) + u"\n" +
                           FormatString(LoadTextRes(5162).GetString(), 41) + u"\n" +
                           FormatString(LoadTextRes(5163).GetString(), 2);
    std::vector<ShownBox> boxes;
    AnswerBoxes(&boxes, r.png);
    CDlgMessage box(&parent);
    box.m_strMessage = notice;
    box.m_nStyle |= MB_ICONEXCLAMATION;
    box.DoModal();
    ASSERT_EQ(boxes.size(), 1u);
    ExpectWhole(boxes[0], r.png);
    // Nothing lost: the lines hold the notice's words, the path among them.
    std::u16string drawn;
    for (const std::u16string& line : boxes[0].lines) drawn += line;
    EXPECT_EQ(WithoutSpaces(drawn), WithoutSpaces(notice.Str())) << r.png;
  }
}

}  // namespace
