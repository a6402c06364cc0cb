// Every dialog of the terminal in each of the three interface languages: the words each
// dialog's template was written with are replaced when it opens, so no control shows a character
// or a word of another language, and every label and button shows its words whole. One logged-in
// terminal opens the dialogs through their own creating calls (the modal ones answered at once)
// beside the windows the session made itself, in traditional Chinese, then again after English
// and after simplified Chinese are picked from the language menu.
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <regex>

#include "E2eHarness.h"
#include "core/LangPublic.h"
#include "platform/win/qt/ComboBox.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/ListBox.h"
#include "support/ScriptKit.h"
#include "chartwnd/ReferenceLineDlg.h"
#include "controls/DlgMessage.h"
#include "controls/PngButtonEx.h"
#include "controls/ShowMessageBox.h"
#include "controls/SelectDayDlg.h"
#include "drawlines/DlgDrawTool.h"
#include "drawlines/DlgDrawlineProprety.h"
#include "drawlines/DlgZhouQiCiXu.h"
#include "formula/dialogs/DialogEDITZBGSHS.h"
#include "formula/dialogs/DialogGSGLMM.h"
#include "formula/dialogs/DialogLOGGSSM.h"
#include "formula/dialogs/DlgFormularFugai.h"
#include "formula/dialogs/DlgZhibiaoSetting.h"
#include "formula/dialogs/ExportFormular.h"
#include "formula/dialogs/KlineDlgCanUsedPeriod.h"
#include "formula/dialogs/KlineDlgChangeIndexParam.h"
#include "formula/dialogs/KlineDlgEditScreenStock.h"
#include "formula/dialogs/KlineIndicatorsManage.h"
#include "login/dialogs/DialogMZSM.h"
#include "login/dialogs/DlgLoginSM.h"
#include "tradepanels/DlgTradeMZSM.h"
#include "login/dialogs/DlgBindDemoAccount.h"
#include "login/dialogs/DlgBindRealAccount.h"
#include "login/dialogs/DlgConfirmPwd.h"
#include "login/dialogs/DlgTestServerSpeed.h"
#include "login/window/DlgLogin.h"
#include "marketdata/dialogs/DlgEditBlockName.h"
#include "marketdata/dialogs/EditBlockStock.h"
#include "orders/DlgFlashTradeShow.h"
#include "orders/DlgOdd.h"
#include "orders/DlgPingCang.h"
#include "orders/DlgSettingStopLoseWin.h"
#include "quoteboard/DLGKeyAngel.h"
#include "quoteboard/DlgProduct.h"
#include "quoteboard/DlgSpecifications.h"
#include "quoteboard/DlgTips.h"
#include "quoteboard/EditColumn.h"
#include "shell/app/AboutDlg.h"
#include "shell/app/DlgDefaultSetting.h"
#include "shell/app/DlgHotKey.h"
#include "shell/app/DlgSysSetting.h"
#include "shell/bars/ExitMarket.h"
#include "shell/dialogs/InputText.h"
#include "shell/dialogs/PageManage.h"
#include "shell/dialogs/RenYiZhouqi.h"
#include "shell/frame/FullScreenTishi.h"
#include "tradepanels/DlgAccount.h"
#include "tradepanels/DlgIndent.h"
#include "tradepanels/DlgIndentTop.h"
#include "tradepanels/DlgIntrest.h"
#include "tradepanels/DlgLiveRoom.h"
#include "tradepanels/DlgMiniMode.h"
#include "tradepanels/DlgMiniProduct.h"
#include "tradepanels/DlgQueryPage.h"
#include "tradepanels/DlgSetWeb.h"
#include "tradepanels/DlgTradeSetting.h"
#include "tradepanels/DlgWaiting.h"
#include "trading/LoginDlg.h"
#include "trading/PellantDlg.h"
#include "web/DlgReportHtml.h"
#include "web/DlgWkeReport.h"
#include "web/NewPopDlg.h"
#include "web/WebPageDlg.h"
#include "web/WebPageDlg1.h"

