// vrm2_tonegen: writes the trade sounds of a tone list as short 16-bit mono WAV files, so no
// audio file is kept in the repository. Usage: vrm2_tonegen <tones.txt> <output folder>.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;

void Put16(std::string& out, std::uint16_t v) { out.append({char(v & 0xFF), char(v >> 8)}); }
void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// Samples of the notes "hz:ms" in order (0 Hz is silence), each faded in and out over 5 ms.
std::vector<std::int16_t> Render(const std::vector<std::pair<double, int>>& notes) {
  std::vector<std::int16_t> samples;
  const double pi = std::acos(-1.0);
  for (const auto& [hz, ms] : notes) {
    // The int product cannot overflow because main refuses notes above 2000 ms: 22050 * 2000 is
    // 44,100,000. A 100 ms note gives 2205 samples, and the fade takes 110.
    const int n = kRate * ms / 1000, fade = kRate / 200;
    for (int i = 0; i < n; ++i) {
      // The nearer end of the note sets the gain: 0 at the first and last sample, 0.5 at 55
      // samples from an end, 1 from 110 on. The sine restarts at phase 0 for every note, so
      // without the fade the joins would click.
      const double edge = std::min(1.0, std::min(i, n - 1 - i) / double(fade));
      const double v = hz > 0 ? std::sin(2 * pi * hz * i / kRate) * 0.4 * edge : 0;
      samples.push_back(std::int16_t(v * 32767));
    }
  }
  return samples;
}

bool Write(const std::string& path, const std::vector<std::int16_t>& samples) {
  std::string data;
  for (std::int16_t s : samples) Put16(data, std::uint16_t(s));
  std::string out = "RIFF";
  // The RIFF size leaves out its own 8-byte head: 4 bytes of WAVE, 24 of format chunk and 8 of
  // data chunk head make 36.
  Put32(out, std::uint32_t(36 + data.size()));
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, kRate);
  // Bytes per second, 22050 * 2 = 44100; it must agree with the 2 bytes per sample and 16 bits
  // that follow.
  Put32(out, kRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out += "data";
  Put32(out, std::uint32_t(data.size()));
  out += data;
  std::ofstream file(path, std::ios::binary);
  file << out;
  return bool(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vrm2_tonegen <tones.txt> <output folder>\n");
    return 2;
  }
  std::ifstream list(argv[1]);
  std::string line;
  int lineNo = 0;
  while (std::getline(list, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name, note;
    words >> name;
    std::vector<std::pair<double, int>> notes;
    while (words >> note) {
      double hz = 0;
      int ms = 0;
      if (std::sscanf(note.c_str(), "%lf:%d", &hz, &ms) != 2 || hz < 0 || ms <= 0 || ms > 2000) {
        std::fprintf(stderr, "%s:%d: bad note '%s'\n", argv[1], lineNo, note.c_str());
        return 1;
      }
      notes.emplace_back(hz, ms);
    }
    // A line of blanks is not skipped above; it arrives here with an empty name and stops the run.
    if (name.empty() || notes.empty() || name.find('/') != std::string::npos) {
      std::fprintf(stderr, "%s:%d: a name and at least one note expected\n", argv[1], lineNo);
      return 1;
    }
    // Files written for earlier lines stay in the folder when a later line fails.
    if (!Write(std::string(argv[2]) + "/" + name, Render(notes))) {
      std::fprintf(stderr, "cannot write %s\n", name.c_str());
      return 1;
    }
  }
  return 0;
}
