// QUELLIND: builds the prompt, help and index files of the data-file editor.
#include <string>

#include "builder_run.h"

int main(int argc, char** argv) {
  return helpbuild::RunQuellind(argc > 1 ? std::string(argv[1]) : std::string());
}
