// The plain runner of a fuzz target, for builds without libFuzzer (CI, the everyday build): every
// file of the seed folders goes through the target once, then --runs inputs made from the seeds by
// random mutations (bit flips, cut, repeated and inserted ranges, splices, the readers' own tokens,
// deep nesting), from a fixed --seed so a failure repeats. A crash, an abort or a sanitizer report
// ends the program, as does one input that runs longer than --timeout seconds; the input at fault is
// first written to --artifact (default "fuzzrun-crash" in the working folder) to replay it.
//   fuzzrun_<target> [--runs=N] [--seed=S] [--max-len=L] [--timeout=T] [--artifact=F] <seed or seed folder>...
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzzplain {

using Bytes = std::vector<std::uint8_t>;

// Pieces of the texts the readers take: JSON and XML syntax, numbers at the edges of the types,
// the command line's prefix and separators.
const char* const kTokens[] = {
    "{", "}", "[", "]", "\"", ":", ",", "null", "true", "false", "-", "0", "1e85", "-1e85", "1e999",
    "9223372036854775808", "18446744073709551615", "2147483648", "-2147483649", "0.5", "\\u0000", "\\ud800",
    "\"code\"", "\"SUCCESS\"", "\"result\"", "\"data\"", "\"context\"", "\"customerNumber\"",
    "<", ">", "</", "/>", "<?xml version=\"1.0\"?>", "<!--", "-->", "<![CDATA[", "]]>", "&amp;", "&#x0;",
    "&#99999999;", "&lt", "=\"", "'", "<Result Code=\"AMS_OK\">", "<Server Type=\"ZKGAMESVR\" Ip=\"", "\xC3",
    "\xE4\xB8", "\xF0\x9F\x98", "\xFF", "zkvrm2://rgs", "zkvrm2://rgs/?", "&", "pwd=", "login_name=", "token=",
    "lang=", "\r\n", "\0"};

class Mutator {
 public:
  Mutator(std::uint32_t seed, std::size_t maxLen) : rng_(seed), maxLen_(maxLen) {}

  Bytes Mutate(const Bytes& base, const std::vector<Bytes>& seeds) {
    Bytes out = base;
    const int steps = 1 + int(Below(4));
    for (int i = 0; i < steps; ++i) Step(out, seeds);
    if (out.size() > maxLen_) out.resize(maxLen_);
    return out;
  }

 private:
  std::size_t Below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  std::uint8_t Byte() { return std::uint8_t(Below(256)); }

  void Step(Bytes& b, const std::vector<Bytes>& seeds) {
    switch (Below(9)) {
      case 0:  // flip one bit
        if (!b.empty()) b[Below(b.size())] ^= std::uint8_t(1u << Below(8));
        break;
      case 1:  // set one byte
        if (!b.empty()) b[Below(b.size())] = Byte();
        break;
      case 2: {  // insert a few random bytes
        const std::size_t at = Below(b.size() + 1);
        Bytes add(1 + Below(8));
        for (auto& c : add) c = Byte();
        b.insert(b.begin() + std::ptrdiff_t(at), add.begin(), add.end());
        break;
      }
      case 3: {  // cut a range (also the tail: truncated input)
        if (b.empty()) break;
        const std::size_t at = Below(b.size());
        const std::size_t n = 1 + Below(b.size() - at);
        b.erase(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
        break;
      }
      case 4: {  // copy a range elsewhere
        if (b.empty()) break;
        const std::size_t from = Below(b.size());
        const std::size_t n = 1 + Below(std::min<std::size_t>(b.size() - from, 64));
        const Bytes piece(b.begin() + std::ptrdiff_t(from), b.begin() + std::ptrdiff_t(from + n));
        const std::size_t at = Below(b.size() + 1);
        b.insert(b.begin() + std::ptrdiff_t(at), piece.begin(), piece.end());
        break;
      }
      case 5:
      case 6: {  // insert a token
        const char* t = kTokens[Below(std::size(kTokens))];
        const std::string token = *t ? std::string(t) : std::string(1, '\0');
        const std::size_t at = Below(b.size() + 1);
        b.insert(b.begin() + std::ptrdiff_t(at), token.begin(), token.end());
        break;
      }
      case 7: {  // splice: the front of this input, the back of another seed
        if (seeds.empty()) break;
        const Bytes& other = seeds[Below(seeds.size())];
        const std::size_t keep = Below(b.size() + 1);
        const std::size_t from = Below(other.size() + 1);
        b.resize(keep);
        b.insert(b.end(), other.begin() + std::ptrdiff_t(from), other.end());
        break;
      }
      default: {  // deep nesting: an opening token many times over
        static const char* const kOpen[] = {"[", "{\"a\":", "<a>", "<a "};
        const std::string open = kOpen[Below(std::size(kOpen))];
        const std::size_t times = 1 + Below(3000);
        std::string run;
        for (std::size_t i = 0; i < times && run.size() < maxLen_; ++i) run += open;
        const std::size_t at = Below(b.size() + 1);
        b.insert(b.begin() + std::ptrdiff_t(at), run.begin(), run.end());
        break;
      }
    }
  }

  std::mt19937 rng_;
  std::size_t maxLen_;
};

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The input under way, for the handlers below: written out when it crashes or hangs.
const Bytes* g_current = nullptr;
std::string g_artifact = "fuzzrun-crash";
unsigned g_timeout = 60;

void SaveCurrentAndDie(int sig) {
  if (g_current) {
    const int fd = ::open(g_artifact.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      const std::uint8_t* p = g_current->data();
      std::size_t left = g_current->size();
      while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= std::size_t(n);
      }
      ::close(fd);
    }
    static const char kSaved[] = "\nfuzzrun: the input at fault is in the artifact file\n";
    (void)!::write(2, kSaved, sizeof kSaved - 1);
  }
  if (sig == SIGALRM) {
    static const char kSlow[] = "fuzzrun: one input ran past the time-out\n";
    (void)!::write(2, kSlow, sizeof kSlow - 1);
    sig = SIGABRT;
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void InstallHandlers() {
  for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGALRM}) ::signal(sig, SaveCurrentAndDie);
}

void Run(const Bytes& input) {
  g_current = &input;
  ::alarm(g_timeout);
  LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
  ::alarm(0);
  g_current = nullptr;
}

}  // namespace fuzzplain

