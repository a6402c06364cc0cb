// The real terminal (the built vrm2 program, offscreen, in a process of its own) started and logged
// in over a program folder whose user files are each damaged in each way: empty, a zeroed header,
// cut to half, random bytes, huge and negative counts and sizes. For every row the login window
// comes at once, the unattended login reaches the main frame with its page filled, the files the
// damage did not touch keep what the user had, and where the program replaced damaged data it kept
// the damaged bytes and told the user once, in a box whose picture it saved.
//
// One broker process serves a test's rows. Each file's rows are a test of their own, so ctest runs
// them side by side; a row is one start of the program (a few seconds).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "E2eHarness.h"
#include "core/AccountRecord.h"
#include "demoserver/ClientHome.h"
#include "drawlines/DrawLineFile.h"
#include "formula/FormulaServices.h"
#include "formula/FormulaSet.h"
#include "formula/FormulaTexts.h"
#include "marketdata/FormulaRegistry.h"
#include "platform/storvik/Storvik.h"
#include "platform/storvik/StorvikTypes.h"
#include "platform/win/ByteReader.h"
#include "platform/win/ByteWriter.h"
#include "platform/win/PrivateProfile.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::string;

// The account of the unattended login, and the chart file its first page reads.
const std::string kUser = "UserData/80001/";
const std::string kLinesFile = kUser + "DrawLineData/3223601_5.xml";
// A start whose login window takes longer than this froze (the usual start is a second or two;
// the bound holds on a loaded two-core machine).
constexpr auto kLoginWindowBound = 30s;
constexpr auto kRunBound = 150s;

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteAll(const std::string& path, const Bytes& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// --- what each way of damage does to bytes ------------------------------------------------

Bytes Random(std::size_t n) {
  std::mt19937 rng(20261215);
  Bytes b(n, '\0');
  for (char& c : b) c = char(rng());
  return b;
}
Bytes Half(const Bytes& b) { return b.substr(0, b.size() / 2); }
Bytes ZeroHead(Bytes b, std::size_t n) {
  std::fill(b.begin(), b.begin() + std::ptrdiff_t(std::min(n, b.size())), '\0');
  return b;
}
Bytes PutInt(Bytes b, std::size_t at, std::int32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = char(std::uint32_t(v) >> (8 * i));
  return b;
}
// An ini text with `key` of `section` set to `value` (added when missing).
Bytes SetIniKey(const Bytes& text, const std::string& section, const std::string& key, const std::string& value) {
  const std::regex line("(^|\n)" + key + "=[^\n]*");
  if (std::regex_search(text, line)) return std::regex_replace(text, line, "$1" + key + "=" + value);
  return text + "[" + section + "]\n" + key + "=" + value + "\n";
}

// --- the store ----------------------------------------------------------------------------

// Runs `fn` with the store of the user of program folder `home` open in this process.
void WithStore(const std::string& home, const std::function<void(CStorvik&)>& fn) {
  ::setenv("VRM2_HOME", (home + "/").c_str(), 1);
  CStorvik* store = CStorvik::GetInstance();
  ASSERT_TRUE(store->OpenDb(u"80001"));
  fn(*store);
  store->CloseDb();
  CStorvik::ReleaseInstance();
  ::unsetenv("VRM2_HOME");
}
std::optional<Bytes> LoadBlob(CStorvik& store, int type) {
  int size = 0;
  if (!store.LoadUserConfigParamBlobInfo(type, nullptr, size) && size == 0) return std::nullopt;
  Bytes b(std::size_t(size), '\0');
  if (size > 0 && !store.LoadUserConfigParamBlobInfo(type, b.data(), size)) return std::nullopt;
  return b;
}
void SaveBlob(CStorvik& store, int type, const Bytes& b) {
  ASSERT_TRUE(store.SavUserConfigParamBlobInfo(type, b.data(), int(b.size())));
}

// The watch lists as the program writes them: the count, then per block its name in 25 UTF-16
// units, its code count and the codes.
Bytes WatchListBlob(const std::vector<std::pair<std::u16string, std::vector<std::int32_t>>>& blocks) {
  ByteWriter w;
  w.I32(std::int32_t(blocks.size()));
  for (const auto& [name, codes] : blocks) {
    for (int i = 0; i < 25; ++i) w.U16(i < int(name.size()) ? name[std::size_t(i)] : u'\0');
    w.I32(std::int32_t(codes.size()));
    for (std::int32_t c : codes) w.I32(c);
  }
  const auto& d = w.Data();
  return Bytes(d.begin(), d.end());
}
Bytes HotKeyBlob() {
  ByteWriter w;
  const std::u16string name = u"MyKey", keys = u"F9";
  w.I32(33001);
  for (int i = 0; i < 20; ++i) w.U16(i < int(name.size()) ? name[std::size_t(i)] : u'\0');
  for (int i = 0; i < 40; ++i) w.U16(i < int(keys.size()) ? keys[std::size_t(i)] : u'\0');
  const auto& d = w.Data();
  return Bytes(d.begin(), d.end());
}
const Bytes kWatchLists = WatchListBlob({{u"自选板块", {3223601, 3223857}}, {u"MyList", {3223857, 3223601, 3223857}}});

// --- the user's files of the program folder every row starts from -------------------------

struct Base {
  std::string home;
  Bytes formulas;  // the user's formula file: the shipped set
  int formulaCount = 0;
};

CString NoText(UINT) { return CString(u"x %d %s"); }

// The number of formulas the file at `path` gives, and whether it did so without a notice.
std::pair<int, bool> ReadFormulas(const std::string& path) {
  SetFormulaTextLoader(&NoText);
  CFormulaRegistry registry;
  SerializeFormularSet(true, registry, CString::FromUtf8(path), u"");
  return {registry.GetFormulaCount(), TakeFormulaSetNotice().IsEmpty()};
}

const Base& TheBase() {
  static const Base base = [] {
    Base b;
    b.home = (fs::temp_directory_path() / "vrm2-damaged-base-XXXXXX").string();
    if (!::mkdtemp(b.home.data())) std::abort();
    const std::string layout = "'" VRM2_SOURCE_DIR "/scripts/demo-home' '" + e2e::BuiltProgramFolder() + "' '" + b.home + "' >/dev/null";
    if (std::system(layout.c_str()) != 0) std::abort();
    WriteAll(b.home + "/UserData/User.ini",
             "[INFO]\nnLang=0\n[account]\ncount=2\nname1=80001\nlasttime1=1700000002\nlang1=0\nstyle1=0\ncheck1=0\n"
             "encrypt1=\nname2=alice\nlasttime2=1700000001\nlang2=0\nstyle2=0\ncheck2=0\nencrypt2=\n");
    // No first-run choice and no login statement: the page the user chose, two charts.
    WriteAll(b.home + "/" + kUser + "setting.ini",
             "[MZSM]\nNotShowAgain=1\nLastTime=1700000000\n[DefaultMode]\nTheme=0\nLastTime=1700000000\nChartMode=1\n"
             "UpDownColorMode=0\n[MainGrid]\nLeftFrameWidth=555\n[IndentInfo]\nFloatWidth=1200\nFloatHeight=400\n");
    WriteAll(b.home + "/" + kUser + "TradeSetting.ini",
             "[TradeSet]\nTradeMode=1\nCloseMode=0\n[VOLSet]\nIsConstVol=1\nConstVol=0.30\nLastVol=0.20\n");
    b.formulas = ReadAll(e2e::BuiltProgramFolder() + "/DATA/Formular");
    WriteAll(b.home + "/" + kUser + "formular.dat", b.formulas);
    b.formulaCount = ReadFormulas(b.home + "/" + kUser + "formular.dat").first;
    std::vector<DrawLineItem> lines(2);
    lines[0].type = lines[1].type = 1;
    lines[0].beginTime = 1700000000, lines[0].endTime = 1700003600, lines[0].beginPrice = 2000, lines[0].endPrice = 2010;
    lines[1].beginTime = 1700007200, lines[1].endTime = 1700010800, lines[1].beginPrice = 2020, lines[1].endPrice = 2005;
    WriteAll(b.home + "/" + kLinesFile, DrawLineFile::MakeText(lines).ToUtf8());
    WithStore(b.home, [](CStorvik& store) {
      SaveBlob(store, DB_CONFIG_WATCH_LIST, kWatchLists);
      SaveBlob(store, DB_CONFIG_HOT_KEY, HotKeyBlob());
      SaveBlob(store, DB_CONFIG_STORED_MARKER, PutInt("", 0, 9));
    });
    return b;
  }();
  return base;
}

// --- the witnesses: what the user had in each file ----------------------------------------

enum class Target { kUserIni, kSettingIni, kTradeSettingIni, kFormulas, kLines, kStore, kWatchLists, kHotKeys, kMarker };

// Whether what the user had in `target` is still there after a run on `home`.
bool WitnessHolds(Target target, const std::string& home) {
  const auto ini = [&](const std::string& rel, const char16_t* section, const char16_t* key) {
    return GetProfileStringValue(section, key, u"", CString::FromUtf8(home + "/" + rel)).ToUtf8();
  };
  switch (target) {
    case Target::kUserIni: return ini("UserData/User.ini", u"account", u"name2") == "alice";
    case Target::kSettingIni: return ini(kUser + "setting.ini", u"MainGrid", u"LeftFrameWidth") == "555";
    case Target::kTradeSettingIni: return ini(kUser + "TradeSetting.ini", u"VOLSet", u"ConstVol") == "0.30";
    case Target::kFormulas: {
      const auto [count, quiet] = ReadFormulas(home + "/" + kUser + "formular.dat");
      return count == TheBase().formulaCount && quiet;
    }
    case Target::kLines:
      return DrawLineFile::ParseText(CString::FromUtf8(ReadAll(home + "/" + kLinesFile)), 0).size() == 2;
    default: break;
  }
  bool holds = false;
  WithStore(home, [&](CStorvik& store) {
    const auto blob = LoadBlob(store, target == Target::kHotKeys ? DB_CONFIG_HOT_KEY : DB_CONFIG_WATCH_LIST);
    if (target == Target::kHotKeys) holds = blob && blob->find(Bytes("F\0" "9\0", 4)) != Bytes::npos;
    else holds = blob && blob->find(Bytes("M\0y\0L\0i\0s\0t\0", 12)) != Bytes::npos;
  });
  return holds;
}

// --- one row --------------------------------------------------------------------------------

struct Row {
  const char* what;
  Target target;
  std::function<Bytes(const Bytes&)> damage;  // the file's (or blob's) bytes as they are made
};

std::string FileOf(Target t) {
  switch (t) {
    case Target::kUserIni: return "UserData/User.ini";
    case Target::kSettingIni: return kUser + "setting.ini";
    case Target::kTradeSettingIni: return kUser + "TradeSetting.ini";
    case Target::kFormulas: return kUser + "formular.dat";
    case Target::kLines: return kLinesFile;
    case Target::kStore: return kUser + "storvik.db";
    default: return {};
  }
}
int BlobOf(Target t) {
  return t == Target::kWatchLists ? DB_CONFIG_WATCH_LIST : t == Target::kHotKeys ? DB_CONFIG_HOT_KEY : DB_CONFIG_STORED_MARKER;
}
bool IsIni(Target t) { return t == Target::kUserIni || t == Target::kSettingIni || t == Target::kTradeSettingIni; }

// The broker's process, on free ports, for the rows of one test.
class BrokerProcess {
 public:
  explicit BrokerProcess(const std::string& home) {
    out_ = home + "/broker.out";
    fs::remove(out_);  // an earlier broker's ports line
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, 1);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0), ::dup2(null, 2);
      const std::string exe = e2e::BuiltProgramFolder() + "/vrm2-demo-server";
      ::execl(exe.c_str(), exe.c_str(), "--port", "0", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until) {
      const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(ReadAll(out_))).object();
      if (o.contains("trade")) {
        ports_ = {WORD(o["trade"].toInt()), WORD(o["message"].toInt()), WORD(o["market"].toInt()), WORD(o["http"].toInt())};
        return;
      }
      std::this_thread::sleep_for(20ms);  // the broker's ports line has no other signal to wait on
    }
  }
  ~BrokerProcess() {
    if (pid_ > 0) ::kill(pid_, SIGTERM), ::waitpid(pid_, nullptr, 0);
  }
  bool Started() const { return ports_.trade != 0; }
  const demo::BrokerPorts& Ports() const { return ports_; }

 private:
  pid_t pid_ = -1;
  std::string out_;
  demo::BrokerPorts ports_;
};

