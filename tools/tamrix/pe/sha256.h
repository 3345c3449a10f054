// SHA-256 of a byte buffer, for players comparing builds of an executable.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

std::array<std::uint8_t, 32> sha256(const std::uint8_t* data, std::size_t size);
std::string hexDigest(const std::array<std::uint8_t, 32>& digest);  // lower case
std::string sha256Hex(const std::uint8_t* data, std::size_t size);
