// storvik_default_db: the build step that turns resources/storvik/ (a manifest and one
// text file per blob) into the store's read-only default database in the program folder.
#include <cstdio>
#include <string>

#include "platform/storvik/DefaultDbBuilder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <manifest> <output database>\n", argv[0]);
    return 2;
  }
  std::string error;
  if (!DefaultDbBuilder::Build(argv[1], argv[2], error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