struct RunResult {
  bool loginWindow = false;  // the program answered with its login window within the bound
  double loginSeconds = 0;
  int exit = -1;
  std::string out;
  std::vector<std::string> boxes;  // "<picture>: <text>" per message box
};

RunResult RunTerminal(const std::string& home, const std::string& shots) {
  RunResult r;
  const std::string probe = home + "/probe";
  fs::create_directories(probe);
  WriteAll(home + "/screens.json",
           R"({ "screens": [ { "name": "demo", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })");
  const std::string out = home + "/terminal.out";
  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("VRM2_HOME", (home + "/").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + home + "/screens.json").c_str(), 1);
    ::setenv("VRM2_DEMO_RUN", "1", 1);
    ::setenv("VRM2_DEMO_TIMEOUT", "90", 1);
    ::setenv("VRM2_DEMO_PNG", (shots + ".png").c_str(), 1);
    ::setenv("VRM2_UI_PROBE", probe.c_str(), 1);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
      const std::string folder = home + "/xdg/" + name;
      fs::create_directories(folder);
      fs::permissions(folder, fs::perms::owner_all);
      ::setenv(name, folder.c_str(), 1);
    }
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1), ::dup2(fd, 2);
    const std::string exe = e2e::BuiltProgramFolder() + "/vrm2";
    ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The login window: the program is asked where its windows are until an answer holds the login
  // button (a request made before the program is up is answered at once, before any window).
  int asked = 1;
  std::ofstream(probe + "/ask-1").put('\n');
  int status = 0;
  bool ended = false;
  while (std::chrono::steady_clock::now() - started < kLoginWindowBound && !r.loginWindow) {
    const std::string answerFile = probe + "/layout-" + std::to_string(asked) + ".json";
    if (fs::exists(answerFile)) {
      const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(ReadAll(answerFile))).object();
      for (const auto& w : answer["windows"].toArray())
        if (w.toObject()["id"].toInt() == int(CDlgLogin::kLoginButtonId)) r.loginWindow = true;
      if (!r.loginWindow && !answer.isEmpty()) std::ofstream(probe + "/ask-" + std::to_string(++asked)).put('\n');
    }
    if (!r.loginWindow && ::waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    if (!r.loginWindow) std::this_thread::sleep_for(20ms);  // another process's answer file: polled
  }
  r.loginSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  while (!ended && std::chrono::steady_clock::now() - started < kRunBound) {
    if (::waitpid(pid, &status, WNOHANG) == pid) ended = true;
    else std::this_thread::sleep_for(50ms);  // the program's own end, polled
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  r.exit = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadAll(out);
  std::size_t at = 0;
  const std::string mark = "vrm2: message box: ";
  while ((at = r.out.find(mark, at)) != std::string::npos) {
    const std::size_t end = r.out.find('\n', at);
    r.boxes.push_back(r.out.substr(at + mark.size(), end - at - mark.size()));
    at = end;
  }
  return r;
}

