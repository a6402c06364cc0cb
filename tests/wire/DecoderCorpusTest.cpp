// The kept corpus of valid and malformed payloads through every decoder of both protocols: each
// valid payload decodes with its own decoder and encodes back byte for byte, each malformed one is
// refused by it, and no input makes any decoder read out of bounds or decode to a record that does
// not encode back to itself. The AddressSanitizer build runs the same test.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/WireDecoders.h"

namespace {

struct CorpusLine {
  std::string file;
  int number = 0;
  std::string decoder;
  std::string kind;  // valid, refused, any
  std::vector<std::uint8_t> bytes;
};

std::vector<CorpusLine> ReadCorpus(const std::string& name) {
  std::vector<CorpusLine> lines;
  std::ifstream in(std::string(VRM2_SOURCE_DIR) + "/tests/fixtures/wire-corpus/" + name);
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    if (text.empty() || text[0] == '#') continue;
    std::istringstream fields(text);
    CorpusLine line{name, number, {}, {}, {}};
    std::string hex;
    fields >> line.decoder >> line.kind >> hex;
    if (hex != "-")
      for (std::size_t i = 0; i + 1 < hex.size(); i += 2) line.bytes.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    lines.push_back(line);
  }
  return lines;
}

TEST(DecoderCorpus, EveryPayloadThroughEveryDecoder) {
  const auto& decoders = wiretest::AllDecoders();
  for (const char* file : {"session.txt", "market.txt"}) {
    const std::vector<CorpusLine> corpus = ReadCorpus(file);
    ASSERT_FALSE(corpus.empty()) << file;
    for (const CorpusLine& line : corpus) {
      SCOPED_TRACE(line.file + ":" + std::to_string(line.number) + " " + line.decoder + " " + line.kind);
      bool named = false;
      for (const wiretest::Decoder& d : decoders) {
        bool stable = true;
        std::vector<std::uint8_t> again;
        const wiretest::Outcome outcome = d.run(line.bytes.data(), line.bytes.size(), &stable, &again);
        if (outcome == wiretest::Outcome::kDecoded) { EXPECT_TRUE(stable) << d.name << " decodes to a record it cannot keep"; }
        if (line.decoder != d.name) continue;
        named = true;
        if (line.kind == "valid") {
          EXPECT_EQ(outcome, wiretest::Outcome::kDecoded);
          EXPECT_EQ(again, line.bytes) << "encoded back differently";
        } else if (line.kind == "refused") {
          EXPECT_EQ(outcome, wiretest::Outcome::kRefused);
        }
      }
      EXPECT_TRUE(named) << "no decoder of that name";
    }
  }
}

TEST(DecoderCorpus, EveryDecoderHasAValidAndARefusedPayload) {
  std::vector<CorpusLine> corpus = ReadCorpus("session.txt");
  const std::vector<CorpusLine> market = ReadCorpus("market.txt");
  corpus.insert(corpus.end(), market.begin(), market.end());
  for (const wiretest::Decoder& d : wiretest::AllDecoders()) {
    bool valid = false, refused = false;
    for (const CorpusLine& line : corpus) {
      if (line.decoder != d.name) continue;
      valid |= line.kind == "valid";
      refused |= line.kind == "refused";
    }
    EXPECT_TRUE(valid && refused) << d.name;
  }
}

}  // namespace
