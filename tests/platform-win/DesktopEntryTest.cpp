// Desktop entries: the XDG folders, the Exec quoting both ways and reading an entry's keys.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/win/DesktopEntry.h"
#include "support/TempHome.h"

namespace {

// Sets (or, with null, removes) an environment variable for the scope.
class ScopedEnv {
 public:
  // Only the name's pointer is kept, so the name must outlive the object; the tests pass literals.
  // The value is needed only during the call, as setenv copies it.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied at once, because the setenv below may make getenv's pointer invalid.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  // Tells a variable that was unset from one that was set but empty, so that the destructor
  // restores the right one.
  bool had_ = false;
};

std::vector<std::string> Utf8(const std::vector<CString>& v) {
  std::vector<std::string> out;
  for (const CString& s : v) out.push_back(s.ToUtf8());
  return out;
}

}  // namespace

TEST(XdgFolders, FollowTheEnvironmentAndFallBackOnHome) {
  ScopedEnv home("HOME", "/home/trader");
  // Null and a relative path both give the defaults, the first two built from HOME; an absolute
  // path is used with its trailing slash cut off.
  struct Case {
    const char* value;  // of every XDG variable; null: unset
    const char* data;
    const char* config;
    const char* system;
  } cases[] = {
      {nullptr, "/home/trader/.local/share", "/home/trader/.config", "/etc/xdg"},
      {"relative/dir", "/home/trader/.local/share", "/home/trader/.config", "/etc/xdg"},
      {"/x/y/", "/x/y", "/x/y", "/x/y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    // Restored at the end of each pass, so no case sees the values of the one before.
    ScopedEnv d("XDG_DATA_HOME", c.value), h("XDG_CONFIG_HOME", c.value), s("XDG_CONFIG_DIRS", c.value);
    EXPECT_EQ(GetXdgDataHome().ToUtf8(), c.data);
    EXPECT_EQ(GetXdgConfigHome().ToUtf8(), c.config);
    EXPECT_EQ(GetXdgSystemConfigDir().ToUtf8(), c.system);
  }
  // The first absolute entry of the list counts.
  ScopedEnv s("XDG_CONFIG_DIRS", "rel:/etc/xdg/xdg-ubuntu:/etc/xdg");
  // "rel" is passed over because it is relative, and the entry after it wins over the later
  // /etc/xdg.
  EXPECT_EQ(GetXdgSystemConfigDir().ToUtf8(), "/etc/xdg/xdg-ubuntu");
}

TEST(XdgFolders, RuntimeFolderWithoutASessionIsPrivate) {
  TempHome tmp;
  // Declared after tmp, so the variables are restored before the temporary folder object is
  // destroyed.
  ScopedEnv run("XDG_RUNTIME_DIR", nullptr), t("TMPDIR", tmp.Path().c_str());
  const std::string folder = GetXdgRuntimeDir().ToUtf8();
  // With no session folder, one is made under TMPDIR; the user id in its name keeps users who
  // share that folder apart.
  ASSERT_EQ(folder, tmp.Path("vrm2-runtime-" + std::to_string(::getuid())));
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A folder others may enter is not trusted.
  ::chmod(folder.c_str(), 0755);
  // The folder now exists with mode 0755, and the call answers with an empty path instead of using
  // it.
  EXPECT_TRUE(GetXdgRuntimeDir().IsEmpty());
}

TEST(DesktopExec, QuotesAndReadsBack) {
  // Two layers of escaping add up. A quote, dollar or backtick gets a backslash for the quoted
  // argument, and the entry's string rules double that backslash, so two stand before it; a
  // backslash itself becomes four. A percent sign in the program is doubled, while the field code
  // stays outside the quotes as it is.
  struct Case {
    const char* program;
    const char* field;
    const char* stored;
  } cases[] = {
      {"/opt/vrm2/vrm2", "%u", R"("/opt/vrm2/vrm2" %u)"},
      {"/opt/my apps/vrm2", "", R"("/opt/my apps/vrm2")"},
      {"/opt/a\"b$c`d", "", R"("/opt/a\\"b\\$c\\`d")"},
      {"/opt/100%/vrm2", "%u", R"("/opt/100%%/vrm2" %u)"},
      {"/opt/back\\slash", "", R"("/opt/back\\\\slash")"},
      {"/opt/交易/vrm2", "", R"("/opt/交易/vrm2")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const CString stored = FormatExecLine(CString::FromUtf8(c.program), CString::FromUtf8(c.field));
    EXPECT_EQ(stored.ToUtf8(), c.stored);
    std::vector<CString> args;
    // Reading back undoes both layers: "100%%" is "100%" again, yet %u comes through as an
    // argument of its own.
    ASSERT_TRUE(ParseExecLine(stored, args));
    std::vector<std::string> want = {c.program};
    // An empty field must add no empty argument.
    if (*c.field) want.push_back(c.field);
    EXPECT_EQ(Utf8(args), want);
  }
}

TEST(DesktopExec, ReadsForeignLinesAndRefusesMalformedOnes) {
  // Unquoted words split at blanks, and extra blanks add no arguments. An open quote or a line
  // with no words is refused.
  struct Case {
    const char* stored;
    bool ok;
    std::vector<std::string> args;
  } cases[] = {
      {"vrm2 --flag %U", true, {"vrm2", "--flag", "%U"}},
      {R"(env A=1 "/x y/z")", true, {"env", "A=1", "/x y/z"}},
      {R"(  /usr/bin/vrm2   )", true, {"/usr/bin/vrm2"}},
      {R"("/unterminated)", false, {}},
      {"", false, {}},
      {"   ", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    std::vector<CString> args;
    EXPECT_EQ(ParseExecLine(CString::FromUtf8(c.stored), args), c.ok);
    // After a refusal args is left unchecked, so no rule is set here for what it holds.
    if (c.ok) { EXPECT_EQ(Utf8(args), c.args); }
  }
}

TEST(DesktopEntryFile, ReadsItsOwnGroupOnly) {
  TempHome tmp;
  // The wanted group sits between two others that have an Exec of their own, and the lines end in
  // CRLF.
  tmp.Write("a.desktop",
            "# a comment\r\n[Other]\r\nExec=/wrong\r\n\r\n[Desktop Entry]\r\nType = Application\r\n"
            "Exec=\"/opt/vrm2/vrm2\" %u\r\nExec=/second/ignored\r\n[Desktop Action new]\r\nExec=/action\r\n");
  std::map<CString, CString> keys;
  ASSERT_TRUE(ReadDesktopEntry(CString::FromUtf8(tmp.Path("a.desktop")), keys));
  // Type and Exec: the second Exec in the group is dropped and the first one stays. Checked before
  // keys[u"Type"], because operator[] would add a missing key.
  EXPECT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[u"Type"], CString(u"Application"));
  CString program;
  ASSERT_TRUE(ReadDesktopEntryProgram(CString::FromUtf8(tmp.Path("a.desktop")), program));
  // Only the first argument of Exec is given, without its quotes and without %u.
  EXPECT_EQ(program, CString(u"/opt/vrm2/vrm2"));

  // "Desktop Entries" is close to the group's name but must not match, and none.desktop is
  // deliberately not created.
  struct Case {
    const char* what;
    const char* path;
  } cases[] = {{"no such group", "b.desktop"}, {"a folder", "c.desktop"}, {"missing", "none.desktop"}};
  tmp.Write("b.desktop", "[Desktop Entries]\nExec=/x\n");
  tmp.MakeDir("c.desktop");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // keys and program still hold the earlier results here, so only the return values are checked.
    EXPECT_FALSE(ReadDesktopEntry(CString::FromUtf8(tmp.Path(c.path)), keys));
    EXPECT_FALSE(ReadDesktopEntryProgram(CString::FromUtf8(tmp.Path(c.path)), program));
  }
}
