// The update dialog: its states, layout, messages, input and pictures, run modally through the
// modal answerer with the package job's services scripted, and its cancel, which waits for a
// running job while it keeps answering the job's messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTextBrowser>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/vandrel/Vandrel.h"
#include "platform/webview/PlainWebView.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/Resources.h"
#include "platform/win/qt/WndHarness.h"
#include "support/MessageLoop.h"
#include "support/TempHome.h"
#include "support/WindowKeysTable.h"
#include "support/WndTestKit.h"
#include "updater/DlgUpdate.h"
#include "updater/UpdateApp.h"
#include "updater/UpdateWorker.h"

namespace {

namespace fs = std::filesystem;

std::string OutputPath(const std::string& name) {
  fs::create_directories(VRM2_TEST_OUTPUT_DIR "/updater");
  return std::string(VRM2_TEST_OUTPUT_DIR "/updater/") + name;
}

// One gate a scripted job waits at until the test opens it (no timing involved).
struct Gate {
  std::atomic<bool> open{false};
  void Open() {
    open = true;
    open.notify_all();
  }
  void Wait() { open.wait(false); }
};

class UpdateDialogTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    if (const char* old = std::getenv("TMPDIR")) oldTmp_ = old, hadTmp_ = true;
    fs::create_directories(home_.Path("tmp"));
    ::setenv("TMPDIR", home_.Path("tmp").c_str(), 1);
    app_ = std::make_unique<CUpdateApp>();  // it empties the process-wide values
    app_->m_lstPackageUrls = {"http://h/p.zip"};
    home_.MakeDir("des/config");
    g_strDesFolder = CString::FromUtf8(home_.Path("des"));
    g_strModuleFolder = CString::FromUtf8(home_.Path("module/"));
    home_.MakeDir("module");
    g_strVersion = u"2.3.4";
    g_strComment = u"";
    g_nLanguage = 0;
    SetVandrelSleepService([](DWORD) {});
  }
  void TearDown() override {
    CDialog::SetModalAnswerer(nullptr);
    PumpUntil([] { return vthread::RunningWorkers() == 0; });
    SetPackageJobServices({});
    SetVandrelSleepService(nullptr);
    app_.reset();
    if (hadTmp_) ::setenv("TMPDIR", oldTmp_.c_str(), 1);
    else ::unsetenv("TMPDIR");
    WndTest::TearDown();
  }

  // Runs the dialog modally; `look` drives it and returns the answer when it did not end it.
  INT_PTR Run(const std::function<INT_PTR(CDlgUpdate&)>& look) {
    CDlgUpdate dialog;
    CDialog::SetModalAnswerer([&](CDialog& d) {
      PumpMessages();
      return look(dynamic_cast<CDlgUpdate&>(d));
    });
    return dialog.DoModal();
  }
  // A job whose download writes a small archive and whose extraction and installation succeed;
  // `atDownload` runs inside the download (on the worker thread).
  // `fails`, when it answers true, makes the download fail with a transfer error.
  void ScriptJob(std::function<void(const std::atomic<bool>*)> atDownload = nullptr,
                 std::function<void(CString&)> install = nullptr, std::function<bool()> fails = nullptr) {
    PackageJobServices s;
    s.download = [atDownload, fails](const CString&, const CString& file, const DownloadProgressFn& progress, int, int,
                                     const std::atomic<bool>* cancel, int* error) -> BOOL {
      if (fails && fails()) {
        *error = 12002;
        return FALSE;
      }
      if (atDownload) atDownload(cancel);
      if (cancel && *cancel) {
        *error = 0;
        return FALSE;
      }
      std::ofstream(file.ToUtf8(), std::ios::binary) << "pkg";
      progress(1000, 400);
      progress(1000, 1000);
      *error = 0;
      return TRUE;
    };
    s.unzip = [](const CString&, const CString& folder) -> BOOL {
      std::ofstream(folder.ToUtf8() + "/x", std::ios::binary) << "x";
      return TRUE;
    };
    s.install = install ? install : [](CString& result) { result.Empty(); };
    SetPackageJobServices(s);
  }
  static bool Visible(CWnd& w) { return w.m_hWnd && w.IsWindowVisible(); }
  static QImage Picture(CDlgUpdate& d, const std::string& name) {
    const std::string path = OutputPath(name);
    EXPECT_TRUE(RenderWindowToPng(d.m_hWnd, path));
    return QImage(QString::fromStdString(path));
  }
  static COLORREF Pixel(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
  }
  static CString Percent(CDlgUpdate& d) { return d.m_strPercent; }

  TempHome home_;
  std::unique_ptr<CUpdateApp> app_;

 private:
  std::string oldTmp_;
  bool hadTmp_ = false;
};

