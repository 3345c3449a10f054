#include "pe/pe_file.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::size_t kLongestName = 512;        // of a module or a function
constexpr std::size_t kMostImportedFunctions = 65536;
constexpr std::uint32_t kOptionalHeader32Size = 96;  // up to the data directories

bool fits(const Bytes& bytes, std::size_t offset, std::size_t length) {
    return offset <= bytes.size() && length <= bytes.size() - offset;
}

// A NUL-terminated name of at most kLongestName bytes at an RVA.
bool readName(const Bytes& bytes, const PeImage& image, std::uint32_t rva, std::string& name) {
    std::uint32_t offset = 0;
    if (!fileOffsetOf(image, rva, 1, offset)) return false;
    name.clear();
    for (std::size_t i = offset; i < bytes.size() && name.size() <= kLongestName; ++i) {
        if (bytes[i] == 0) return fileOffsetOf(image, rva, static_cast<std::uint32_t>(name.size() + 1), offset);
        name.push_back(static_cast<char>(bytes[i]));
    }
    return false;
}

}  // namespace

bool readU16(const Bytes& bytes, std::size_t offset, std::uint16_t& value) {
    if (!fits(bytes, offset, 2)) return false;
    value = static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
    return true;
}

bool readU32(const Bytes& bytes, std::size_t offset, std::uint32_t& value) {
    if (!fits(bytes, offset, 4)) return false;
    value = static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
            static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
    return true;
}

void writeU16(Bytes& bytes, std::size_t offset, std::uint16_t value) {
    bytes.at(offset) = static_cast<std::uint8_t>(value);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

void writeU32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

std::string hex32(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

std::uint32_t PeImage::endOfSections() const {
    std::uint64_t end = sizeOfHeaders;
    for (const PeSection& section : sections)
        if (section.rawSize != 0) end = std::max<std::uint64_t>(end, std::uint64_t{section.rawOffset} + section.rawSize);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(end, 0xFFFFFFFFu));
}

bool parsePe(const Bytes& bytes, PeImage& image, std::string& error, PeBuffer buffer) {
    image = PeImage{};
    std::uint16_t magic = 0;
    std::uint32_t ntOffset = 0, signature = 0;
    if (!readU16(bytes, 0, magic) || magic != 0x5A4D) return error = "not a PE file: no MZ header", false;
    if (!readU32(bytes, 0x3C, ntOffset) || !readU32(bytes, ntOffset, signature))
        return error = "not a PE file: the PE header offset points past the end of the file", false;
    if (signature != 0x00004550) return error = "not a PE file: no PE signature (an MS-DOS or 16-bit program?)", false;
    image.ntOffset = ntOffset;

    std::uint16_t sectionCount = 0, optionalSize = 0, optionalMagic = 0;
    if (!readU16(bytes, std::size_t{ntOffset} + 4, image.machine) ||
        !readU16(bytes, std::size_t{ntOffset} + 6, sectionCount) ||
        !readU16(bytes, std::size_t{ntOffset} + 20, optionalSize) ||
        !readU16(bytes, image.optionalHeaderOffset(), optionalMagic))
        return error = "not a PE file: the file header runs past the end of the file", false;
    if (optionalMagic == 0x20B) {
        image.pe32Plus = true;
        return true;
    }
    if (optionalMagic != 0x10B) return error = "not a PE file: unknown optional header magic " + hex32(optionalMagic), false;

    const std::size_t optional = image.optionalHeaderOffset();
    std::uint32_t directoryCount = 0;
    if (optionalSize < kOptionalHeader32Size || !fits(bytes, optional, optionalSize) ||
        !readU32(bytes, optional + 28, image.imageBase) || !readU32(bytes, optional + 32, image.sectionAlignment) ||
        !readU32(bytes, optional + 36, image.fileAlignment) || !readU32(bytes, optional + 56, image.sizeOfImage) ||
        !readU32(bytes, optional + 60, image.sizeOfHeaders) || !readU32(bytes, optional + 64, image.checksum) ||
        !readU32(bytes, optional + 92, directoryCount))
        return error = "a malformed PE file: the optional header runs past the end of the file", false;
    directoryCount = std::min<std::uint32_t>(directoryCount, 16);
    if (kOptionalHeader32Size + 8 * directoryCount > optionalSize)
        return error = "a malformed PE file: the data directories run past the optional header", false;
    for (std::uint32_t i = 0; i < directoryCount; ++i) {
        PeDirectory directory;
        readU32(bytes, optional + 96 + 8 * i, directory.rva);
        readU32(bytes, optional + 100 + 8 * i, directory.size);
        image.directories.push_back(directory);
    }
    if (image.sectionAlignment == 0 || image.fileAlignment == 0 ||
        (image.sectionAlignment & (image.sectionAlignment - 1)) != 0 ||
        (image.fileAlignment & (image.fileAlignment - 1)) != 0)
        return error = "a malformed PE file: section or file alignment is not a power of two", false;

    image.sectionTableOffset = static_cast<std::uint32_t>(optional + optionalSize);
    if (!fits(bytes, image.sectionTableOffset, std::size_t{sectionCount} * kSectionHeaderSize))
        return error = "a malformed PE file: the section table runs past the end of the file", false;
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
        const std::size_t at = image.sectionTableOffset + std::size_t{i} * kSectionHeaderSize;
        PeSection section;
        for (std::size_t c = 0; c < 8 && bytes[at + c] != 0; ++c) section.name.push_back(static_cast<char>(bytes[at + c]));
        readU32(bytes, at + 8, section.virtualSize);
        readU32(bytes, at + 12, section.virtualAddress);
        readU32(bytes, at + 16, section.rawSize);
        readU32(bytes, at + 20, section.rawOffset);
        readU32(bytes, at + 36, section.characteristics);
        if (section.rawOffset == 0) section.rawSize = 0;  // no file data: the loader fills it with zeros
        if (buffer == PeBuffer::File && section.rawSize != 0 && !fits(bytes, section.rawOffset, section.rawSize))
            return error = "a malformed PE file: the data of section " + std::to_string(i + 1) + " (" + section.name +
                           ") runs past the end of the file", false;
        image.sections.push_back(section);
    }
    return true;
}

