// The machine id the usage statistics report: the first line of the machine-id file, trimmed,
// and nothing for a file that is missing or holds no plain id.
#include <gtest/gtest.h>

#include "platform/win/MachineId.h"
#include "support/TempHome.h"

namespace {

TEST(MachineId, TheFirstLineTrimmedOrNothing) {
  TempHome home;
  struct Case {
    const char* name;
    const char* content;  // null: no file
    std::string id;
  } cases[] = {
      {"plain", "4c4c4544004d3510\n", "4c4c4544004d3510"},
      {"blanks around", "  abc123 \r\nsecond line\n", "abc123"},
      {"no line end", "abc", "abc"},
      {"empty", "", ""},
      {"blank line", " \n", ""},
      {"inner blank", "ab cd\n", ""},
      {"control byte", "ab\x01\n", ""},
      {"too long", "0123456789012345678901234567890123456789012345678901234567890123456789\n", ""},
      {"missing", nullptr, ""},
  };
  SetMachineIdPath(home.Path("machine-id"));
  for (const Case& c : cases) {
    std::remove(home.Path("machine-id").c_str());
    if (c.content) home.Write("machine-id", c.content);
    EXPECT_EQ(ReadMachineId(), c.id) << c.name;
  }
  SetMachineIdPath("");
}

}  // namespace
