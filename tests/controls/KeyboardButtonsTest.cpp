// The skin buttons, check boxes and radios by the keyboard: the dotted mark each draws while it
// holds the keys and Tab reaches it (and only then), Space as their click, and a group of radios
// as one choice that Tab reaches at its checked radio and the arrows move.
#include <functional>
#include <memory>

#include "PngButtonKit.h"
#include "controls/ButtonEx.h"
#include "controls/PngButtonEx.h"
#include "controls/PngCheckBox.h"
#include "controls/SkinButton.h"
#include "controls/SkinButtonEx.h"
#include "controls/SkinCheckBox.h"
#include "controls/SkinRadioButton.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/TextMetrics.h"

namespace {

constexpr UINT kNotify = 0x4E4;
constexpr COLORREF kFace = RGB(30, 30, 120);
constexpr COLORREF kLabel = RGB(230, 230, 230);

class KeyboardButtonsTest : public ControlWindowTest {
 protected:
  void SetUp() override {
    ControlWindowTest::SetUp();
    strip = WriteStateStrip(home, "img/face.png", {kFace, kFace, kFace, kFace}, 80, 30, true);
  }
  // The pixels that differ between two pictures of the same window.
  static std::vector<QPoint> Differences(const QImage& a, const QImage& b) {
    std::vector<QPoint> out;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) out.push_back(QPoint(x, y));
    return out;
  }
  static bool OnBorder(const CRect& r, QPoint p) {
    const bool inX = p.x() >= r.left && p.x() < r.right, inY = p.y() >= r.top && p.y() < r.bottom;
    return (inX && (p.y() == r.top || p.y() == r.bottom - 1)) || (inY && (p.x() == r.left || p.x() == r.right - 1));
  }
  static int BorderLength(const CRect& r) { return 2 * (r.Width() + r.Height()) - 4; }
  static void SpaceKey(HWND h, bool repeat = false) {
    ::SendMessageW(h, WM_KEYDOWN, VK_SPACE, repeat ? 0x40390001 : 0x00390001);
  }
  static void SpaceUp(HWND h) { ::SendMessageW(h, WM_KEYUP, VK_SPACE, LPARAM(0xC0390001u)); }

  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics useMetrics{&metrics};
  CString strip;
  CWnd other;  // a window of the parent's that takes the focus away
};

