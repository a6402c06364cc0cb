// The proxy settings dialog: it opens on the custom settings with the stored type, enables the
// four boxes only for a proxy type, writes section "SetWeb" as typed on "设置" and OK (nothing on
// Cancel), keeps Return and Escape from closing it, and creates the server file for its owner only.
#include <sys/stat.h>

#include "IndentPanelKit.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/ComboBox.h"
#include "tradepanels/DlgSetWeb.h"
#include "trading/ProxySettings.h"

// Each test plays the user from inside DoModal: Run installs the test's lambda as the modal
// answerer, opens a fresh dialog on the test's owner window, and the lambda drives its controls
// with messages. What the dialog saved is then read back from the file named by `file`. A result
// set by the dialog's own OK wins over the lambda's return value: the save test returns IDCANCEL
// after sending kOk and still expects IDOK.
class ProxyDialogTest : public IndentPanelTest {
 protected:
  void SetUp() override {
    IndentPanelTest::SetUp();
    CDlgSetWeb::RegisterTemplates();
    CConfig::GetInstance()->GetServerIniPath(file);
  }
  void TearDown() override {
    // The answerer refers to a parameter of the Run call that installed it, so it must not stay
    // installed for a later dialog.
    CDialog::SetModalAnswerer(nullptr);
    IndentPanelTest::TearDown();
  }
  INT_PTR Run(std::function<INT_PTR(CDlgSetWeb&)> act) {
    // The cast is to a reference, so a modal dialog of another class throws std::bad_cast here
    // instead of running the test's steps on it.
    CDialog::SetModalAnswerer([&](CDialog& d) { return act(dynamic_cast<CDlgSetWeb&>(d)); });
    CDlgSetWeb dialog(&owner);
    return dialog.DoModal();
  }
  static CComboBox& Types(CDlgSetWeb& d) { return *static_cast<CComboBox*>(d.GetDlgItem(CDlgSetWeb::kTypeList)); }
  static bool Enabled(CDlgSetWeb& d, UINT id) { return d.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
  CString Ini(const WCHAR* key) {
    WCHAR text[128] = {};
    GetPrivateProfileStringW(u"SetWeb", key, u"<none>", text, 128, file);
    return text;
  }
  CString file;
};

TEST_F(ProxyDialogTest, ItOpensOnTheStoredTypeAndTheBoxesFollowTheType) {
  // Without a "SetWeb" section: no proxy, port 8080.
  Run([&](CDlgSetWeb& d) {
    EXPECT_EQ(Types(d).GetCount(), 3);
    EXPECT_EQ(Types(d).GetCurSel(), 0);
    CString port;
    d.GetDlgItemText(CDlgSetWeb::kPort, port);
    EXPECT_EQ(port, CString(u"8080"));
    EXPECT_FALSE(Enabled(d, CDlgSetWeb::kAddress));
    EXPECT_FALSE(d.GetDlgItem(CDlgSetWeb::kCustomRadio)->IsWindowVisible());
    EXPECT_EQ(d.IsDlgButtonChecked(CDlgSetWeb::kCustomRadio), UINT(BST_CHECKED));
    return IDCANCEL;
  });
  // Written straight to the file between two dialogs, so the second one can show these values only
  // by reading the section when it opens.
  WritePrivateProfileStringW(u"SetWeb", u"nType", u"2", file);
  WritePrivateProfileStringW(u"SetWeb", u"Addr", u"10.0.0.5", file);
  WritePrivateProfileStringW(u"SetWeb", u"Port", u"1080", file);
  Run([&](CDlgSetWeb& d) {
    EXPECT_EQ(Types(d).GetCurSel(), 2);
    for (UINT id : {CDlgSetWeb::kAddress, CDlgSetWeb::kPort, CDlgSetWeb::kUser, CDlgSetWeb::kPassword})
      EXPECT_TRUE(Enabled(d, id)) << id;
    CString address;
    d.GetDlgItemText(CDlgSetWeb::kAddress, address);
    EXPECT_EQ(address, CString(u"10.0.0.5"));
    // Type 0: the boxes keep their values but are disabled.
    Types(d).SetCurSel(0);
    // Setting the selection from code sends no CBN_SELCHANGE on Windows, so the test sends the
    // notification that a user's choice would cause. The boxes are switched in answer to it.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSetWeb::kTypeList, CBN_SELCHANGE), 0);
    EXPECT_FALSE(Enabled(d, CDlgSetWeb::kPort));
    d.GetDlgItemText(CDlgSetWeb::kAddress, address);
    EXPECT_EQ(address, CString(u"10.0.0.5"));
    // Return and Escape close nothing.
    for (WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_ESCAPE)}) {
      MSG msg;
      msg.hwnd = d.GetDlgItem(CDlgSetWeb::kAddress)->m_hWnd;
      msg.message = WM_KEYDOWN;
      msg.wParam = key;
      // FALSE means the dialog did not consume the key. The modal loop check after the keys shows
      // that it did not end itself on the way either.
      EXPECT_FALSE(d.PreTranslateMessage(&msg));
    }
    EXPECT_TRUE(d.IsModalLoopRunning());
    return IDCANCEL;
  });
}