TEST_F(UpdateDialogTest, EachStateShowsItsButtonsTextsAndSize) {
  home_.Write("des/config/zksvr.ini", "[Version]\r\nMajor=9\r\nMinor=1\r\nThirdVer=2\r\n");
  struct Row {
    int state;
    bool start, retry, restart, cancel;
    CString status;
    bool notes;
  } rows[] = {
      {0, false, false, false, true, LoadUpdateText(114), false},
      {1, true, false, false, true, LoadUpdateText(103), true},
      {2, false, false, false, true, LoadUpdateText(106), true},
      {3, false, false, true, false, LoadUpdateText(108) + u"9.1.2", true},
      {4, false, true, false, true, LoadUpdateText(103), true},  // state 4 keeps the last status
  };
  Run([&](CDlgUpdate& d) {
    for (const Row& r : rows) {
      SCOPED_TRACE(r.state);
      d.SetState(1);  // each row from the ready state
      d.SetState(r.state);
      PumpMessages();
      EXPECT_EQ(Visible(d.m_btnStart), r.start);
      EXPECT_EQ(Visible(d.m_btnRetry), r.retry);
      EXPECT_EQ(Visible(d.m_btnRestart), r.restart);
      EXPECT_EQ(Visible(d.m_btnCancel), r.cancel);
      EXPECT_EQ(d.m_strStatus, r.status);
      EXPECT_EQ(d.m_bNotesAvailable, r.notes);
      CRect client;
      d.GetClientRect(&client);
      EXPECT_EQ(client.Size(), CSize(385, 205));  // every state begins compact
    }
    d.SetState(2);
    EXPECT_EQ(Percent(d), CString(u"0%"));
    EXPECT_EQ(CWnd::GetFocus(), &d.m_btnCancel);
    d.SetState(1);
    EXPECT_EQ(d.m_strNotesLabel, LoadUpdateText(116));
    EXPECT_EQ(CWnd::GetFocus(), &d.m_btnStart);
    d.SetState(3);
    EXPECT_EQ(CWnd::GetFocus(), &d.m_btnRestart);
    // Without the program folder's configuration the version is 1.0.0.
    fs::remove(home_.Path("des/config/zksvr.ini"));
    d.SetState(3);
    EXPECT_EQ(d.m_strStatus, LoadUpdateText(108) + u"1.0.0");
    d.EndDialog(IDOK);
    return IDOK;
  });
}

TEST_F(UpdateDialogTest, LayoutInBothSizes) {
  Run([&](CDlgUpdate& d) {
    for (BOOL compact : {TRUE, FALSE}) {
      SCOPED_TRACE(compact);
      d.SetCompact(compact);
      const int B = compact ? 205 : 322;
      const CRect expected[] = {{330, 0, 355, 16},         {355, 0, 380, 16},         {9, B - 26, 23, B - 11},
                                {9, 105, 385, 147},        {28, B - 26, 385, B - 5},  {9, 147, 376, 270},
                                {222, B - 30, 294, B - 8}, {222, B - 30, 294, B - 8}, {304, B - 30, 376, B - 8},
                                {250, 105, 385, 147},      {9, 122, 376, 139},        {304, B - 30, 376, B - 8}};
      for (int i = 0; i < CDlgUpdate::kItemCount; ++i) EXPECT_EQ(d.m_rcItems[i], expected[i]) << i;
      const std::pair<CWnd*, int> buttons[] = {{&d.m_btnStart, CDlgUpdate::kStart},
                                               {&d.m_btnRetry, CDlgUpdate::kRetry},
                                               {&d.m_btnCancel, CDlgUpdate::kCancel},
                                               {&d.m_btnRestart, CDlgUpdate::kRestart}};
      for (const auto& [button, item] : buttons) {
        CRect rc;
        button->GetWindowRect(&rc);
        d.ScreenToClient(&rc);
        EXPECT_EQ(rc, expected[item]) << item;
      }
    }
    d.EndDialog(IDOK);
    return IDOK;
  });
}

