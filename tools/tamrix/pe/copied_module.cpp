#include "pe/copied_module.h"

#include "pe/sha256.h"

namespace {

int hexDigit(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Bytes copiedModuleRecord(const std::array<std::uint8_t, 32>& sha256) {
    const std::string line = hexDigest(sha256) + "  Tamrix.dll\r\n";
    return Bytes(line.begin(), line.end());
}

bool parseCopiedModuleRecord(const Bytes& bytes, std::array<std::uint8_t, 32>& sha256) {
    if (bytes.size() < 64 || bytes.size() > kCopiedModuleRecordLimit) return false;
    for (std::size_t i = 0; i < 32; ++i) {
        const int high = hexDigit(bytes[2 * i]), low = hexDigit(bytes[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        sha256[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    // The digits end there: a 65th digit is another record's.
    return bytes.size() == 64 || bytes[64] == ' ' || bytes[64] == '\t' || bytes[64] == '\r' || bytes[64] == '\n';
}
