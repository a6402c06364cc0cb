// The holder of the login-time windows.
#include "AppTestKit.h"
#include "login/dialogs/DlgLoginSM.h"
#include "login/dialogs/DlgNetTip.h"

namespace {

// Names of the destroyed windows, in the order they went; SetUp empties it for each test.
std::vector<std::string> g_destroyed;

// Wraps a real dialog class and notes its name on WM_DESTROY before Base handles the message, so
// the order of destruction can be read afterwards.
template <class Base>
class Tracked : public Base {
 public:
  explicit Tracked(const char* name) : name_(name) {}
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_DESTROY) g_destroyed.push_back(name_);
    return Base::OnWndMsg(msg, wParam, lParam, result);
  }

 private:
  // The text is not copied, so callers pass string literals.
  const char* name_;
};

// Makes a window that already exists on screen terms, with a handle, as the creators must return
// one. The caller takes over the pointer; no test deletes it.
template <class T>
T* MakeCreated(const char* name, UINT templateId) {
  auto* w = new Tracked<T>(name);
  // A registered template outlasts the test, so it is added only when the id is not known yet.
  if (!FindDialogTemplate(templateId, nullptr))
    RegisterDialogTemplate(templateId, [] { DialogTemplate t; t.style = WS_POPUP; t.rect = {0, 0, 50, 40}; return t; });
  w->Create(templateId, nullptr);
  return w;
}

class HolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    // After DestroyInstance the holder stays gone for the rest of the process, so a test must
    // revive it before use.
    LoginWindowHolder::ReviveForTests();
    g_destroyed.clear();
    // This creator and the tip's capture the fixture; TearDown unsets them so that none is called
    // after the fixture is gone.
    LoginWindowHolder::SetLoginDlgCreator([this](CWnd* parent) {
      ++loginCreated;
      parents.push_back(parent);
      return MakeCreated<CDlgLogin>("login", 231);
    });
    LoginWindowHolder::SetLoginSMDlgCreator([](CWnd*) { return MakeCreated<CDlgLoginSM>("statement", 232); });
    LoginWindowHolder::SetNetTipCreator([this](CWnd* owner) {
      tipOwners.push_back(owner);
      auto* tip = new Tracked<CDlgNetTip>("tip");
      tip->Create(owner);
      return tip;
    });
  }
  void TearDown() override {
    LoginWindowHolder::ReviveForTests();
    LoginWindowHolder::SetLoginDlgCreator(nullptr);
    LoginWindowHolder::SetLoginSMDlgCreator(nullptr);
    LoginWindowHolder::SetNetTipCreator(nullptr);
    // Not every test creates the main window, so the handle is checked first.
    if (mainWnd.m_hWnd) mainWnd.DestroyWindow();
  }

  int loginCreated = 0;
  std::vector<CWnd*> parents;
  std::vector<CWnd*> tipOwners;
  CWnd mainWnd;
};

TEST_F(HolderTest, TheLoginWindowIsMadeOnce) {
  CWinApp winApp;
  LoginWindowHolder* holder = LoginWindowHolder::GetInstance();
  ASSERT_NE(holder, nullptr);
  CDlgLogin* first = holder->GetLoginDlg();
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(holder->GetLoginDlg(), first);
  EXPECT_EQ(loginCreated, 1);
  EXPECT_EQ(parents, std::vector<CWnd*>{nullptr});  // no main window yet
  EXPECT_EQ(LoginWindowHolder::GetInstance(), holder);
}

TEST_F(HolderTest, TheNetTipWaitsForTheMainWindow) {
  CWinApp winApp;
  LoginWindowHolder* holder = LoginWindowHolder::GetInstance();
  // The null is not remembered: once the application has a main window, the same call below
  // creates the tip with that window as its owner.
  EXPECT_EQ(holder->GetNetTipWnd(), nullptr);
  EXPECT_TRUE(tipOwners.empty());  // nothing was created
  mainWnd.CreateEx(0, nullptr, u"", WS_POPUP, RECT{0, 0, 100, 100}, nullptr, 0);
  winApp.m_pMainWnd = &mainWnd;
  CDlgNetTip* tip = holder->GetNetTipWnd();
  EXPECT_NE(tip, nullptr);
  EXPECT_EQ(tipOwners, std::vector<CWnd*>{&mainWnd});
  EXPECT_EQ(holder->GetNetTipWnd(), tip);
}

TEST_F(HolderTest, AnUnregisteredCreatorGivesNull) {
  // Undoes the creator that SetUp registered for the statement window.
  LoginWindowHolder::SetLoginSMDlgCreator(nullptr);
  EXPECT_EQ(LoginWindowHolder::GetInstance()->GetLoginSMDlg(), nullptr);
}

TEST_F(HolderTest, DestroyAllGoesStatementLoginTipAndTheHolderStaysGone) {
  CWinApp winApp;
  mainWnd.CreateEx(0, nullptr, u"", WS_POPUP, RECT{0, 0, 100, 100}, nullptr, 0);
  winApp.m_pMainWnd = &mainWnd;
  LoginWindowHolder* holder = LoginWindowHolder::GetInstance();
  // Made in another order than they go.
  HWND tip = holder->GetNetTipWnd()->m_hWnd;
  // Handles are kept instead of object pointers, as IsWindow can still be asked about them after
  // the windows are destroyed.
  HWND login = holder->GetLoginDlg()->m_hWnd;
  HWND statement = holder->GetLoginSMDlg()->m_hWnd;
  holder->DestroyAll();
  EXPECT_EQ(g_destroyed, (std::vector<std::string>{"statement", "login", "tip"}));
  for (HWND h : {tip, login, statement}) EXPECT_FALSE(IsWindow(h));

  // The frame's final close: no holder is made again during the shutdown.
  LoginWindowHolder::DestroyInstance();
  // Asked twice, as the first call must not bring a new holder into being for the second to find.
  EXPECT_EQ(LoginWindowHolder::GetInstance(), nullptr);
  EXPECT_EQ(LoginWindowHolder::GetInstance(), nullptr);
}

}  // namespace
