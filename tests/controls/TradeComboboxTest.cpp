// CTradeCombobox: typed sequences against the number rules, the character rules, the owner's
// notices (posted message or handler slots), the click filter and the skinned picture.
#include <QApplication>

#include "PngButtonKit.h"
#include "controls/TradeCombobox.h"
#include "support/NumberBoxKit.h"

namespace {

constexpr UINT kTradeComboboxNotify = WM_USER + 0x321;
constexpr UINT kTradeComboboxId = 1500;

struct RecordingHandler : ITradeComboboxMessageHandler {
  void OnTradeComboTextChanged(UINT id) override { changed.push_back(id); }
  void OnTradeComboKillFocus(UINT id) override { lostFocus.push_back(id); }
  std::vector<UINT> changed, lostFocus;
};

// Counts how often the box was disabled while it is being tested.
class CountingCombo : public CTradeCombobox {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_ENABLE && !wParam) ++disabled;
    return CTradeCombobox::OnWndMsg(msg, wParam, lParam, result);
  }
  int disabled = 0;
};

class TradeComboTest : public ControlWindowTest {
 protected:
  // The amount box of a trade cell: validating, two decimals, 0-9999, posting kTradeComboboxNotify.
  void Make(CTradeCombobox& box, DWORD style = CBS_DROPDOWN) {
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | style, CRect(10, 10, 130, 32), &parent, kTradeComboboxId));
    box.m_bValidate = TRUE;
    box.m_bAllowDecimal = TRUE;
    box.m_nMaxDecimals = 2;
    box.m_dMin = 0;
    box.m_dMax = 9999;
    box.m_nNotifyMsg = kTradeComboboxNotify;
  }
  static HWND EditOf(CTradeCombobox& box) { return ::GetDlgItem(box.m_hWnd, kComboEditId); }
  // Types into the box's edit while it keeps the focus, as a user's keys reach it; a key after the
  // box lost the focus would no longer reach it.
  static void Type(CTradeCombobox& box, const char* keys) {
    for (const char* k = keys; *k; ++k) {
      // Qt may keep the focus on the combo box itself, which hands keys to its edit.
      if (!HasFocus(box)) break;
      QTest::keyClick(input::Widget(EditOf(box)), *k);
    }
    PumpMessages();
  }
  static bool HasFocus(CTradeCombobox& box) { return ::GetFocus() == EditOf(box) || ::GetFocus() == box.m_hWnd; }
  static CString Text(CTradeCombobox& box) {
    CString t;
    box.GetWindowText(t);
    return t;
  }
};

