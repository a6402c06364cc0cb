/*
 * Checks the answers given for system metrics, colours, parameters and version: fixed values for
 * nearly all of them, and the real primary screen for the screen's size. Tests may override single
 * answers; the overrides outlive the test body, so the fixture resets them after each test. A GUI
 * application must exist first, since the screen is asked of Qt.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "platform/win/qt/SystemInfo.h"
#include "support/GuiApp.h"

namespace {

class SystemInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApp(); }
  void TearDown() override { ResetSystemInfoForTest(); }
};

TEST_F(SystemInfoTest, MetricsAreTheSameOnEveryMachine) {
  struct Row {
    int index;
    int value;
  };
  // The bare index 89 must answer 0.
  const Row rows[] = {{SM_CXVSCROLL, 17}, {SM_CYHSCROLL, 17}, {SM_CXBORDER, 1}, {SM_CYBORDER, 1},
                      {SM_CYEDGE, 2},     {SM_CXEDGE, 2},     {89, 0},          {SM_CMONITORS, 1}};
  for (const Row& row : rows) EXPECT_EQ(GetSystemMetrics(row.index), row.value) << row.index;
  // The screen differs between machines, so the expected size is read from Qt instead of being
  // written down.
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screen.width());
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), screen.height());
}

TEST_F(SystemInfoTest, ColoursComeFromTheClassicTable) {
  struct Row {
    int index;
    COLORREF color;
  };
  const Row rows[] = {{COLOR_WINDOW, RGB(255, 255, 255)},   {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
                      {COLOR_BTNFACE, RGB(212, 208, 200)},  {COLOR_BTNSHADOW, RGB(128, 128, 128)},
                      {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)}, {COLOR_3DDKSHADOW, RGB(64, 64, 64)},
                      {COLOR_HIGHLIGHT, RGB(10, 36, 106)},  {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
                      {COLOR_INFOBK, RGB(255, 255, 225)},   {COLOR_SCROLLBAR, RGB(212, 208, 200)}};
  for (const Row& row : rows) EXPECT_EQ(GetSysColor(row.index), row.color) << row.index;
  // Two calls give the same handle: the brush is shared, not made anew for each caller.
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), GetSysColorBrush(COLOR_BTNFACE));
}

TEST_F(SystemInfoTest, ParametersAndTheDoubleClickTime) {
  UINT lines = 0;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
  EXPECT_EQ(lines, 3u);
  NONCLIENTMETRICS ncm;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0));
  EXPECT_EQ(CString(ncm.lfMessageFont.lfFaceName), CString(u"微软雅黑"));
  // A negative height is the character height, here 12 pixels, without the internal leading.
  EXPECT_EQ(ncm.lfMessageFont.lfHeight, -12);
  RECT work{};
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  // The work area depends on the screen, so only a positive width is required.
  EXPECT_GT(work.right, work.left);
  EXPECT_EQ(GetDoubleClickTime(), 500u);
  OSVERSIONINFOEX v;
  ASSERT_TRUE(GetVersionEx(&v));
  // Version 6.1 is the one Windows 7 reports.
  EXPECT_EQ(v.dwMajorVersion, 6u);
  EXPECT_EQ(v.dwMinorVersion, 1u);
}

TEST_F(SystemInfoTest, TestsOverrideAnswers) {
  SetSystemMetricForTest(SM_CXVSCROLL, 20);
  SetSysColorForTest(COLOR_BTNFACE, RGB(1, 2, 3));
  // This is the ordinary API call, not a test hook, yet the reset below has to undo it as well.
  SetDoubleClickTime(300);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 20);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));
  EXPECT_EQ(GetDoubleClickTime(), 300u);
  ResetSystemInfoForTest();
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
  EXPECT_EQ(GetDoubleClickTime(), 500u);
}

}  // namespace