// Each skin control, a tab stop, rendered while another window holds the keys and while it holds
// them itself: the pictures differ on the dotted rectangle at the control's inset (the buttons'
// faces 3 px in, the check box and radio round their whole label) and nowhere else. Without the
// tab stop, holding the keys leaves the face as it was.
TEST_F(KeyboardButtonsTest, TheMarkShowsWhereTheKeysAreOnAControlTabReaches) {
  struct Row {
    const char* name;
    std::function<CWnd*(CWnd* parent)> make;
    CRect mark;  // in the control's client, right and bottom left out
  };
  std::vector<std::unique_ptr<CWnd>> keep;
  const CRect button(10, 10, 90, 40), wide(10, 10, 110, 34);
  auto own = [&](CWnd* w) {
    keep.emplace_back(w);
    return w;
  };
  const Row rows[] = {
      {"png button", [&](CWnd* p) {
         auto* b = new CPngButtonEx;
         b->Create(u"OK", button, p, 71, kNotify);
         b->m_image.SetImage(strip, 4, CImageObj::kStacked, u"png");
         b->m_clrText = kLabel;
         return own(b);
       }, CRect(3, 3, 77, 27)},
      {"png check box", [&](CWnd* p) {
         auto* b = new CPngCheckBox;
         b->Create(u"Keep", button, p, 72, kNotify);
         b->m_image.SetImage(strip, 4, CImageObj::kStacked, u"png");
         b->m_clrText = kLabel;
         return own(b);
       }, CRect(3, 3, 77, 27)},
      {"skin button", [&](CWnd* p) {
         auto* b = new CSkinButton;
         b->Create(u"OK", button, p, 73, kNotify);
         b->m_clrText = kLabel;
         return own(b);
       }, CRect(3, 3, 77, 27)},
      {"skin button ex", [&](CWnd* p) {
         auto* b = new CSkinButtonEx;
         b->Create(u"OK", button, p);
         b->m_clrText = kLabel;
         return own(b);
       }, CRect(3, 3, 77, 27)},
      {"check box", [&](CWnd* p) {
         auto* b = new CMySkinCheckBox;
         b->Create(u"Stop", wide, p, 74, kNotify);
         b->m_bBoxLeft = TRUE;
         b->m_clrBk = kFace;
         b->m_clrLabel = kLabel;
         return own(b);
       }, CRect(0, 0, 100, 24)},
      {"radio", [&](CWnd* p) {
         auto* b = new CMySkinRadioButton;
         b->Create(u"Sell", wide, p, 75, kNotify);
         b->m_bIndentText = TRUE;
         b->m_clrBase = kFace;
         b->m_clrText = kLabel;
         return own(b);
       }, CRect(0, 0, 100, 24)},
  };
  ASSERT_TRUE(other.Create(nullptr, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(300, 10, 320, 30), &parent, 90));
  const auto cues = [&](bool shown) {
    parent.SendMessage(WM_CHANGEUISTATE, MAKEWPARAM(shown ? UIS_CLEAR : UIS_SET, UISF_HIDEFOCUS));
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CWnd* w = row.make(&parent);
    ASSERT_NE(w->m_hWnd, nullptr);
    w->ModifyStyle(0, WS_TABSTOP);
    cues(true);
    ::SetFocus(other.m_hWnd);
    const QImage away = Snapshot(w->m_hWnd, std::string("keymark-") + row.name + "-away");
    ::SetFocus(w->m_hWnd);
    ASSERT_EQ(::GetFocus(), w->m_hWnd);
    const QImage held = Snapshot(w->m_hWnd, std::string("keymark-") + row.name + "-held");
    const std::vector<QPoint> changed = Differences(away, held);
    int outside = 0;
    for (QPoint p : changed) outside += !OnBorder(row.mark, p);
    EXPECT_EQ(outside, 0) << "pixels changed off the mark";
    // A dotted line: every other pixel of the rectangle.
    EXPECT_GE(int(changed.size()) * 3, BorderLength(row.mark)) << changed.size() << " of " << BorderLength(row.mark);
    EXPECT_LE(int(changed.size()) * 2, BorderLength(row.mark) + 4);

    // The window's cues hidden (a press by the pointer came last): no mark.
    cues(false);
    EXPECT_TRUE(Differences(away, Snapshot(w->m_hWnd, std::string("keymark-") + row.name + "-nocues")).empty());
    cues(true);

    // Not a tab stop: the keys held leave the face as it was.
    w->ModifyStyle(WS_TABSTOP, 0);
    w->Invalidate(FALSE);
    EXPECT_TRUE(Differences(away, Snapshot(w->m_hWnd, std::string("keymark-") + row.name + "-notab")).empty());
    w->DestroyWindow();
  }
}

// A press by the pointer gives a skin control the keyboard only when Tab reaches it; one that is no
// tab stop (a caption button) leaves the keys where they were. Either way the press is its click.
TEST_F(KeyboardButtonsTest, APressByThePointerGivesTheKeysOnlyToATabStop) {
  ASSERT_TRUE(other.Create(nullptr, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(300, 10, 320, 30), &parent, 90));
  const CRect rc(10, 10, 110, 34);
  for (int kind = 0; kind < 4; ++kind)
    for (bool tabStop : {true, false}) {
      static const char* const names[] = {"png button", "skin button", "check box", "radio"};
      SCOPED_TRACE(std::string(names[kind]) + (tabStop ? ", a tab stop" : ", no tab stop"));
      CPngButtonEx png;
      CSkinButton skin;
      CMySkinCheckBox check;
      CMySkinRadioButton radio;
      CWnd* w = kind == 0 ? static_cast<CWnd*>(&png) : kind == 1 ? static_cast<CWnd*>(&skin)
                : kind == 2                                 ? static_cast<CWnd*>(&check)
                                                            : static_cast<CWnd*>(&radio);
      if (kind == 0) png.Create(u"OK", rc, &parent, 81, kNotify);
      else if (kind == 1) skin.Create(u"OK", rc, &parent, 81, kNotify);
      else if (kind == 2) check.Create(u"Stop", rc, &parent, 81, kNotify);
      else radio.Create(u"Sell", rc, &parent, 81, kNotify);
      if (tabStop) w->ModifyStyle(0, WS_TABSTOP);
      ::SetFocus(other.m_hWnd);
      parent.log.clear();
      input::Click(w->m_hWnd, 20, 10);
      PumpMessages();
      EXPECT_EQ(::GetFocus(), tabStop ? w->m_hWnd : other.m_hWnd);
      EXPECT_FALSE(Notices(kNotify).empty()) << "the press was no click";
    }
}