TEST_F(UpdateDialogTest, MessagesOfTheJob) {
  Run([&](CDlgUpdate& d) {
    // 1516: low word 1 shows the text in every state, low word 0 only while downloading.
    for (int state = 0; state <= 4; ++state) {
      SCOPED_TRACE(state);
      d.SetState(state);
      const CString before = d.m_strStatus;
      d.SendMessage(WM_UPDATE_STATUS, 1, LPARAM(u"shown"));
      EXPECT_EQ(d.m_strStatus, CString(u"shown"));
      d.SetLineText(0, before);
      d.SendMessage(WM_UPDATE_STATUS, 0, LPARAM(u"quiet"));
      EXPECT_EQ(d.m_strStatus, state == 2 ? CString(u"quiet") : before);
    }
    d.SetState(2);
    d.SendMessage(WM_UPDATE_FINISHED);
    EXPECT_EQ(d.m_nState, 3);
    d.SendMessage(WM_UPDATE_FAILED);
    EXPECT_EQ(d.m_nState, 4);
    // 1525: percentages and the bar, a count past the total held at 100 %.
    struct Row {
      unsigned total;
      int done;
      const char16_t* percent;
      float fill;
    } rows[] = {{0, 400, u"0%", 0.0f}, {1000, 400, u"40%", 0.4f}, {1000, 1500, u"100%", 1.0f}, {1000, -5, u"0%", 0.0f}};
    for (const Row& r : rows) {
      SCOPED_TRACE(r.done);
      d.SetState(2);
      d.SendMessage(WM_UPDATE_PROGRESS, WPARAM(r.total), LPARAM(r.done));
      EXPECT_EQ(Percent(d), CString(r.percent));
      EXPECT_FLOAT_EQ(d.m_fProgress, r.fill);
    }
    d.EndDialog(IDOK);
    return IDOK;
  });
}

TEST_F(UpdateDialogTest, StartAndRetryRunAFreshJobOverTheSamePackageList) {
  int downloads = 0;
  bool fail = true;
  PackageJobServices s;
  std::vector<std::string> urls;
  s.download = [&](const CString& url, const CString& file, const DownloadProgressFn&, int, int,
                   const std::atomic<bool>*, int* error) -> BOOL {
    ++downloads;
    urls.push_back(url.ToUtf8());
    *error = fail ? 404 : 0;
    if (!fail) std::ofstream(file.ToUtf8()) << "p";
    return fail ? FALSE : TRUE;
  };
  s.unzip = [](const CString&, const CString&) -> BOOL { return TRUE; };
  s.install = [](CString& r) { r.Empty(); };
  SetPackageJobServices(s);
  Run([&](CDlgUpdate& d) {
    EXPECT_EQ(d.m_nState, 1);
    input::Key(d.m_hWnd, Qt::Key_Return);
    EXPECT_TRUE(PumpUntil([&] { return d.m_nState == 4 && !d.m_bWorkerRunning; }));
    EXPECT_EQ(d.m_strStatus, CString(u"所有下载地址都不可用，请确保您的网络能够正常使用，再尝试一次！\n如果还是不能成功，请联系在线客服！谢谢！"));
    EXPECT_TRUE(Visible(d.m_btnRetry));
    fail = false;
    input::Key(d.m_hWnd, Qt::Key_Return);  // Enter in state 4 retries
    EXPECT_TRUE(PumpUntil([&] { return d.m_nState == 3 && !d.m_bWorkerRunning; }));
    EXPECT_EQ(Percent(d), CString(u""));
    d.EndDialog(IDOK);
    return IDOK;
  });
  EXPECT_EQ(downloads, 2);
  EXPECT_EQ(urls, (std::vector<std::string>{"http://h/p.zip", "http://h/p.zip"}));
  EXPECT_TRUE(fs::is_empty(home_.Path("tmp")));
}