// The copies of damaged data below the user's folders that hold exactly `bytes`.
std::vector<std::string> KeptCopies(const std::string& home, const Bytes& bytes) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(home + "/UserData"))
    if (e.is_regular_file() && e.path().filename().string().find("damaged") != std::string::npos &&
        ReadAll(e.path().string()) == bytes)
      found.push_back(e.path().string());
  return found;
}

class DamagedStartE2e : public ::testing::Test {
 protected:
  void RunRows(const std::vector<Row>& rows) {
    const Base& base = TheBase();
    broker_ = std::make_unique<BrokerProcess>(base.home);
    ASSERT_TRUE(broker_->Started()) << "the demo broker did not start";
    const std::string shots = e2e::TestOutputFolder() + "/damaged-start";
    fs::create_directories(shots);
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      const std::string home = (fs::temp_directory_path() / "vrm2-damaged-row-XXXXXX").string();
      ASSERT_NE(::mkdtemp(const_cast<char*>(home.data())), nullptr);
      fs::copy(base.home, home, fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::overwrite_existing);
      std::string error;
      ASSERT_TRUE(demo::WriteClientHome(home, broker_->Ports(), &error)) << error;

      Bytes damaged;
      if (!FileOf(row.target).empty()) {
        damaged = row.damage(ReadAll(home + "/" + FileOf(row.target)));
        WriteAll(home + "/" + FileOf(row.target), damaged);
      } else {
        WithStore(home, [&](CStorvik& store) {
          damaged = row.damage(LoadBlob(store, BlobOf(row.target)).value_or(Bytes()));
          SaveBlob(store, BlobOf(row.target), damaged);
        });
      }

      std::string name = row.what;
      std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '-');
      const RunResult r = RunTerminal(home, shots + "/" + name);
      EXPECT_TRUE(r.loginWindow) << "no login window within " << r.loginSeconds << " s\n" << r.out;
      EXPECT_EQ(r.exit, 0) << r.out;
      EXPECT_NE(r.out.find("vrm2: main window: "), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("did not come"), std::string::npos) << r.out;
      // Every indicator of the shipped set is there to draw, whatever happened to the user's file.
      const std::size_t formulas = r.out.find("vrm2: formulas: ");
      ASSERT_NE(formulas, std::string::npos) << r.out;
      EXPECT_GE(std::atoi(r.out.c_str() + formulas + 16), base.formulaCount) << r.out;