int main(int argc, char** argv) {
  long runs = 1000;
  std::uint32_t seed = 1;
  std::size_t maxLen = 65536;
  std::vector<std::filesystem::path> folders;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--runs=", 0) == 0) runs = std::strtol(arg.c_str() + 7, nullptr, 10);
    else if (arg.rfind("--seed=", 0) == 0) seed = std::uint32_t(std::strtoul(arg.c_str() + 7, nullptr, 10));
    else if (arg.rfind("--max-len=", 0) == 0) maxLen = std::strtoul(arg.c_str() + 10, nullptr, 10);
    else if (arg.rfind("--timeout=", 0) == 0) fuzzplain::g_timeout = unsigned(std::strtoul(arg.c_str() + 10, nullptr, 10));
    else if (arg.rfind("--artifact=", 0) == 0) fuzzplain::g_artifact = arg.substr(11);
    else folders.emplace_back(arg);
  }
  std::vector<fuzzplain::Bytes> seeds;
  for (const auto& folder : folders) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_regular_file(folder)) files.push_back(folder);  // one input, to replay it
    else
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());  // the same order on every machine: a failure repeats
    for (const auto& f : files) seeds.push_back(fuzzplain::ReadFile(f));
  }
  if (seeds.empty()) {
    std::fprintf(stderr, "no seeds: give the target's seed folder\n");
    return 2;
  }
  fuzzplain::InstallHandlers();
  for (const auto& s : seeds) fuzzplain::Run(s);
  fuzzplain::Mutator mutator(seed, maxLen);
  std::mt19937 pick(seed ^ 0x9E3779B9u);
  for (long i = 0; i < runs; ++i)
    fuzzplain::Run(mutator.Mutate(seeds[std::uniform_int_distribution<std::size_t>(0, seeds.size() - 1)(pick)], seeds));
  std::printf("%zu seeds and %ld mutated inputs ran clean\n", seeds.size(), runs);
  return 0;
}