TEST_F(ProxyDialogTest, SaveAndOkWriteTheSectionAsTypedAndCancelWritesNothing) {
  EXPECT_EQ(Run([&](CDlgSetWeb& d) {
              Types(d).SetCurSel(1);
              d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSetWeb::kTypeList, CBN_SELCHANGE), 0);
              d.SetDlgItemText(CDlgSetWeb::kAddress, u"proxy.local");
              d.SetDlgItemText(CDlgSetWeb::kPort, u"3128");
              d.SetDlgItemText(CDlgSetWeb::kUser, u"lee");
              d.SetDlgItemText(CDlgSetWeb::kPassword, u"secret");
              // A bare control id works as a button click because BN_CLICKED, the high word, is 0.
              // Both ways out of this lambda give IDCANCEL, so the proof that nothing was saved is
              // the missing key below.
              d.SendMessage(WM_COMMAND, CDlgSetWeb::kCancel, 0);
              return IDCANCEL;
            }),
            IDCANCEL);
  EXPECT_EQ(Ini(u"nType"), CString(u"<none>")) << "Cancel writes nothing";
  // Noted before the saving run, because the permission check at the end only applies to a file
  // which that run created.
  const bool existed = std::filesystem::exists(file.ToUtf8());
  EXPECT_EQ(Run([&](CDlgSetWeb& d) {
              Types(d).SetCurSel(1);
              d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSetWeb::kTypeList, CBN_SELCHANGE), 0);
              d.SetDlgItemText(CDlgSetWeb::kAddress, u"proxy.local");
              // Deliberately not a number: a dialog that converted the port before storing it
              // could not give "31x8" back.
              d.SetDlgItemText(CDlgSetWeb::kPort, u"31x8");
              d.SetDlgItemText(CDlgSetWeb::kUser, u"lee");
              d.SetDlgItemText(CDlgSetWeb::kPassword, u"secret");
              d.SendMessage(WM_COMMAND, CDlgSetWeb::kOk, 0);
              return IDCANCEL;
            }),
            IDOK);
  EXPECT_EQ(Ini(u"nWebType"), CString(u"1"));
  EXPECT_EQ(Ini(u"nType"), CString(u"1"));
  EXPECT_EQ(Ini(u"Addr"), CString(u"proxy.local"));
  EXPECT_EQ(Ini(u"Port"), CString(u"31x8")) << "as typed";
  EXPECT_EQ(Ini(u"Name"), CString(u"lee"));
  EXPECT_EQ(Ini(u"Password"), CString(u"secret"));
  // Reads the section a second time through ProxySettings, so the key names the dialog writes must
  // match the ones this reader looks up.
  ProxySettings proxy;
  proxy.Load();
  EXPECT_EQ(proxy.type, 1);
  EXPECT_EQ(proxy.address, CString(u"proxy.local"));
  if (!existed) {
    struct stat st {};
    ASSERT_EQ(::stat(file.ToUtf8().c_str(), &st), 0);
    // The mask keeps the nine permission bits and drops the file type. 0600 is read and write for
    // the owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a file the dialog creates is its owner's only";
  }
}

TEST_F(ProxyDialogTest, PictureOfTheDialog) {
  Run([&](CDlgSetWeb& d) {
    // Checks only that the picture could be rendered and written; its content is compared with
    // nothing.
    EXPECT_TRUE(RenderWindowToPng(d.m_hWnd, VRM2_TEST_OUTPUT_DIR "/tradepanels/proxy-dialog.png"));
    return IDCANCEL;
  });
}