namespace e2e {
namespace {

// A text a visible window shows, and the word its dialog's template gave that window (empty
// when it has none).
struct ShownText {
  std::string where;
  std::string text;
  std::string templateWord;
  std::string cut;  // how the words overrun their control, empty when they fit
};

std::string TraditionalDialogsClass(HWND h) {
  WCHAR name[64] = {};
  GetClassNameW(h, name, 64);
  return CString(name).ToUtf8();
}

// The template a dialog was made from (a protected member, read as a derived class may).
struct TraditionalDialogsTemplateOf : CDialog {
  static UINT Of(const CDialog& d) { return d.*(&TraditionalDialogsTemplateOf::m_nTemplateId); }
};

// How a label's or a button's words overrun the control that shows them, measured with the
// control's own font as the control lays them out: a label wraps at its width and must keep its
// longest word and all its lines; a button shows one line beside its margins (a check box or a
// radio button also beside its box). Empty when they fit or the control draws its own words.
std::string TraditionalDialogsCut(HWND h, const std::string& cls, const CString& text) {
  const DWORD style = DWORD(::GetWindowLongW(h, GWL_STYLE));
  UINT format = DT_CALCRECT;
  int margin = 0;
  HGDIOBJ font = HGDIOBJ(::SendMessageW(h, WM_GETFONT, 0, 0));
  int extra = 0;
  if (const auto* skinned = dynamic_cast<const CPngButtonEx*>(CWnd::FromHandle(h))) {
    // The skinned button draws its words itself on one line, in its own font and spacing.
    if (skinned->m_bColorSwatch) return {};
    format |= DT_SINGLELINE;
    margin = skinned->m_bIndentText ? 10 : skinned->m_bDropArrow ? 12 : 0;
    if (skinned->m_pFont) font = skinned->m_pFont->GetSafeHandle();
    extra = skinned->m_nCharSpacing;
  } else if (cls == "Static") {
    const DWORD kind = style & SS_TYPEMASK;
    if (kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT) return {};
    format |= DT_WORDBREAK | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
  } else if (cls == "Button") {
    const DWORD kind = style & BS_TYPEMASK;
    const bool box = kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
                     kind == BS_AUTORADIOBUTTON || kind == BS_3STATE || kind == BS_AUTO3STATE;
    if (!box && kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON) return {};
    format |= DT_SINGLELINE;
    margin = box ? 16 : 4;
  } else {
    return {};
  }
  RECT client{};
  ::GetClientRect(h, &client);
  RECT need{0, 0, std::max(0, int(client.right) - margin), 0};
  HDC dc = ::GetDC(h);
  HGDIOBJ old = ::SelectObject(dc, font);
  ::SetTextCharacterExtra(dc, extra);
  ::DrawTextW(dc, text.GetString(), -1, &need, format);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(h, dc);
  // A line's leading may fall below the control: only more than a third of a line is missed.
  if (need.right + margin > client.right || need.bottom > client.bottom + metrics.tmHeight / 3)
    return std::to_string(need.right + margin) + "x" + std::to_string(need.bottom) + " in " +
           std::to_string(client.right) + "x" + std::to_string(client.bottom);
  return {};
}

// The texts a window and its visible controls show: captions and the entries of combo and list
// boxes, each with the word the window's dialog template wrote there.
void TraditionalDialogsCollect(HWND top, const std::string& dialog, std::vector<ShownText>& out) {
  if (!IsWindowVisible(top)) return;
  DialogTemplate words;
  const auto* asDialog = dynamic_cast<const CDialog*>(CWnd::FromHandle(top));
  const bool templated = asDialog && FindDialogTemplate(TraditionalDialogsTemplateOf::Of(*asDialog), &words);
  auto templateWord = [&](HWND h) -> std::string {
    if (!templated) return {};
    if (h == top) return words.caption.ToUtf8();
    if (::GetParent(h) != top) return {};
    for (const DialogItem& item : words.items)
      if (int(item.id) == ::GetDlgCtrlID(h)) return item.text.ToUtf8();
    return {};
  };
  std::vector<HWND> windows{top};
  EnumChildWindows(
      top,
      [](HWND h, LPARAM all) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(all)->push_back(h);
        return TRUE;
      },
      LPARAM(&windows));
  for (HWND h : windows) {
    if (!IsWindowVisible(h)) continue;
    CWnd* wnd = CWnd::FromHandle(h);
    const std::string cls = TraditionalDialogsClass(h);
    const std::string where = dialog + " " + cls + " " + std::to_string(::GetDlgCtrlID(h));
    CString text;
    wnd->GetWindowText(text);
    if (!text.IsEmpty()) out.push_back({where, text.ToUtf8(), templateWord(h), TraditionalDialogsCut(h, cls, text)});
    const bool combo = cls == "ComboBox", list = cls == "ListBox";
    if (!combo && !list) continue;
    const int count = int(wnd->SendMessage(combo ? CB_GETCOUNT : LB_GETCOUNT));
    for (int i = 0; i < count; ++i) {
      const int n = int(wnd->SendMessage(combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, WPARAM(i)));
      if (n <= 0) continue;
      std::u16string buffer(std::size_t(n) + 1, u'\0');
      wnd->SendMessage(combo ? CB_GETLBTEXT : LB_GETTEXT, WPARAM(i), LPARAM(buffer.data()));
      out.push_back({where + " entry " + std::to_string(i), CString(buffer.c_str()).ToUtf8(), {}, {}});
    }
  }
}

// Names the same in every language: the program's name, key names, the time zones' "GMT", the
// proxy kinds, and the menu bar's window name (never drawn: the bar draws its items).
const char* const kTraditionalDialogsSameWords[] = {"VRM2", "Shift", "Ctrl", "GMT", "HTTP", "SOCKS5", "Menu Bar"};

// The characters the shipped traditional string tables write (the menu file holds the other
// languages' menus too).
const std::set<char32_t>& TraditionalDialogsWritten() {
  static const std::set<char32_t> written = [] {
    std::set<char32_t> out;
    for (const char* table : {"strings.txt", "lexora.txt"}) {
      std::ifstream in(std::string(VRM2_SOURCE_DIR) + "/resources/lang/langBig5/" + table, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      for (char32_t c : scriptkit::CodePoints(text.str())) out.insert(c);
    }
    return out;
  }();
  return written;
}

// What is wrong with a text shown in the traditional interface (`language` 1): a simplified-only
// character, an English word, or the template's simplified word left in place (a character of it
// that the traditional tables never write, though traditional Chinese has another form of it: 标,
// 时). In the English interface (2): any Chinese character or punctuation. Empty when nothing is.
std::string TraditionalDialogsFault(const scriptkit::Scripts& scripts, const ShownText& s, int language) {
  std::string text = s.text;
  for (const char* same : kTraditionalDialogsSameWords)
    for (std::size_t at; (at = text.find(same)) != std::string::npos;) text.erase(at, std::strlen(same));
  if (language == 2) {
    const std::string chinese = scripts.Foreign(text, 2);
    return chinese.empty() ? std::string() : "Chinese " + chinese;
  }
  const std::string other = scripts.Foreign(text, language);
  if (!other.empty()) return (language == 1 ? "simplified " : "traditional ") + other;
  if (std::regex_search(text, std::regex("[A-Za-z]{3,}"))) return "English";
  if (language == 0) return {};
  if (!s.templateWord.empty() && s.text == s.templateWord)
    for (char32_t c : scriptkit::CodePoints(s.templateWord))
      if (scripts.HasOtherTraditionalForm(c) && !TraditionalDialogsWritten().count(c)) return "the template's word, " + scriptkit::Utf8(c) + " not replaced";
  return {};
}

class TraditionalDialogsE2e : public E2eTest {
 protected:
  // Runs `open`, a dialog's creating call: a modal dialog's texts are read when it shows (then
  // it is cancelled), a modeless one's after the call.
  void Walk(const std::string& name, const std::function<CWnd*()>& open) {
    bool read = false;
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      Terminal().RunFor(std::chrono::milliseconds(10));
      TraditionalDialogsCollect(d.m_hWnd, name, shown);
      // The message box draws its message's lines itself.
      if (const auto* box = dynamic_cast<const CDlgMessage*>(&d))
        for (const CString& line : box->m_lines) shown.push_back({name + " line", line.ToUtf8(), {}, {}});
      if (std::getenv("VRM2_DIALOG_PNG")) Terminal().RenderPng(&d, name + std::to_string(GetCurrentLanguage()) + ".png");
      read = true;
      return IDCANCEL;
    });
    CWnd* made = open();
    CDialog::SetModalAnswerer(nullptr);
    if (made && made->m_hWnd) {
      made->ShowWindow(SW_SHOW);
      Terminal().RunFor(std::chrono::milliseconds(10));
      TraditionalDialogsCollect(made->m_hWnd, name, shown);
      if (std::getenv("VRM2_DIALOG_PNG")) Terminal().RenderPng(made, name + std::to_string(GetCurrentLanguage()) + ".png");
      read = true;
    }
    EXPECT_TRUE(read) << name << " did not open";
  }
  std::vector<ShownText> shown;
};