// Tab takes the keys from one skin push button to the next. The window's picture, each button
// painting only what the focus change made it paint again (as a shown window does), holds one
// mark, on the button the keys went to: the one they left shows its plain face again.
TEST_F(KeyboardButtonsTest, TabTakesTheMarkToTheNextButton) {
  std::vector<std::unique_ptr<CWnd>> keep;
  const struct {
    const char* name;
    std::function<CWnd*(const CRect& place, UINT id)> make;
  } rows[] = {
      {"png button", [&](const CRect& place, UINT id) -> CWnd* {
         auto* b = new CPngButtonEx;
         keep.emplace_back(b);
         b->Create(u"OK", place, &parent, id, kNotify);
         b->m_image.SetImage(strip, 4, CImageObj::kStacked, u"png");
         b->m_clrText = kLabel;
         return b;
       }},
      {"skin button", [&](const CRect& place, UINT id) -> CWnd* {
         auto* b = new CSkinButton;
         keep.emplace_back(b);
         b->Create(u"OK", place, &parent, id, kNotify);
         b->m_clrText = kLabel;
         return b;
       }},
      {"skin button ex", [&](const CRect& place, UINT) -> CWnd* {
         auto* b = new CSkinButtonEx;
         keep.emplace_back(b);
         b->Create(u"OK", place, &parent);
         b->m_clrText = kLabel;
         return b;
       }},
  };
  const CRect places[2] = {CRect(10, 10, 90, 40), CRect(100, 10, 180, 40)};
  const CRect mark(3, 3, 77, 27);  // in a button's client, right and bottom left out
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CWnd* buttons[2] = {row.make(places[0], 81), row.make(places[1], 82)};
    for (CWnd* b : buttons) b->ModifyStyle(0, WS_TABSTOP);
    // The keys move the keyboard here, so the window shows its focus cues.
    parent.SendMessage(WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS));
    ::SetFocus(parent.m_hWnd);
    const std::string shot = std::string("keymark-tab-") + row.name;
    const QImage plain = Snapshot(parent.m_hWnd, shot + "-plain");
    ::SetFocus(buttons[0]->m_hWnd);
    Snapshot(parent.m_hWnd, shot + "-first");
    ::SetFocus(NextDialogTabStop(parent.m_hWnd, buttons[0]->m_hWnd, false));
    ASSERT_EQ(::GetFocus(), buttons[1]->m_hWnd);
    const QImage after = Snapshot(parent.m_hWnd, shot + "-second");
    CRect second = mark;
    second.OffsetRect(places[1].left, places[1].top);
    int onFirst = 0, onMark = 0, elsewhere = 0;
    for (QPoint p : Differences(plain, after)) {
      if (places[0].PtInRect(CPoint(p.x(), p.y()))) ++onFirst;
      else if (OnBorder(second, p)) ++onMark;
      else ++elsewhere;
    }
    EXPECT_EQ(onFirst, 0) << "the button the keys left still shows a mark";
    EXPECT_EQ(elsewhere, 0);
    EXPECT_GE(onMark * 3, BorderLength(mark)) << "no mark on the button the keys went to";
    for (CWnd* b : buttons) b->DestroyWindow();
  }
}