TEST_F(UpdateDialogTest, KeysAndTheCloseCommand) {
  int restarts = 0;
  struct Row {
    int state;
    UINT posted;  // 0: nothing
  } rows[] = {{0, 0}, {1, WM_UPDATE_START}, {2, 0}, {3, WM_UPDATE_RESTART}, {4, WM_UPDATE_RETRY}};
  Run([&](CDlgUpdate& d) {
    for (const Row& r : rows) {
      SCOPED_TRACE(r.state);
      d.SetState(r.state);
      UINT seen = 0;
      MSG msg{d.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
      d.PreTranslateMessage(&msg);
      // What Enter posted, taken off the queue before the dialog handles it.
      MSG next{};
      while (PeekMessage(&next, d.m_hWnd, WM_UPDATE_STATUS, WM_UPDATE_WORKER_ENDED, PM_REMOVE))
        if (next.message != WM_UPDATE_PROGRESS) seen = next.message;
      EXPECT_EQ(seen, r.posted);
    }
    // Escape and the system close never end the dialog.
    d.SetState(1);
    input::Key(d.m_hWnd, Qt::Key_Escape);
    d.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    d.SendMessage(WM_CLOSE);
    PumpMessages();
    EXPECT_TRUE(d.IsModalLoopRunning());
    EXPECT_TRUE(d.IsWindowVisible());
    d.EndDialog(IDOK);
    return IDOK;
  });
  EXPECT_EQ(restarts, 0);
}

TEST_F(UpdateDialogTest, DrawnButtonsAndTheCaptionDrag) {
  const INT_PTR result = Run([&](CDlgUpdate& d) {
    // The hot button follows the pointer over the drawn buttons.
    struct Row {
      int x, y, hot;
    } rows[] = {{340, 8, CDlgUpdate::kMinimise}, {365, 8, CDlgUpdate::kClose}, {15, 190, CDlgUpdate::kNotesToggle},
                {100, 60, -1}};
    for (const Row& r : rows) {
      input::Move(d.m_hWnd, r.x, r.y);
      PumpMessages();
      EXPECT_EQ(d.m_nHotButton, r.hot) << r.x << "," << r.y;
    }
    // The notes toggle expands and shrinks the window.
    input::Move(d.m_hWnd, 15, 190);
    input::Press(d.m_hWnd, 15, 190);
    input::Release(d.m_hWnd, 15, 190);
    PumpMessages();
    CRect client;
    d.GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(385, 322));
    EXPECT_FALSE(d.m_bCompact);
    input::Move(d.m_hWnd, 15, 307);
    input::Press(d.m_hWnd, 15, 307);
    input::Release(d.m_hWnd, 15, 307);
    PumpMessages();
    d.GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(385, 205));
    // A drag anywhere else moves the window.
    CRect before;
    d.GetWindowRect(&before);
    input::Move(d.m_hWnd, 100, 60);
    input::Press(d.m_hWnd, 100, 60);
    input::Move(d.m_hWnd, 130, 80);
    input::Release(d.m_hWnd, 100, 60);  // the window moved under the pointer
    PumpMessages();
    CRect after;
    d.GetWindowRect(&after);
    EXPECT_EQ(after.TopLeft(), before.TopLeft() + CPoint(30, 20));
    // Minimise, then close with no job running: the dialog ends with IDOK.
    input::Move(d.m_hWnd, 340, 8);
    input::Press(d.m_hWnd, 340, 8);
    PumpMessages();
    EXPECT_TRUE(d.IsIconic());
    d.ShowWindow(SW_RESTORE);
    input::Move(d.m_hWnd, 365, 8);
    input::Press(d.m_hWnd, 365, 8);
    PumpMessages();
    EXPECT_FALSE(d.IsModalLoopRunning());
    return IDCANCEL;
  });
  EXPECT_EQ(result, IDOK);
}

