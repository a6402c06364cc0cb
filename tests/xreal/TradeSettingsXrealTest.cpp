// The trade settings dialog left open while the trader picks English from the System menu, on a
// real display under a window manager: the dialog reads English at once, in its title bar too,
// and the choice made on it and not yet stored stays.
#include <gtest/gtest.h>

#include <QImage>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kSettingsTabBarId = 12001;
constexpr int kSettingsOkId = 4058;
constexpr int kSettingsDialogRadioId = 4053;   // open the order dialog
constexpr int kSettingsOneClickRadioId = 4054;  // one click trades

// The trade settings dialog: the top-level window holding the tab bar with its two tabs.
const UiWindow* SettingsDialog(const UiLayout& l) {
  const UiWindow* tabs =
      l.Find([](const UiWindow& w) { return w.Id() == kSettingsTabBarId && w.Visible() && w.Spot("tab:1"); });
  return tabs ? l.ByHwnd(tabs->Parent()) : nullptr;
}

QString TabText(const UiLayout& l, int tab) {
  const UiWindow* tabs =
      l.Find([](const UiWindow& w) { return w.Id() == kSettingsTabBarId && w.Visible() && w.Spot("tab:1"); });
  const std::optional<QJsonObject> spot = tabs ? tabs->Spot("tab:" + QString::number(tab)) : std::nullopt;
  return spot ? (*spot)["text"].toString() : QString();
}

class TradeSettingsXreal : public XrealTest {
 protected:
  // The screen around a radio's box, as drawn now.
  QImage RadioLook(const UiLayout& l, int id) {
    const UiWindow* radio = l.Find([id](const UiWindow& w) { return w.Id() == id && w.Visible(); });
    const std::optional<QPoint> at = radio ? Term().Centre(*radio) : std::nullopt;
    return at ? X().Screen().copy(QRect(*at - QPoint(14, 8), QSize(28, 16))) : QImage();
  }
};

TEST_F(TradeSettingsXreal, AnOpenDialogTurnsEnglishWithTheLanguageMenuAndKeepsTheChoice) {
  ASSERT_TRUE(StartWindowManager()) << "no window manager (openbox) on this machine";
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_TRUE(ChooseMenu({"交易"}, {{"交易設置"}})) << "no trade settings entry";
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return SettingsDialog(now) != nullptr; });
  ASSERT_TRUE(l) << "the trade settings did not open";
  const unsigned long dialogXid = SettingsDialog(*l)->Xid();
  EXPECT_EQ(SettingsDialog(*l)->Text(), QStringLiteral("交易設定"));
  EXPECT_EQ(TabText(*l, 1), QStringLiteral("手數"));

  // One click trading, chosen and not stored.
  const UiWindow* oneClick = l->Find([](const UiWindow& w) { return w.Id() == kSettingsOneClickRadioId && w.Visible(); });
  ASSERT_NE(oneClick, nullptr);
  const std::optional<QPoint> at = Term().Centre(*oneClick);
  ASSERT_TRUE(at);
  const QImage unchecked = RadioLook(*l, kSettingsOneClickRadioId);
  X().Click(*at);
  ASSERT_TRUE(WaitUntil([&] { return RadioLook(*l, kSettingsOneClickRadioId) != unchecked; }, 20s))
      << "the click did not check the radio";
  const QImage checked = RadioLook(*l, kSettingsOneClickRadioId);
  ASSERT_NE(RadioLook(*l, kSettingsDialogRadioId), checked) << "the two radios look alike";
  Term().Shot("0-trade-settings-traditional");

  // System > 語言 > English, with the dialog still open.
  ASSERT_TRUE(ChooseMenu({"系統"}, {{"語言"}, {"English"}})) << "no language menu";
  l = Term().WaitFor([](const UiLayout& now) {
    const UiWindow* dialog = SettingsDialog(now);
    return dialog && dialog->Text() == "Trade settings" && TabText(now, 1) == "Lots";
  }, 30s);
  ASSERT_TRUE(l) << "the open dialog stayed in the old language";
  const UiWindow* dialog = SettingsDialog(*l);
  const UiWindow* ok = l->Control(dialog->Hwnd(), kSettingsOkId);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->Text(), QStringLiteral("OK"));
  EXPECT_TRUE(WaitUntil([&] { return X().Title(dialogXid) == "Trade settings"; }, 20s))
      << "the title bar reads " << X().Title(dialogXid).toStdString();
  EXPECT_TRUE(WaitUntil([&] { return RadioLook(*l, kSettingsOneClickRadioId) == checked; }, 20s))
      << "the choice was lost";
  EXPECT_NE(RadioLook(*l, kSettingsDialogRadioId), checked);
  Term().Shot("1-trade-settings-english");
}

}  // namespace
}  // namespace xreal