// Space pressed and released on the control that holds the keys is its click: a button posts its
// notice, a check box turns over and posts, a radio is chosen and posts (a locked one takes
// nothing). A held key's repeats add nothing, a release without its press (or with only the repeats
// of a press made on another control) and a disabled control do nothing.
TEST_F(KeyboardButtonsTest, SpaceIsTheClickOfTheControlThatHoldsTheKeys) {
  struct Row {
    const char* name;
    int kind;  // 0 png button, 1 png check box, 2 skin button, 3 check box, 4 radio, 5 locked radio
    int repeats;
    bool pressFirst;
    bool enabled;
    int notices;
    int checkedAfter;  // -1: no check state
  };
  const Row rows[] = {
      {"png button", 0, 0, true, true, 1, -1},
      {"png button, Space held", 0, 5, true, true, 1, -1},
      {"png button, a release alone", 0, 0, false, true, 0, -1},
      {"png button, repeats of a press made elsewhere", 0, 3, false, true, 0, -1},
      {"png button, disabled", 0, 0, true, false, 0, -1},
      {"png check box", 1, 0, true, true, 1, 1},
      {"skin button", 2, 0, true, true, 1, -1},
      {"skin button, Space held", 2, 3, true, true, 1, -1},
      {"skin button, repeats of a press made elsewhere", 2, 3, false, true, 0, -1},
      {"check box", 3, 0, true, true, 1, 1},
      {"check box, disabled", 3, 0, true, false, 0, 0},
      {"radio", 4, 0, true, true, 1, 1},
      {"locked radio", 5, 0, true, true, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CPngButtonEx png;
    CPngCheckBox pngCheck;
    CSkinButton skin;
    CMySkinCheckBox check;
    CMySkinRadioButton radio;
    CWnd* w = nullptr;
    std::function<int()> checked = [] { return -1; };
    const CRect rc(10, 10, 110, 34);
    switch (row.kind) {
      case 0: png.Create(u"OK", rc, &parent, 81, kNotify), w = &png; break;
      case 1:
        pngCheck.Create(u"Keep", rc, &parent, 81, kNotify), w = &pngCheck;
        checked = [&] { return int(pngCheck.m_bBoxChecked); };
        break;
      case 2: skin.Create(u"OK", rc, &parent, 81, kNotify), w = &skin; break;
      case 3:
        check.Create(u"Stop", rc, &parent, 81, kNotify), w = &check;
        checked = [&] { return int(check.m_bChecked); };
        break;
      default:
        radio.Create(u"Sell", rc, &parent, 81, kNotify), w = &radio;
        radio.m_nState = row.kind == 5 ? CMySkinRadioButton::kUncheckedLocked : CMySkinRadioButton::kUnchecked;
        checked = [&] { return int(radio.IsChecked()); };
        break;
    }
    w->ModifyStyle(0, WS_TABSTOP);
    w->EnableWindow(row.enabled);
    ::SetFocus(w->m_hWnd);
    parent.log.clear();
    if (row.pressFirst) SpaceKey(w->m_hWnd);
    for (int i = 0; i < row.repeats; ++i) SpaceKey(w->m_hWnd, true);
    SpaceUp(w->m_hWnd);
    PumpMessages();
    EXPECT_EQ(int(Notices(kNotify).size()), row.notices);
    EXPECT_EQ(checked(), row.checkedAfter);
  }
}

// Three radios joined as one choice: Tab reaches the checked one only (the first while none is
// checked), the arrows give the next (or previous, round the ends) one that can be chosen the keys
// and the choice, as a click would, passing a disabled, hidden or locked radio.
TEST_F(KeyboardButtonsTest, ARadioGroupIsOneStopAndTheArrowsMoveItsChoice) {
  CMySkinRadioButton radios[4];
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(radios[i].Create(u"R", CRect(10 + 60 * i, 10, 60 + 60 * i, 30), &parent, 100 + UINT(i), kNotify + UINT(i)));
  CMySkinRadioButton::JoinKeyGroup({&radios[0], &radios[1], &radios[2], &radios[3]});
  const auto stops = [&] {
    std::vector<int> out;
    for (int i = 0; i < 4; ++i)
      if (radios[i].GetStyle() & WS_TABSTOP) out.push_back(i);
    return out;
  };
  EXPECT_EQ(stops(), std::vector<int>{0}) << "none checked: the first";
  radios[2].SetCheck(TRUE);
  EXPECT_EQ(stops(), std::vector<int>{2});
  EXPECT_EQ(NextDialogTabStop(parent.m_hWnd, nullptr, false), radios[2].m_hWnd) << "Tab comes to the checked radio";

  // The owner's part: a notice checks its radio alone, as the order form does.
  parent.handler = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg < kNotify || msg > kNotify + 3) return false;
    for (int i = 0; i < 4; ++i) radios[i].SetCheck(int(msg - kNotify) == i);
    return false;
  };
  struct Step {
    const char* what;
    UINT key;
    int from;
    int to;
  };
  radios[1].EnableWindow(FALSE);
  const Step steps[] = {
      {"Right", VK_RIGHT, 2, 3},
      {"Down round the end, past the disabled one", VK_DOWN, 3, 0},
      {"Left round the start", VK_LEFT, 0, 3},
      {"Up, past the disabled one", VK_UP, 3, 2},
  };
  ::SetFocus(radios[2].m_hWnd);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ASSERT_EQ(::GetFocus(), radios[s.from].m_hWnd);
    parent.log.clear();
    radios[s.from].SendMessage(WM_KEYDOWN, s.key, 0);
    PumpMessages();
    EXPECT_EQ(::GetFocus(), radios[s.to].m_hWnd);
    ASSERT_EQ(Notices(kNotify + UINT(s.to)).size(), 1u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(radios[i].IsChecked() != FALSE, i == s.to) << i;
    EXPECT_EQ(stops(), std::vector<int>{s.to});
  }
  radios[1].EnableWindow(TRUE);
  radios[3].ShowWindow(SW_HIDE);
  radios[0].m_nState = CMySkinRadioButton::kUncheckedLocked;
  radios[2].SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
  PumpMessages();
  EXPECT_EQ(::GetFocus(), radios[1].m_hWnd) << "past the hidden and the locked radio, round the end";
}

}  // namespace
