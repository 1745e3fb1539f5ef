/*
 * Creates a uniquely named temporary folder and deletes it, contents included, when its owner
 * goes.
 */
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace mm::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "mm-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // Collects file-system errors, since throwing from a destructor would end the program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace mm::test