template <class D, class... A>
CWnd* TraditionalDialogsModal(A&&... args) {
  D dialog(std::forward<A>(args)...);
  dialog.DoModal();
  return nullptr;
}

// Traditional Chinese as the program starts, then English and simplified Chinese picked from the
// language menu in the same session: every text of each row in that row's language, whole.
TEST_F(TraditionalDialogsE2e, EveryDialogShowsOnlyTheInterfaceLanguage) {
  const scriptkit::Scripts& scripts = scriptkit::GetScripts();
  ASSERT_TRUE(scripts.Loaded()) << scripts.Error();
  // The windows that show: the login window first, then the frame, its panels and the trade
  // windows of the session.
  // A notice pop-up shows the broker's message in the language it came in: one shown before the
  // language changed keeps it.
  bool skipNotices = false;
  auto readShown = [&](const std::string& when) {
    std::vector<HWND> tops;
    EnumWindows(
        [](HWND h, LPARAM all) -> BOOL {
          reinterpret_cast<std::vector<HWND>*>(all)->push_back(h);
          return TRUE;
        },
        LPARAM(&tops));
    for (HWND h : tops)
      if (!skipNotices || !dynamic_cast<CNewPopDlg*>(CWnd::FromHandle(h)))
        TraditionalDialogsCollect(h, when + ":" + TraditionalDialogsClass(h), shown);
  };
  StartTerminal();
  ASSERT_EQ(GetCurrentLanguage(), 1);
  readShown("login");
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  CWnd* frame = t.Frame();

  std::vector<std::unique_ptr<CWnd>> kept;
  auto walkAll = [&] {
    auto keep = [&](auto made, bool created) -> CWnd* {
      CWnd* wnd = made.get();
      kept.push_back(std::move(made));
      return created ? wnd : nullptr;
    };
    auto modeless = [&](auto made, UINT templateId) {
      const bool created = made->Create(templateId, frame);
      return keep(std::move(made), created);
    };
    auto trade = [&](auto made, UINT templateId) {
      const bool created = made->CreateTradeWindow(templateId, frame->m_hWnd);
      return keep(std::move(made), created);
    };
    Walk("CReferenceLineDlg", [&] { return TraditionalDialogsModal<CReferenceLineDlg>(frame); });
    Walk("CSelectDayDlg", [&] { return TraditionalDialogsModal<CSelectDayDlg>(frame); });
    Walk("CDlgDrawTool", [&] {
      auto palette = std::make_unique<CDlgDrawTool>();
      const bool created = palette->Create(frame);
      return keep(std::move(palette), created);
    });
    Walk("CDlgDrawlineProprety", [&] { return TraditionalDialogsModal<CDlgDrawlineProprety>(frame); });
    Walk("CDlgZhouQiCiXu", [&] { return TraditionalDialogsModal<CDlgZhouQiCiXu>(frame); });
    Walk("CDialogEDITZBGSHS", [&] { return TraditionalDialogsModal<CDialogEDITZBGSHS>(frame); });
    Walk("CDialogGSGLMM", [&] { return TraditionalDialogsModal<CDialogGSGLMM>(frame); });
    Walk("CDialogLOGGSSM", [&] { return TraditionalDialogsModal<CDialogLOGGSSM>(frame); });
    Walk("CDlgFormularFugai", [&] { return TraditionalDialogsModal<CDlgFormularFugai>(CString(u"MACD"), frame); });
    Walk("CDlgZhibiaoSetting", [&] { return TraditionalDialogsModal<CDlgZhibiaoSetting>(); });
    Walk("CExportFormular", [&] { return TraditionalDialogsModal<CExportFormular>(frame); });
    Walk("CKlineDlgCanUsedPeriod", [&] { return TraditionalDialogsModal<CKlineDlgCanUsedPeriod>(frame); });
    Walk("CKlineDlgChangeIndexParam", [&] { return TraditionalDialogsModal<CKlineDlgChangeIndexParam>(frame); });
    Walk("CKlineDlgEditScreenStock", [&] { return TraditionalDialogsModal<CKlineDlgEditScreenStock>(); });
    Walk("CKlineDlgEditIndecator", [&] { return TraditionalDialogsModal<CKlineDlgEditIndecator>(frame); });
    Walk("CKlineIndicatorsManage", [&] { return TraditionalDialogsModal<CKlineIndicatorsManage>(frame); });
    Walk("CDialogMZSM", [&] {
      RunShortDisclaimer();
      return nullptr;
    });
    Walk("CDlgLoginSM", [&] { return TraditionalDialogsModal<CDlgLoginSM>(frame); });
    Walk("CDlgTradeMZSM", [&] { return TraditionalDialogsModal<CDlgTradeMZSM>(frame); });
    Walk("CDLgBindDemoAccount", [&] { return TraditionalDialogsModal<CDLgBindDemoAccount>(frame); });
    Walk("CDlgBindRealAccount", [&] { return TraditionalDialogsModal<CDlgBindRealAccount>(frame); });
    Walk("CDlgConfirmPwd", [&] { return TraditionalDialogsModal<CDlgConfirmPwd>(frame); });
    Walk("CDlgTestServerSpeed", [&] { return TraditionalDialogsModal<CDlgTestServerSpeed>(frame); });
    Walk("CDlgEditBlockName", [&] { return TraditionalDialogsModal<CDlgEditBlockName>(frame); });
    Walk("CEditBlockStock", [&] { return TraditionalDialogsModal<CEditBlockStock>(frame); });
    Walk("CDlgOdd", [&] { return trade(std::make_unique<CDlgOdd>(), CDlgOdd::kTemplateId); });
    Walk("CDlgPingCang", [&] { return trade(std::make_unique<CDlgPingCang>(), CDlgPingCang::kTemplateId); });
    Walk("CDlgFlashTradeShow",
         [&] { return trade(std::make_unique<CDlgFlashTradeShow>(), CDlgFlashTradeShow::kTemplateId); });
    Walk("CDlgSettingStopLoseWin",
         [&] { return trade(std::make_unique<CDlgSettingStopLoseWin>(), CDlgSettingStopLoseWin::kTemplateId); });
    Walk("CDLGKeyAngel", [&] { return modeless(std::make_unique<CDLGKeyAngel>(), CDLGKeyAngel::kTemplateId); });
    Walk("CDlgProduct", [&] { return TraditionalDialogsModal<CDlgProduct>(frame); });
    Walk("CDlgSpecifications", [&] { return TraditionalDialogsModal<CDlgSpecifications>(); });
    Walk("CDlgTips", [&] {
      auto tip = std::make_unique<CDlgTips>();
      const bool created = tip->Create(frame);
      return keep(std::move(tip), created);
    });
    Walk("CEditColumn", [&] { return TraditionalDialogsModal<CEditColumn>(frame, 0); });
    Walk("CAboutDlg", [&] { return TraditionalDialogsModal<CAboutDlg>(); });
    Walk("CDlgDefaultSettingFirst", [&] { return TraditionalDialogsModal<CDlgDefaultSettingFirst>(frame); });
    Walk("CDlgHotKey", [&] { return TraditionalDialogsModal<CDlgHotKey>(frame); });
    Walk("CDlgSysSetting", [&] { return TraditionalDialogsModal<CDlgSysSetting>(frame); });
    Walk("CExitMarket", [&] { return TraditionalDialogsModal<CExitMarket>(frame); });
    Walk("CInputText", [&] { return TraditionalDialogsModal<CInputText>(frame); });
    Walk("CPageManage", [&] { return TraditionalDialogsModal<CPageManage>(frame); });
    Walk("CRenYiZhouqi", [&] { return TraditionalDialogsModal<CRenYiZhouqi>(frame); });
    Walk("CFullScreenTishi", [&] { return TraditionalDialogsModal<CFullScreenTishi>(frame); });
    Walk("CDlgMiniProduct", [&] { return TraditionalDialogsModal<CDlgMiniProduct>(frame); });
    Walk("CDlgSetWeb", [&] { return TraditionalDialogsModal<CDlgSetWeb>(frame); });
    Walk("CDlgTradeSetting", [&] { return trade(std::make_unique<CDlgTradeSetting>(), CDlgTradeSetting::kTemplateId); });
    Walk("CDlgWkeReport", [&] { return TraditionalDialogsModal<CDlgWkeReport>(frame); });
    // The skinned message box: its caption and its yes/no words come from the box itself.
    Walk("CDlgMessage", [&] {
      ShowMessageBox(LoadLangString(6076), MB_YESNO | MB_ICONQUESTION, frame->m_hWnd);
      return nullptr;
    });
  };

  // The chart's product (gold or the euro, by the page the run opens) and the order dialog's
  // first product read in the row's language, as the broker names them.
  struct Row {
    int language;
    const char* name;
    std::set<std::string> chartProduct;
    const char* firstOrderProduct;
  };
  for (const Row& row : {Row{1, "traditional", {"歐元美元", "現貨黃金"}, "現貨黃金"},
                         Row{2, "English", {"Euro vs US Dollar", "Spot Gold"}, "Spot Gold"},
                         Row{0, "simplified", {"欧元美元", "现货黄金"}, "现货黄金"}}) {
    SCOPED_TRACE(row.name);
    if (row.language != GetCurrentLanguage()) {
      // The windows the first row opened go first: the next row opens its own.
      for (auto& wnd : kept)
        if (wnd->m_hWnd) wnd->DestroyWindow();
      kept.clear();
      frame->SendMessage(WM_COMMAND, ID_LANGUAGE_FIRST + UINT(row.language));
      ASSERT_TRUE(t.RunUntil([&] { return GetCurrentLanguage() == row.language; }, std::chrono::seconds(10)));
      t.RunFor(std::chrono::milliseconds(100));
      skipNotices = true;
    }
    readShown("session");
    walkAll();
    std::set<std::string> chartProducts, firstOrderProducts;
    for (const ShownText& s : shown) {
      if (s.where.find(":" + TraditionalDialogsClass(frame->m_hWnd) + " AfxWnd 5103") != std::string::npos)
        chartProducts.insert(s.text);
      if (s.where == "CDlgOdd ComboBox 1119 entry 0") firstOrderProducts.insert(s.text);
    }
    EXPECT_EQ(chartProducts.size(), 1u);
    for (const std::string& product : chartProducts) EXPECT_TRUE(row.chartProduct.count(product)) << product;
    EXPECT_EQ(firstOrderProducts, std::set<std::string>{row.firstOrderProduct});
    for (const ShownText& s : shown)
      if (const std::string fault = TraditionalDialogsFault(scripts, s, row.language); !fault.empty())
        ADD_FAILURE() << row.name << " " << s.where << ": \"" << s.text << "\" (" << fault << ")";
    for (const ShownText& s : shown)
      if (!s.cut.empty()) ADD_FAILURE() << row.name << " " << s.where << ": \"" << s.text << "\" is cut (needs " << s.cut << ")";
    if (std::getenv("VRM2_DUMP_TEXTS"))
      for (const ShownText& s : shown) std::cout << "TEXT " << row.name << " " << s.where << ": " << s.text << "\n";
    shown.clear();
  }
  for (auto& wnd : kept)
    if (wnd->m_hWnd) wnd->DestroyWindow();
}

}  // namespace
}  // namespace e2e