bool fileOffsetOf(const PeImage& image, std::uint32_t rva, std::uint32_t length, std::uint32_t& offset) {
    const std::uint64_t end = std::uint64_t{rva} + length;
    if (end <= image.sizeOfHeaders) {
        offset = rva;
        return true;
    }
    for (const PeSection& section : image.sections) {
        const std::uint32_t mapped =
            section.virtualSize == 0 ? section.rawSize : std::min(section.rawSize, section.virtualSize);
        if (rva >= section.virtualAddress && end <= std::uint64_t{section.virtualAddress} + mapped) {
            offset = section.rawOffset + (rva - section.virtualAddress);
            return true;
        }
    }
    return false;
}

bool readImports(const Bytes& bytes, const PeImage& image, std::vector<ImportedModule>& imports, std::string& error) {
    imports.clear();
    const PeDirectory directory = image.directory(kImportDirectory);
    if (directory.rva == 0) return true;
    std::size_t functionCount = 0;
    for (std::uint32_t index = 0;; ++index) {
        if (index == kMostImportDescriptors) return error = "malformed import table: no end to its descriptors", false;
        const std::uint32_t rva = directory.rva + index * kImportDescriptorSize;
        std::uint32_t at = 0;
        if (rva < directory.rva || !fileOffsetOf(image, rva, kImportDescriptorSize, at))
            return error = "malformed import table: the import directory (" + hex32(directory.rva) +
                           ") lies outside the file's sections", false;
        std::uint32_t lookupTable = 0, nameRva = 0, addressTable = 0;
        readU32(bytes, at, lookupTable);
        readU32(bytes, at + 12, nameRva);
        readU32(bytes, at + 16, addressTable);
        if (endsImportList(nameRva, addressTable)) return true;
        ImportedModule module;
        module.descriptorRva = rva;
        if (!readName(bytes, image, nameRva, module.name))
            return error = "malformed import table: the name of import " + std::to_string(index + 1) +
                           " lies outside the file's sections", false;
        const std::uint32_t table = lookupTable != 0 ? lookupTable : addressTable;
        for (std::uint32_t entry = 0;; ++entry) {
            if (++functionCount > kMostImportedFunctions)
                return error = "malformed import table: no end to the functions of " + module.name, false;
            std::uint32_t entryAt = 0, value = 0;
            if (table + 4 * entry < table || !fileOffsetOf(image, table + 4 * entry, 4, entryAt))
                return error = "malformed import table: the name table of " + module.name +
                               " lies outside the file's sections", false;
            readU32(bytes, entryAt, value);
            if (value == 0) break;
            ImportedFunction function;
            function.slotRva = addressTable + 4 * entry;
            if (value & 0x80000000u) {
                function.byOrdinal = true;
                function.ordinal = static_cast<std::uint16_t>(value);
            } else if (!readName(bytes, image, value + 2, function.name)) {
                return error = "malformed import table: a function name of " + module.name +
                               " lies outside the file's sections", false;
            }
            module.functions.push_back(function);
        }
        imports.push_back(module);
    }
}

bool readExportNames(const Bytes& bytes, const PeImage& image, std::vector<std::string>& names, std::string& error) {
    names.clear();
    const PeDirectory directory = image.directory(kExportDirectory);
    if (directory.rva == 0) return true;
    std::uint32_t at = 0, count = 0, nameTable = 0;
    if (!fileOffsetOf(image, directory.rva, 40, at))
        return error = "the export directory lies outside the file's sections", false;
    readU32(bytes, at + 24, count);
    readU32(bytes, at + 32, nameTable);
    if (count > kMostImportedFunctions || !fileOffsetOf(image, nameTable, count * 4, at))
        return error = "the export name table lies outside the file's sections", false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t nameRva = 0;
        std::string name;
        readU32(bytes, at + 4 * i, nameRva);
        if (!readName(bytes, image, nameRva, name)) return error = "an export name lies outside the file's sections", false;
        names.push_back(name);
    }
    return true;
}

bool sameModuleName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::uint32_t peChecksum(const Bytes& bytes, std::uint32_t checksumOffset) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        if (i >= checksumOffset && i < std::size_t{checksumOffset} + 4) continue;
        const std::uint32_t word = bytes[i] | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0);
        sum += word;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint32_t>(sum + bytes.size());
}