// A refused key shows the tip and changes nothing else: the box stays enabled with the keyboard,
// and the keys after it go on into the box.
TEST_F(TradeComboTest, TypedSequencesKeepOnlyValidAmounts) {
  struct Row {
    const char* typed;
    const char16_t* text;
    bool tip;
    int notices;
  };
  const Row rows[] = {
      {"12", u"12", false, 2},      {"05", u"5", false, 2},      {".5", u"0.5", true, 1},
      {"1.234", u"1.23", true, 4},  {"00", u"0", true, 1},       {"1.2.3", u"1.23", true, 4},
      {"1a", u"1", true, 1},        {"10000", u"1000", true, 4}, {"9999", u"9999", false, 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    CInputTip::HideFor(nullptr);
    parent.log.clear();
    CountingCombo box;
    Make(box);
    ::SetFocus(EditOf(box));
    Type(box, r.typed);
    EXPECT_EQ(Text(box), CString(r.text));
    EXPECT_EQ(box.m_strLastValid, CString(r.text));
    EXPECT_EQ(CInputTip::ShownBox() == box.m_hWnd, r.tip);
    EXPECT_EQ(int(Notices(kTradeComboboxNotify).size()), r.notices);
    EXPECT_EQ(box.disabled, 0) << "a refusal must not disable the box";
    EXPECT_TRUE(HasFocus(box)) << "the box lost the keyboard";
  }
}

// The one-click lots box (0-9999, two decimals) refuses a key or a paste visibly: the last valid
// text stays, nothing is reported for the refused change, and the tip under the box names what it
// takes. A paste that is a plain number in range goes in whole.
TEST_F(TradeComboTest, RefusalsShowTheTipAndPastesAreTakenWhole) {
  const struct {
    const char* name;
    const char* typed;
    const char16_t* pasted;
    const char16_t* text;
    bool tip;
  } rows[] = {
      {"valid lots", "2.5", nullptr, u"2.5", false},
      {"a letter, and the keys after it", "1e3", nullptr, u"13", true},
      {"a minus, and the keys after it", "-1", nullptr, u"1", true},
      {"a third decimal", "0.005", nullptr, u"0.00", true},
      {"a pasted number", nullptr, u"12.5", u"12.5", false},
      {"a pasted digit group", nullptr, u"1,000", u"", true},
      {"a pasted exponent", nullptr, u"1e3", u"", true},
      {"a pasted negative", nullptr, u"-1", u"", true},
      {"a pasted number past the maximum", nullptr, u"10000", u"", true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CInputTip::HideFor(nullptr);
    parent.log.clear();
    CTradeCombobox box;
    Make(box);
    ::SetFocus(EditOf(box));
    if (r.typed) Type(box, r.typed);
    else numberbox::Paste(input::Widget(EditOf(box)), r.pasted);
    PumpMessages();
    EXPECT_EQ(Text(box), CString(r.text));
    EXPECT_EQ(box.m_strLastValid, CString(r.text));
    EXPECT_EQ(CInputTip::ShownBox() == box.m_hWnd, r.tip);
  }
}

TEST_F(TradeComboTest, AnEmptyBoxIsAcceptedAndReported) {
  CTradeCombobox box;
  Make(box);
  ::SetFocus(EditOf(box));
  Type(box, "7");
  ASSERT_EQ(Text(box), CString(u"7"));
  QTest::keyClick(input::Widget(EditOf(box)), Qt::Key_Backspace);
  PumpMessages();
  EXPECT_EQ(Text(box), CString());
  EXPECT_EQ(box.m_strLastValid, CString());
  EXPECT_EQ(Notices(kTradeComboboxNotify).size(), 2u);
}

TEST_F(TradeComboTest, CharacterRules) {
  struct Row {
    BOOL alnum;
    bool inverted;
    BOOL validate;
    BOOL allowDecimal;
    int decimals;
    WCHAR ch;
    BOOL allowed;
  };
  const Row rows[] = {
      {TRUE, false, TRUE, FALSE, 0, u'a', TRUE},  {TRUE, false, TRUE, FALSE, 0, u'Z', TRUE},
      {TRUE, false, TRUE, FALSE, 0, u'5', TRUE},  {TRUE, false, TRUE, FALSE, 0, u'-', FALSE},
      {TRUE, false, TRUE, FALSE, 0, VK_BACK, TRUE}, {TRUE, true, TRUE, FALSE, 0, u'-', TRUE},
      {FALSE, true, TRUE, TRUE, 2, u'5', FALSE},  {FALSE, true, TRUE, TRUE, 2, VK_BACK, FALSE},
      {FALSE, true, TRUE, TRUE, 2, u'x', TRUE},   {FALSE, false, FALSE, FALSE, 0, u'x', TRUE},
      {FALSE, false, TRUE, FALSE, 0, VK_BACK, TRUE}, {FALSE, false, TRUE, FALSE, 0, u'7', TRUE},
      {FALSE, false, TRUE, TRUE, 2, u'.', TRUE},  {FALSE, false, TRUE, TRUE, 0, u'.', FALSE},
      {FALSE, false, TRUE, FALSE, 0, u'.', TRUE}, {FALSE, false, TRUE, TRUE, 2, u'x', FALSE},
  };
  for (const Row& r : rows) {
    CTradeCombobox box;
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | (r.inverted ? CTradeCombobox::kInvertedCharStyle : 0),
                           CRect(10, 10, 130, 32), &parent, kTradeComboboxId));
    box.m_bAlnum = r.alnum;
    box.m_bValidate = r.validate;
    box.m_bAllowDecimal = r.allowDecimal;
    box.m_nMaxDecimals = r.decimals;
    EXPECT_EQ(box.IsCharAllowed(r.ch), r.allowed)
        << "alnum " << r.alnum << " inverted " << r.inverted << " validate " << r.validate << " char " << int(r.ch);
  }
}

