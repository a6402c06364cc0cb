// The broker points a terminal's program folder at its ports.
#include <gtest/gtest.h>

#include "demoserver/BrokerOptions.h"
#include "demoserver/ClientHome.h"
#include "platform/win/PrivateProfile.h"
#include "support/TempHome.h"

// Writes the server entries into temporary program folders and reads them back through the profile
// functions, so the check is on what a reader of these files would get. The four ports go in as
// one list with distinct values, which shows which entry takes which port. A folder that cannot be
// written has to give false and an error text, and the command line has to name the folder with a
// value. No broker runs here; the ports are plain numbers.
TEST(ClientHome, WritesTheServerEntriesOfBothEnvironments) {
  TempHome home;
  // count=3 and port=1 are there to be overwritten, while the URL under [REPORT] has to survive in
  // this file.
  home.Write("config/demo/zksvr.ini", "[REPORT]\nURL=http://keep\n[ZKTRADESVR]\ncount=3\nport=1\n");
  std::string error;
  ASSERT_TRUE(demo::WriteClientHome(home.Path(), {41000, 41001, 41002, 41003}, &error)) << error;

  struct Row {
    const char* file;
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
  } rows[] = {
      {"config/demo/zksvr.ini", u"ZKTRADESVR", u"count", u"1"},
      {"config/demo/zksvr.ini", u"ZKTRADESVR", u"host1", u"127.0.0.1"},
      {"config/demo/zksvr.ini", u"ZKTRADESVR", u"port", u"41000"},
      {"config/demo/zksvr.ini", u"REPORT", u"URL", u"http://keep"},  // other keys stay
      {"config/real/zksvr.ini", u"ZKTRADESVR", u"port", u"41000"},
      {"config/zksvrdemo.ini", u"ZKGAMESVR", u"count", u"1"},
      {"config/zksvrdemo.ini", u"ZKGAMESVR", u"host1", u"127.0.0.1"},
      {"config/zksvrdemo.ini", u"ZKGAMESVR", u"port1", u"41000"},
      {"config/zksvrreal.ini", u"ZKMARKETSVR", u"host1", u"127.0.0.1"},
      {"config/zksvrreal.ini", u"ZKMARKETSVR", u"port", u"41001"},
      {"config/zksvrreal.ini", u"ZKMARKETSVR", u"port1", u"41001"},
      {"config/demo/candlefetch.ini", u"stocksvr", u"count", u"1"},
      {"config/real/candlefetch.ini", u"stocksvr", u"IP1", u"127.0.0.1"},
      {"config/real/candlefetch.ini", u"stocksvr", u"port1", u"41002"},
      {"config/zksvrdemo.ini", u"NEWS", u"redirect", u"http://127.0.0.1:41003"},
      {"config/zksvrdemo.ini", u"NEWS", u"redirectReport", u"http://127.0.0.1:41003"},
      {"config/zksvrreal.ini", u"NEWS", u"redirect", u"http://127.0.0.1:41003"},
      {"config/zksvrreal.ini", u"NEWS", u"redirectReport", u"http://127.0.0.1:41003"},
      {"config/zksvrdemo.ini", u"REPORT", u"URL", u"http://127.0.0.1:41003"},
      {"config/zksvrreal.ini", u"REPORT", u"URL", u"http://127.0.0.1:41003"},
      {"config/zkclt.ini", u"log", u"Url", u"http://127.0.0.1:41003"},
  };
  for (const Row& r : rows) {
    const CString file = CString::FromUtf8(home.Path(r.file));
    // The default u"<missing>" equals no expected value, so an absent file, section or key fails
    // its row.
    EXPECT_EQ(GetProfileStringValue(r.section, r.key, u"<missing>", file), CString(r.value))
        << r.file << " [" << CString(r.section).ToUtf8() << "] " << CString(r.key).ToUtf8();
  }
}

TEST(ClientHome, AnUnwritableFolderIsAnError) {
  TempHome home;
  // A regular file holding the folder's name blocks the write whatever rights the test runs with,
  // root included.
  home.Write("config", "a file where the folder should be");
  std::string error;
  EXPECT_FALSE(demo::WriteClientHome(home.Path(), {1, 2, 3, 4}, &error));
  EXPECT_NE(error.find("config"), std::string::npos) << error;
}

TEST(ClientHome, TheOptionNamesTheFolder) {
  demo::BrokerOptions o;
  std::string error;
  ASSERT_TRUE(demo::ParseBrokerOptions({"--client-home", "/tmp/x", "--port", "0"}, &o, &error)) << error;
  EXPECT_EQ(o.clientHome, "/tmp/x");
  // As the last argument the option has no value to take, so parsing has to fail.
  EXPECT_FALSE(demo::ParseBrokerOptions({"--client-home"}, &o, &error));
}