TEST_F(UpdateDialogTest, Pictures) {
  home_.Write("des/config/zksvr.ini", "[Version]\r\nMajor=9\r\nMinor=0\r\nThirdVer=0\r\n");
  Run([&](CDlgUpdate& d) -> INT_PTR {
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    EXPECT_TRUE(GetLayeredWindowAttributes(d.m_hWnd, &key, &alpha, &flags));
    EXPECT_EQ(key, COLORREF(0xFF00FF));
    EXPECT_EQ(flags & LWA_COLORKEY, LWA_COLORKEY);

    QImage compact = Picture(d, "state1-compact.png");
    EXPECT_EQ(compact.size(), QSize(385, 205));
    if (compact.size() != QSize(385, 205)) return INT_PTR(IDABORT);
    EXPECT_EQ(Pixel(compact, 0, 0), COLORREF(0xFF00FF));         // a magenta corner shapes the window
    EXPECT_EQ(Pixel(compact, 150, 60), COLORREF(RGB(0x3A, 0x6F, 0x8F)));  // the background
    // The start button's face, inside the keyboard's mark it draws 3 pixels in while it has the keys.
    EXPECT_EQ(Pixel(compact, 227, 180), COLORREF(RGB(0xE8, 0xD9, 0xA8)));

    d.SetCompact(FALSE);
    QImage expanded = Picture(d, "state1-expanded.png");
    EXPECT_EQ(expanded.size(), QSize(385, 322));
    EXPECT_EQ(d.m_strNotesPage, g_strModuleFolder + u"updateInfo.html");
    d.SetCompact(TRUE);

    d.SetState(2);
    d.SendMessage(WM_UPDATE_PROGRESS, 1000, 400);
    QImage progress = Picture(d, "state2-40.png");
    const CRect bar = d.m_rcItems[CDlgUpdate::kProgress];
    const int filledTo = bar.left + 1 + (bar.Width() - 2) * 4 / 10;
    EXPECT_EQ(Pixel(progress, bar.left + 5, bar.top + 8), COLORREF(RGB(0xF0, 0xA0, 0x2D)));  // filled
    EXPECT_EQ(Pixel(progress, filledTo + 10, bar.top + 8), COLORREF(0xD9F5FF));            // still empty
    EXPECT_EQ(Pixel(progress, bar.left, bar.top + 8), COLORREF(0x4B91A8));                 // the frame

    d.SetState(3);
    Picture(d, "state3.png");
    d.SetState(4);
    d.SendMessage(WM_UPDATE_STATUS, 1, LPARAM(LoadUpdateText(113).GetString()));
    QImage failed = Picture(d, "state4.png");
    EXPECT_EQ(Pixel(failed, 230, 186), COLORREF(RGB(0xE8, 0xD9, 0xA8)));  // the retry button's face, inside its mark
    d.EndDialog(IDOK);
    return IDOK;
  });
}

