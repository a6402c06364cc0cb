/*
 * Builds a frameless dialog from a template registered in memory, has it rendered to a PNG and
 * reads the picture back pixel by pixel. The template supplies the position of each child control,
 * while the dialog class paints the caption strip and panel itself. The test then compares picture
 * size, background colours and child positions with what the live window reports, so the dialog
 * must stay alive until the last check.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/win/qt/Button.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/WndHarness.h"
#include "support/WndTestKit.h"

namespace {

constexpr UINT IDD_SKINNED = 9003;
constexpr int IDC_AMOUNT = 1200;
constexpr COLORREF kCaption = RGB(43, 87, 154);
constexpr COLORREF kPanel = RGB(212, 208, 199);

DialogTemplate SkinnedTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP;  // frameless: the dialog draws its own caption strip
  t.rect = {0, 0, 160, 90};
  t.fontFace = u"宋体";
  t.Add(u"Edit", u"100", IDC_AMOUNT, 10, 25, 80, 12, WS_BORDER | WS_TABSTOP)
      .Add(u"Button", u"确定", IDOK, 60, 70, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP)
      .Add(u"Button", u"取消", IDCANCEL, 110, 70, 40, 14, WS_TABSTOP);
  return t;
}
// The comma expression registers the template during static initialisation, so the id can be
// resolved before a test creates the dialog.
const bool skinnedTemplateRegistered = (RegisterDialogTemplate(IDD_SKINNED, &SkinnedTemplate), true);

// A skinned dialog as the program draws them: a caption strip of 19 rows over a panel.
class SkinnedDialog : public CDialog {
 public:
  SkinnedDialog() : CDialog(IDD_SKINNED) {}
  BOOL OnWndMsg(UINT msg, WPARAM w, LPARAM l, LRESULT* r) override {
    if (msg == WM_ERASEBKGND) {
      *r = TRUE;
      return TRUE;
    }
    if (msg == WM_PAINT) {
      CPaintDC dc(this);
      CRect rc;
      GetClientRect(&rc);
      // The panel covers the whole client area, so the caption strip must be filled after it.
      dc.FillSolidRect(&rc, kPanel);
      dc.FillSolidRect(0, 0, rc.Width(), 19, kCaption);
      dc.SetTextColor(RGB(255, 255, 255));
      dc.SetBkMode(TRANSPARENT);
      CRect title(6, 0, rc.Width(), 19);
      dc.DrawText(u"下单", &title, DT_VCENTER | DT_SINGLELINE);
      *r = 0;
      return TRUE;
    }
    return CDialog::OnWndMsg(msg, w, l, r);
  }
};

TEST(HarnessTest, RendersASkinnedDialogWithItsChildrenToAPicture) {
  EnsureGuiApp();
  SkinnedDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_SKINNED));
  dlg.ShowWindow(SW_SHOW);
  std::string path = std::string(VRM2_TEST_OUTPUT_DIR) + "/platform-win-qt/skinned-dialog.png";
  ASSERT_TRUE(RenderWindowToPng(&dlg, path));
  QImage picture(QString::fromStdString(path));
  ASSERT_FALSE(picture.isNull());
  CRect client;
  dlg.GetClientRect(&client);
  EXPECT_EQ(picture.width(), client.Width());
  EXPECT_EQ(picture.height(), client.Height());
  // This probe is inside the 19-row strip and far right of the title, which starts at x = 6. The
  // mask drops the top byte, which a COLORREF made by RGB leaves zero.
  EXPECT_EQ(vgdi::ColorOf(picture.pixel(client.Width() - 3, 3)) & 0xFFFFFF, kCaption);
  EXPECT_EQ(vgdi::ColorOf(picture.pixel(3, client.Height() - 3)) & 0xFFFFFF, kPanel);
  // The edit sits where its template puts it (10, 25 dialog units = 15, 41 pixels) and covers
  // the panel there.
  CRect edit;
  dlg.GetDlgItem(IDC_AMOUNT)->GetWindowRect(&edit);
  dlg.ScreenToClient(&edit);
  EXPECT_EQ(edit.TopLeft(), CPoint(15, 41));
  EXPECT_NE(vgdi::ColorOf(picture.pixel(edit.CenterPoint().x, edit.CenterPoint().y)) & 0xFFFFFF, kPanel);
  CRect ok;
  dlg.GetDlgItem(IDOK)->GetWindowRect(&ok);
  dlg.ScreenToClient(&ok);
  EXPECT_NE(vgdi::ColorOf(picture.pixel(ok.CenterPoint().x, ok.CenterPoint().y)) & 0xFFFFFF, kPanel);
}

}  // namespace