      // What the damage did not touch is all there.
      for (Target other : {Target::kUserIni, Target::kSettingIni, Target::kTradeSettingIni, Target::kFormulas,
                           Target::kLines, Target::kWatchLists, Target::kHotKeys}) {
        const bool touched = other == row.target || (row.target == Target::kStore && (other == Target::kWatchLists || other == Target::kHotKeys));
        if (!touched) EXPECT_TRUE(WitnessHolds(other, home)) << "lost: " << int(other);
      }

      // Where the program replaced damaged data, the damaged bytes are kept and the user is told
      // once, naming the copy.
      EXPECT_LE(r.boxes.size(), 1u) << r.out;
      Bytes now;
      if (!FileOf(row.target).empty()) now = ReadAll(home + "/" + FileOf(row.target));
      else WithStore(home, [&](CStorvik& store) { now = LoadBlob(store, BlobOf(row.target)).value_or(Bytes()); });
      const bool replaced = !IsIni(row.target) && row.target != Target::kMarker && now != damaged && !damaged.empty();
      const std::vector<std::string> kept = KeptCopies(home, damaged);
      if (replaced) {
        EXPECT_FALSE(kept.empty()) << "the damaged data was replaced and no copy kept";
        ASSERT_EQ(r.boxes.size(), 1u) << "the user was not told\n" << r.out;
      }
      for (const std::string& box : r.boxes) {
        const std::string picture = box.substr(0, box.find(": "));
        EXPECT_TRUE(fs::exists(picture)) << box;
        EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [&](const std::string& k) { return box.find(k) != std::string::npos; }) ||
                    !replaced)
            << box;
        std::printf("  %s: told: %s\n", row.what, box.c_str());
      }
      std::printf("  %s: login window after %.1f s, %s\n", row.what, r.loginSeconds, replaced ? "replaced and kept" : "kept in place");
      std::error_code ec;
      if (!HasFailure()) fs::remove_all(home, ec);
    }
  }

  std::unique_ptr<BrokerProcess> broker_;
};

