#pragma once
// The bytes of a resource snapshot file listing the given data files.

#include <cstdint>
#include <string>
#include <vector>

namespace OrvantaTest {

inline std::string u32Bytes(std::uint32_t v) {
  return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
}

inline std::string snapshotBytes(const std::vector<std::string>& names) {
  std::string bytes = "VRES" + u32Bytes(1) + u32Bytes(std::uint32_t(names.size()));
  for (const std::string& name : names) bytes += u32Bytes(std::uint32_t(name.size())) + name;
  return bytes;
}

}  // namespace OrvantaTest