// A failure is read whole: every line of it inside the dialog, above the notes and the buttons,
// and no download percentage glued to it.
TEST_F(UpdateDialogTest, AFailureShowsWholeOnAsManyLinesAsItNeeds) {
  const struct {
    int language;
    const char16_t* text;  // the failure as the job reports it
    const char16_t* last;  // the end of it, which the user must see
  } cases[] = {
      {0, u"所有下载地址都不可用，请确保您的网络能够正常使用，再尝试一次！\n如果还是不能成功，请联系在线客服！谢谢！",
       u"请联系在线客服！谢谢！"},
      {1, u"所有下載地址都不可用，請確保您的網絡能夠正常使用，再嘗試一次！\n如果還是不能成功，請聯繫在線客服！謝謝！",
       u"請聯繫在線客服！謝謝！"},
      {2, u"The program folder /home/trader/applications/vrm2-terminal-installation/current could not be "
          u"written: the disk is full.",
       u"the disk is full."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    g_nLanguage = c.language;
    Run([&](CDlgUpdate& d) -> INT_PTR {
      for (BOOL compact : {TRUE, FALSE}) {
        d.SetState(2);
        d.SendMessage(WM_UPDATE_PROGRESS, 1000, 1000);  // "100%" on the status line so far
        d.SetState(4);
        d.SetCompact(compact);
        d.SendMessage(WM_UPDATE_STATUS, 1, LPARAM(c.text));
        std::vector<TextRun> runs;
        SetTextRunHook([&](HDC, const TextRun& run) { runs.push_back(run); });
        const QImage shown = Picture(d, "state4-" + std::to_string(c.language) + (compact ? "-compact" : "") + ".png");
        SetTextRunHook(nullptr);
        // The lines of the failure: the runs between the heading and the notes label.
        const CRect status = d.m_rcItems[CDlgUpdate::kStatus];
        const CRect label = d.m_rcItems[CDlgUpdate::kNotesLabel];
        std::u16string whole(c.text);
        std::erase(whole, u'\n');
        std::u16string joined;
        int lines = 0, lastY = 0;
        for (const TextRun& r : runs) {
          // The heading, the notes label and the buttons' captions are drawn too.
          if (r.text.empty() || whole.find(r.text) == std::u16string::npos) continue;
          joined += r.text;
          ++lines;
          lastY = r.y;
          EXPECT_GE(r.x, status.left);
          EXPECT_GT(r.y, 30) << "below the heading";
          EXPECT_LE(r.y + 13, status.bottom) << "above the notes view and the buttons";
          EXPECT_LT(r.y, label.top);
          EXPECT_EQ(std::u16string(r.text).find(u'%'), std::u16string::npos) << "no percentage";
        }
        std::erase(joined, u' ');
        std::erase(whole, u' ');
        EXPECT_EQ(joined, whole) << "every word drawn";
        EXPECT_GE(lines, 2);
        std::u16string last(c.last);
        std::erase(last, u' ');
        EXPECT_TRUE(joined.ends_with(last)) << "the end of the text is seen";
        // The last line holds white (light, smoothed) text pixels inside the dialog's right edge.
        int white = 0, outside = 0;
        for (int y = lastY; y < lastY + 13; ++y)
          for (int x = 0; x < shown.width(); ++x)
            if (std::min({qRed(shown.pixel(x, y)), qGreen(shown.pixel(x, y)), qBlue(shown.pixel(x, y))}) > 200)
              (x < shown.width() - 9 ? white : outside)++;
        EXPECT_GT(white, 20) << "the last line is drawn";
        EXPECT_EQ(outside, 0) << "nothing runs past the edge";
      }
      d.EndDialog(IDOK);
      return IDOK;
    });
  }
  g_nLanguage = 0;
}

// The notes toggle is a tick box: a tick while the notes show, an empty box while they are hidden,
// with the pointer over it or not. A tick is dark on the box's light face; the empty box's face
// holds nothing dark.
TEST_F(UpdateDialogTest, TheNotesToggleIsTickedWhileTheNotesShow) {
  Run([&](CDlgUpdate& d) -> INT_PTR {
    const auto darkInBox = [&](const std::string& name) {
      const QImage image = Picture(d, name);
      const CRect box = d.m_rcItems[CDlgUpdate::kNotesToggle];
      int dark = 0;
      for (int y = box.top + 2; y < box.bottom - 2; ++y)  // inside the box's frame
        for (int x = box.left + 2; x < box.right - 2; ++x)
          dark += qGray(image.pixel(x, y)) < 128;
      return dark;
    };
    for (const bool hot : {false, true}) {
      SCOPED_TRACE(hot ? "pointer over it" : "pointer elsewhere");
      d.m_nHotButton = hot ? CDlgUpdate::kNotesToggle : -1;
      d.SetCompact(TRUE);
      EXPECT_EQ(darkInBox(hot ? "toggle-hidden-hot.png" : "toggle-hidden.png"), 0) << "a tick while the notes are hidden";
      d.SetCompact(FALSE);
      EXPECT_GE(darkInBox(hot ? "toggle-shown-hot.png" : "toggle-shown.png"), 5) << "no tick while the notes show";
    }
    d.EndDialog(IDOK);
    return IDOK;
  });
}

TEST_F(UpdateDialogTest, ACancelWaitsForTheJobAndAnswersItMeanwhile) {
  struct Row {
    const char* name;
    bool inInstall;
  } rows[] = {{"during the download", false}, {"during the installation", true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Gate entered, release;
    std::atomic<bool> answered{false};
    const auto pause = [&](const std::atomic<bool>* cancel) {
      entered.Open();
      cancel->wait(false);  // until the dialog's cancel
      // The job reports while the dialog waits for it: the send is answered.
      SendMessage(GetUpdateDialogWindow(), WM_UPDATE_STATUS, 1, LPARAM(u"stopping the transfer"));
      answered = true;
      release.Wait();
    };
    if (r.inInstall)
      ScriptJob(nullptr, [&](CString& result) {
        pause(&app_->m_bCancel);
        result = LoadUpdateText(kTextInstallCancelled);
      });
    else
      ScriptJob(pause);
    const INT_PTR result = Run([&](CDlgUpdate& d) {
      d.PostMessage(WM_UPDATE_START);
      EXPECT_TRUE(PumpUntil([&] { return entered.open.load(); }));
      EXPECT_TRUE(d.m_bWorkerRunning);
      input::Click(d.m_btnCancel.m_hWnd, 10, 10);
      EXPECT_TRUE(PumpUntil([&] { return answered.load(); }));
      PumpMessages();
      // Still there, every button disabled, while the job winds down.
      EXPECT_TRUE(d.IsModalLoopRunning());
      EXPECT_EQ(d.m_strStatus, CString(u"stopping the transfer"));
      for (CWnd* b : {&d.m_btnStart, &d.m_btnRetry, &d.m_btnRestart, &d.m_btnCancel})
        EXPECT_FALSE(b->IsWindowEnabled());
      // A second cancel changes nothing; the UI keeps serving its messages.
      d.SendMessage(WM_UPDATE_CANCEL);
      d.SendMessage(WM_UPDATE_PROGRESS, 1000, 500);
      EXPECT_TRUE(d.IsModalLoopRunning());
      release.Open();
      EXPECT_TRUE(PumpUntil([&] { return !d.IsModalLoopRunning(); }));
      EXPECT_EQ(d.m_nState, 2);  // neither finished nor failed: cancelled
      return IDOK;
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(PumpUntil([] { return vthread::RunningWorkers() == 0; }));
    EXPECT_TRUE(fs::is_empty(home_.Path("tmp")));
    app_->m_bCancel = false;
  }
}

TEST_F(UpdateDialogTest, TheCancelTextShowsWhileTheJobIsQuiet) {
  Gate entered, release;
  ScriptJob([&](const std::atomic<bool>*) {
    entered.Open();
    release.Wait();
  });
  Run([&](CDlgUpdate& d) {
    d.PostMessage(WM_UPDATE_START);
    EXPECT_TRUE(PumpUntil([&] { return entered.open.load(); }));
    input::Move(d.m_hWnd, 365, 8);
    input::Press(d.m_hWnd, 365, 8);  // the close button while the job runs
    PumpMessages();
    EXPECT_TRUE(d.IsModalLoopRunning());
    EXPECT_TRUE(app_->m_bCancel.load());
    EXPECT_EQ(d.m_strStatus, LoadUpdateText(kTextCancelWait));
    release.Open();
    EXPECT_TRUE(PumpUntil([&] { return !d.IsModalLoopRunning(); }));
    return IDCANCEL;
  });
}

// Counts the mouse presses and releases that reach a widget, by button.
class MouseCounter : public QObject {
 public:
  int left = 0, right = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) {
      const auto* m = static_cast<QMouseEvent*>(e);
      (m->button() == Qt::RightButton ? right : left) += 1;
    }
    return false;
  }
};

TEST_F(UpdateDialogTest, TheNotesViewShowsTheNotesPageAndGetsNoRightButton) {
  Run([&](CDlgUpdate& d) -> INT_PTR {
    const HWND view = d.m_explorer.GetSafeHwnd();
    EXPECT_NE(view, nullptr);
    auto* plain = dynamic_cast<PlainWebView*>(d.m_explorer.GetView());
    EXPECT_NE(plain, nullptr);
    if (!view || !plain) return IDABORT;
    EXPECT_TRUE(plain->GetCurrentUrl().ToUtf8().ends_with("/module/updateInfo.html")) << plain->GetCurrentUrl().ToUtf8();
    EXPECT_TRUE(plain->Source().contains(u"2.3.4"_qs));
    // Compact: the view has no room; expanded: rectangle 5.
    CRect rc;
    ::GetWindowRect(view, &rc);
    EXPECT_EQ(rc.Width(), 0);
    d.SetCompact(FALSE);
    ::GetWindowRect(view, &rc);
    d.ScreenToClient(&rc);
    EXPECT_EQ(rc, d.m_rcItems[CDlgUpdate::kNotesView]);
    Picture(d, "state1-expanded-notes.png");

    MouseCounter counter;
    plain->Widget()->viewport()->installEventFilter(&counter);
    input::Click(view, 40, 30, Qt::RightButton);
    PumpMessages();
    EXPECT_EQ(counter.right, 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);  // no menu either
    input::Click(view, 40, 30);
    PumpMessages();
    EXPECT_EQ(counter.left, 2);
    plain->Widget()->viewport()->removeEventFilter(&counter);
    d.EndDialog(IDOK);
    return IDOK;
  });
}

// The keys table's row (support/WindowKeysTable.h): the updater's window as it opens, offering the
// update; the first window of its own program, so no keyboard to give back. Its boxes (the failure
// and the restart question) are the program's message box, tabled with the controls.
TEST_F(UpdateDialogTest, ByTheKeys) {
  // Its start runs a job of the test's (a package written and installed at once); each opening
  // waits for the last one's job to end.
  ScriptJob();
  keystable::Row row{"CDlgUpdate", "offering the update", [] {
                       PumpUntil([] { return vthread::RunningWorkers() == 0; });
                       CDlgUpdate dialog;
                       return keystable::Ran(dialog.DoModal());
                     }, {kUpdateStartButtonId, kUpdateCancelButtonId}};
  row.confirm = kUpdateStartButtonId, row.cancel = kUpdateCancelButtonId;
  // A start runs the job to its end: what the window shows is read once it is done.
  row.settle = [](CWnd& w) {
    auto& d = dynamic_cast<CDlgUpdate&>(w);
    EXPECT_TRUE(PumpUntil([&] { return !d.m_bWorkerRunning; })) << "the job never ended";
  };
  row.keysBack = false;
  // Escape and the window's close never end it: 取消 does, by Space or Return.
  row.escape = row.close = keystable::Does::kNothing;
  keystable::CheckRow(row);
}

// The updater's window after its job failed (Retry) and once it is done (Restart), reached as the
// user reaches them: 開始更新 starts the job, whose download fails (or, for the done window, the
// job's report says it is done). A retry's download holds until it is cancelled, so what a retry
// shows is the transfer running; the row puts the window away by its cancel.
TEST_F(UpdateDialogTest, FailedAndDoneByTheKeys) {
  std::atomic<int> downloads{0};
  ScriptJob([](const std::atomic<bool>* cancel) {
    while (cancel && !*cancel) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }, nullptr, [&] { return downloads++ == 0; });
  const auto opening = [&] {
    PumpUntil([] { return vthread::RunningWorkers() == 0; });
    downloads = 0;
    CDlgUpdate dialog;
    return keystable::Ran(dialog.DoModal());
  };
  keystable::Row failed{"CDlgUpdate", "the update failed", opening, {kUpdateRetryButtonId, kUpdateCancelButtonId}};
  failed.prepare = [](CWnd& w) {
    auto& d = dynamic_cast<CDlgUpdate&>(w);
    input::Key(d.m_btnStart.m_hWnd, Qt::Key_Space);
    PumpUntil([&] { return d.m_nState == 4 && !d.m_bWorkerRunning; });
  };
  failed.dismiss = [](CWnd& w) {
    auto& d = dynamic_cast<CDlgUpdate&>(w);
    d.SendMessage(WM_UPDATE_CANCEL);
    PumpUntil([&] { return !d.IsModalLoopRunning(); });
  };
  // The job the 重試 button starts (once, by the key or click the check makes) rests in its
  // download, the job's second, which holds until it is cancelled: the window is read from there.
  failed.settle = [&downloads](CWnd& w) {
    auto& d = dynamic_cast<CDlgUpdate&>(w);
    EXPECT_TRUE(PumpUntil([&] { return !d.m_bWorkerRunning || downloads >= 2; }))
        << "the job 重試 started never reached its download";
  };
  failed.confirm = kUpdateRetryButtonId, failed.cancel = kUpdateCancelButtonId;
  failed.keysBack = false;
  failed.escape = failed.close = keystable::Does::kNothing;
  keystable::CheckRow(failed);

  // Restart starts the program again (its file is missing here, so the box that says so shows).
  ScriptJob();
  keystable::Row done{"CDlgUpdate", "the update done", opening, {kUpdateRestartButtonId}};
  done.prepare = [](CWnd& w) {
    auto& d = dynamic_cast<CDlgUpdate&>(w);
    input::Key(d.m_btnStart.m_hWnd, Qt::Key_Space);
    PumpUntil([&] { return d.m_nState == 3 && !d.m_bWorkerRunning; });
  };
  done.confirm = kUpdateRestartButtonId, done.cancel = 0;
  done.keysBack = false;
  done.escape = done.close = keystable::Does::kNothing;
  keystable::CheckRow(done);
}

}  // namespace
