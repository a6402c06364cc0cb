// vrm2-write-public-key FILE: writes the account service's public key that the terminal compiles
// in to FILE, the key file public.pem the account requests read beside the program. Run by the build.
#include <cstdio>

#include "core/Rsa.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vrm2-write-public-key FILE\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fputs(kBuiltInPublicKey, out) >= 0 && std::fputc('\n', out) != EOF;
  return std::fclose(out) == 0 && written ? 0 : 1;
}