TEST_F(TradeComboTest, NoticesGoToTheMessageOrTheHandler) {
  RecordingHandler handler;
  {
    // A handler without a notify message: slot 0 with the control id; a refusal reaches nobody.
    CTradeCombobox box;
    Make(box);
    box.m_nNotifyMsg = 0;
    box.m_pHandler = &handler;
    ::SetFocus(EditOf(box));
    Type(box, "3x");
    EXPECT_EQ(handler.changed, std::vector<UINT>{kTradeComboboxId});
    EXPECT_TRUE(Notices(kTradeComboboxNotify).empty());
    box.SendMessage(WM_KILLFOCUS);
    EXPECT_EQ(handler.lostFocus, std::vector<UINT>{kTradeComboboxId});
  }
  {
    // A chosen row: with a handler, slot 0 and the parent never sees CBN_SELCHANGE.
    handler.changed.clear();
    parent.log.clear();
    CTradeCombobox box;
    Make(box);
    box.m_pHandler = &handler;
    box.AddString(u"0.10");
    box.AddString(u"0.50");
    box.SetCurSel(1);
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(kTradeComboboxId, CBN_SELCHANGE), LPARAM(box.m_hWnd));
    EXPECT_EQ(Text(box), CString(u"0.50"));
    EXPECT_EQ(box.m_strLastValid, CString(u"0.50"));
    EXPECT_EQ(handler.changed, std::vector<UINT>{kTradeComboboxId});
    PumpMessages();
    EXPECT_TRUE(Notices(kTradeComboboxNotify).empty());
  }
  {
    // Without a handler: the message is posted and the parent gets the notification.
    parent.log.clear();
    CTradeCombobox box;
    Make(box);
    box.AddString(u"1");
    box.AddString(u"2");
    box.SetCurSel(0);
    bool parentSaw = false;
    parent.handler = [&](UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
      if (msg == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) parentSaw = true;
      return false;
    };
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(kTradeComboboxId, CBN_SELCHANGE), LPARAM(box.m_hWnd));
    PumpMessages();
    EXPECT_EQ(Notices(kTradeComboboxNotify).size(), 1u);
    EXPECT_EQ(box.m_strLastValid, CString(u"1"));
    EXPECT_TRUE(parentSaw);
    parent.handler = nullptr;
  }
}

TEST_F(TradeComboTest, AnUnclickableBoxNeverOpensItsList) {
  CTradeCombobox box;
  Make(box, CBS_DROPDOWNLIST);
  box.AddString(u"1");
  box.m_bClickable = FALSE;
  input::Click(box.m_hWnd, 60, 10);
  input::DoubleClick(box.m_hWnd, 60, 10);
  EXPECT_FALSE(box.GetDroppedState());
  box.m_bClickable = TRUE;
  input::Click(box.m_hWnd, 60, 10);
  EXPECT_TRUE(box.GetDroppedState());
  box.ShowDropDown(FALSE);
}

TEST_F(TradeComboTest, SkinnedPicture) {
  CTradeCombobox box;
  Make(box);
  box.m_bSkin = TRUE;
  box.SetWindowText(u"12.5");
  box.Invalidate();
  QImage shot = Snapshot(box.m_hWnd, "tradecombo-skinned");
  EXPECT_EQ(PixelOf(shot, 0, 0), 0x4C4C4Cu);
  EXPECT_EQ(PixelOf(shot, 119, 21), 0x4C4C4Cu);
  EXPECT_EQ(PixelOf(shot, 1, 10), 0x2B2A2Au);
  // The arrow of a 22-px box: y0 = 9, corners (108, 9), (116, 9), (112, 13).
  EXPECT_EQ(PixelOf(shot, 112, 9), 0x4C4C4Cu);
  EXPECT_EQ(PixelOf(shot, 112, 10), 0x2B2A2Au);
  EXPECT_EQ(PixelOf(shot, 70, 11), 0x2B2A2Au) << "the edit part, clear of its text";

  // The edit part asks the box for its colours.
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HBRUSH brush = HBRUSH(box.SendMessage(WM_CTLCOLOREDIT, WPARAM(dc.m_hDC), LPARAM(EditOf(box))));
  EXPECT_EQ(brush, HBRUSH(box.m_brBackground.m_hObject));
  EXPECT_EQ(dc.GetTextColor(), 0xFFFFFFu);
  EXPECT_EQ(dc.GetBkColor(), 0x2B2A2Au);

  box.SetColors(0x102030, 0x00FFFF, 0x0000FF, 0);
  LOGBRUSH lb;
  box.m_brBackground.GetObject(sizeof(lb), &lb);
  EXPECT_EQ(lb.lbColor, 0x102030u);
  box.m_brBorder.GetObject(sizeof(lb), &lb);
  EXPECT_EQ(lb.lbColor, 0x0000FFu);
  shot = Snapshot(box.m_hWnd, "tradecombo-recoloured");
  EXPECT_EQ(PixelOf(shot, 0, 0), 0x0000FFu);
  EXPECT_EQ(PixelOf(shot, 1, 10), 0x102030u);
}

}  // namespace
