#pragma once
// Whole files read and written as bytes, for tests that check what the client stored.
#include <fstream>
#include <iterator>
#include <string>

namespace fstest {

// The file's bytes ("" when it cannot be read).
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace fstest
