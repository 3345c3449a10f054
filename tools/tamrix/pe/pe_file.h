// A 32-bit PE executable read from a byte buffer: its headers, its sections
// and its import table. Every read is bounded by the buffer; a malformed file
// gives a refusal with its reason, never a read outside the buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Little-endian reads and writes that fail, rather than read or write past
// the end, when the field does not lie in the buffer.
bool readU16(const Bytes& bytes, std::size_t offset, std::uint16_t& value);
bool readU32(const Bytes& bytes, std::size_t offset, std::uint32_t& value);
void writeU16(Bytes& bytes, std::size_t offset, std::uint16_t value);  // the caller has checked the range
void writeU32(Bytes& bytes, std::size_t offset, std::uint32_t value);

constexpr std::uint16_t kMachineI386 = 0x14C;
constexpr std::uint32_t kSectionHeaderSize = 40;
constexpr std::uint32_t kImportDescriptorSize = 20;
constexpr std::uint32_t kMostImportDescriptors = 4096;  // more, and the list is taken to have no end
constexpr std::uint16_t kDllCharacteristic = 0x2000;  // of the file header's Characteristics
constexpr int kExportDirectory = 0;
constexpr int kImportDirectory = 1;
constexpr int kCertificateDirectory = 4;
constexpr int kBoundImportDirectory = 11;

struct PeSection {
    std::string name;  // up to 8 characters
    std::uint32_t virtualAddress = 0, virtualSize = 0;
    std::uint32_t rawOffset = 0, rawSize = 0;  // rawSize 0 when rawOffset is 0 (no file data)
    std::uint32_t characteristics = 0;
};

struct PeDirectory {
    std::uint32_t rva = 0, size = 0;
};

struct PeImage {
    std::uint32_t ntOffset = 0;  // of the "PE\0\0" signature
    std::uint16_t machine = 0;
    bool pe32Plus = false;       // a 64-bit image: nothing past the magic is read
    std::uint32_t imageBase = 0, sizeOfImage = 0;
    std::uint32_t sectionAlignment = 0, fileAlignment = 0, sizeOfHeaders = 0;
    std::uint32_t checksum = 0;
    std::vector<PeDirectory> directories;  // NumberOfRvaAndSizes of them, at most 16
    std::uint32_t sectionTableOffset = 0;
    std::vector<PeSection> sections;

    // File offsets of the header fields that install changes.
    std::uint32_t numberOfSectionsOffset() const { return ntOffset + 6; }
    std::uint32_t optionalHeaderOffset() const { return ntOffset + 24; }
    std::uint32_t sizeOfImageOffset() const { return optionalHeaderOffset() + 56; }
    std::uint32_t checksumOffset() const { return optionalHeaderOffset() + 64; }
    std::uint32_t directoryOffset(int index) const { return optionalHeaderOffset() + 96 + 8 * index; }
    PeDirectory directory(int index) const {
        return index < static_cast<int>(directories.size()) ? directories[index] : PeDirectory{};
    }
    // The end of the file data that the headers and sections account for.
    std::uint32_t endOfSections() const;
};

// Reads the headers and the section table. False, with the reason, when the
// buffer is not a PE file or its headers do not hold together. A file's
// sections must have their data in it; headers alone (as read from an image
// in memory) are read without that check.
enum class PeBuffer { File, HeadersOnly };
bool parsePe(const Bytes& bytes, PeImage& image, std::string& error, PeBuffer buffer = PeBuffer::File);

// The file offset of [rva, rva + length) when the range lies in the headers
// or in one section's file data; false otherwise.
bool fileOffsetOf(const PeImage& image, std::uint32_t rva, std::uint32_t length, std::uint32_t& offset);

// Where the Windows loader ends the import descriptors: at the first whose
// name or address table (first thunk) is 0, whatever its other fields hold.
inline bool endsImportList(std::uint32_t nameRva, std::uint32_t addressTable) {
    return nameRva == 0 || addressTable == 0;
}

struct ImportedFunction {
    std::uint32_t slotRva = 0;  // its entry in the import address table
    bool byOrdinal = false;
    std::uint16_t ordinal = 0;
    std::string name;
};

struct ImportedModule {
    std::string name;
    std::uint32_t descriptorRva = 0;
    std::vector<ImportedFunction> functions;
};

// Reads the import descriptors and their name tables (the import lookup
// table, or the address table where a descriptor has none). False, with the
// reason, when any of it lies outside the file's headers and sections or
// does not end where it must.
bool readImports(const Bytes& bytes, const PeImage& image, std::vector<ImportedModule>& imports, std::string& error);

// Reads the names a DLL exports. False, with the reason, when the export
// directory or its names lie outside the file's headers and sections.
bool readExportNames(const Bytes& bytes, const PeImage& image, std::vector<std::string>& names, std::string& error);

// True when two module names are the same, in any ASCII case.
bool sameModuleName(const std::string& a, const std::string& b);

// The PE checksum of the file (the checksum field itself left out).
std::uint32_t peChecksum(const Bytes& bytes, std::uint32_t checksumOffset);

std::string hex32(std::uint32_t value);  // 0x897524
