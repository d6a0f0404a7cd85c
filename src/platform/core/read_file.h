// A whole file's bytes in one read (not a character at a time through a
// stream), for the loaders of binary files: sounds, images.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sky {

// False when the file cannot be opened; an empty file gives no bytes.
// Only regular files: a device or a pipe would never end (or never start).
inline bool ReadFileBytes(const std::string& file, std::vector<uint8_t>& bytes) {
  bytes.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size > 0) {
    bytes.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    bytes.resize(static_cast<size_t>(in.gcount() > 0 ? in.gcount() : 0));
  }
  return true;
}

}  // namespace sky