// The ways every file is damaged, and the counts and sizes of each.
std::vector<Row> Common(const char* file, Target t, std::size_t header) {
  static std::deque<std::string> names;  // the rows' texts live as long as the test
  auto name = [&](const std::string& how) {
    names.push_back(std::string(file) + " " + how);
    return names.back().c_str();
  };
  std::vector<Row> rows;
  // The store keeps no empty blob: a blob is damaged in the other ways.
  if (FileOf(t).empty() == false) rows.push_back({name("empty"), t, [](const Bytes&) { return Bytes(); }});
  rows.push_back({name("zeroed header"), t, [header](const Bytes& b) { return ZeroHead(b, header); }});
  rows.push_back({name("cut to half"), t, [](const Bytes& b) { return Half(b); }});
  rows.push_back({name("random bytes"), t, [](const Bytes&) { return Random(65536); }});
  return rows;
}
std::vector<Row> Plus(std::vector<Row> a, const std::vector<Row>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(DamagedStartE2e, UserIni) {
  RunRows(Plus(Common("User.ini", Target::kUserIni, 16),
               {{"User.ini count 99999999", Target::kUserIni,
                 [](const Bytes& b) { return SetIniKey(b, "account", "count", "99999999"); }},
                {"User.ini count -5", Target::kUserIni, [](const Bytes& b) { return SetIniKey(b, "account", "count", "-5"); }}}));
}

TEST_F(DamagedStartE2e, SettingIni) {
  RunRows(Plus(Common("setting.ini", Target::kSettingIni, 16),
               {{"setting.ini sizes 999999999", Target::kSettingIni,
                 [](const Bytes& b) {
                   Bytes s = SetIniKey(b, "MainGrid", "LeftFrameWidth", "999999999");
                   s = SetIniKey(s, "IndentInfo", "FloatWidth", "999999999");
                   s = SetIniKey(s, "IndentInfo", "FloatHeight", "999999999");
                   return SetIniKey(s, "klineChart", "ViewCount1", "999999999");
                 }},
                {"setting.ini sizes -5", Target::kSettingIni, [](const Bytes& b) {
                   Bytes s = SetIniKey(b, "MainGrid", "LeftFrameWidth", "-5");
                   s = SetIniKey(s, "IndentInfo", "FloatWidth", "-5");
                   return SetIniKey(s, "IndentInfo", "FloatHeight", "-2147483648");
                 }}}));
}

TEST_F(DamagedStartE2e, TradeSettingIni) {
  RunRows(Plus(Common("TradeSetting.ini", Target::kTradeSettingIni, 16),
               {{"TradeSetting.ini huge values", Target::kTradeSettingIni, [](const Bytes& b) {
                  Bytes s = SetIniKey(b, "TradeSet", "TradeMode", "999999999");
                  s = SetIniKey(s, "VOLSet", "ConstVol", "1e308");
                  return SetIniKey(s, "VOLSet", "LastVol", "-5");
                }}}));
}

TEST_F(DamagedStartE2e, FormulaFile) {
  // The header: the version, the layout marker and the count; the count is at byte 8.
  RunRows(Plus(Common("formular.dat", Target::kFormulas, 8),
               {{"formular.dat count 2147483647", Target::kFormulas, [](const Bytes& b) { return PutInt(b, 8, 2147483647); }},
                {"formular.dat count -5", Target::kFormulas, [](const Bytes& b) { return PutInt(b, 8, -5); }}}));
}

TEST_F(DamagedStartE2e, DrawnLineFile) {
  RunRows(Common("drawn lines", Target::kLines, 40));
}

TEST_F(DamagedStartE2e, StoreFile) {
  RunRows(Common("storvik.db", Target::kStore, 100));
}

TEST_F(DamagedStartE2e, WatchLists) {
  RunRows(Plus(Common("watch lists", Target::kWatchLists, 4),
               {{"watch lists count 2147483647", Target::kWatchLists, [](const Bytes& b) { return PutInt(b, 0, 2147483647); }},
                {"watch lists count -5", Target::kWatchLists, [](const Bytes& b) { return PutInt(b, 0, -5); }},
                {"watch lists code count 2147483647", Target::kWatchLists,
                 [](const Bytes& b) { return PutInt(b, 4 + 50, 2147483647); }},
                {"watch lists code count -5", Target::kWatchLists, [](const Bytes& b) { return PutInt(b, 4 + 50, -5); }}}));
}

TEST_F(DamagedStartE2e, HotKeysAndMarker) {
  RunRows(Plus(Common("hot keys", Target::kHotKeys, 4),
               {{"store marker 0", Target::kMarker, [](const Bytes& b) { return PutInt(b, 0, 0); }},
                {"store marker -5", Target::kMarker, [](const Bytes& b) { return PutInt(b, 0, -5); }},
                {"store marker 2147483647", Target::kMarker, [](const Bytes& b) { return PutInt(b, 0, 2147483647); }}}));
}

}  // namespace
