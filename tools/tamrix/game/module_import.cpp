#include "game/module_import.h"

#include <algorithm>
#include <cstring>

#include "game/sha256.h"

namespace {

// The record at the start of the section, and what follows it.
constexpr char kRecordMagic[8] = {'T', 'a', 'm', 'r', 'i', 'x', 'I', '1'};
constexpr std::uint32_t kRecordSize = 128;
constexpr std::uint32_t kFlags = 8, kFileSize = 12, kChecksum = 16, kSizeOfImage = 20, kSectionCount = 24;
constexpr std::uint32_t kImports = 28, kBoundImports = 36, kSha256 = 44, kHeaderSlot = 76;  // slot ends at 116
constexpr const char* kImportedFunction = "getVersion";
constexpr std::uint32_t kSectionCharacteristics = 0xC0000040;  // initialised data, read, write
constexpr std::uint16_t kMostSections = 96;

std::uint64_t alignUp(std::uint64_t value, std::uint32_t alignment) {
    return (value + alignment - 1) & ~std::uint64_t{alignment - 1};
}

// The record's 32-bit fields, each with its offset.
template <class Record, class Visit>
void recordWords(Record& record, Visit visit) {
    visit(kFlags, record.flags);
    visit(kFileSize, record.originalFileSize);
    visit(kChecksum, record.originalChecksum);
    visit(kSizeOfImage, record.originalSizeOfImage);
    visit(kImports, record.originalImports.rva);
    visit(kImports + 4, record.originalImports.size);
    visit(kBoundImports, record.originalBoundImports.rva);
    visit(kBoundImports + 4, record.originalBoundImports.size);
}

bool readRecord(const Bytes& bytes, const PeSection& section, InstallRecord& record) {
    if (section.rawSize < kRecordSize || section.rawOffset > bytes.size() ||
        bytes.size() - section.rawOffset < kRecordSize ||
        std::memcmp(&bytes[section.rawOffset], kRecordMagic, sizeof kRecordMagic) != 0)
        return false;
    const std::size_t at = section.rawOffset;
    recordWords(record, [&](std::uint32_t offset, std::uint32_t& value) { readU32(bytes, at + offset, value); });
    readU16(bytes, at + kSectionCount, record.originalSectionCount);
    std::copy_n(bytes.begin() + at + kSha256, 32, record.originalSha256.begin());
    std::copy_n(bytes.begin() + at + kHeaderSlot, kSectionHeaderSize, record.originalHeaderSlot.begin());
    return true;
}

void writeRecord(Bytes& bytes, std::size_t at, const InstallRecord& record) {
    std::memcpy(&bytes[at], kRecordMagic, sizeof kRecordMagic);
    recordWords(record, [&](std::uint32_t offset, std::uint32_t value) { writeU32(bytes, at + offset, value); });
    writeU16(bytes, at + kSectionCount, record.originalSectionCount);
    std::copy(record.originalSha256.begin(), record.originalSha256.end(), bytes.begin() + at + kSha256);
    std::copy(record.originalHeaderSlot.begin(), record.originalHeaderSlot.end(), bytes.begin() + at + kHeaderSlot);
}

// Where one more section header goes, if there is room: after the table,
// inside the headers and before any section's data, over bytes that are
// zero or belong to the bound-import directory (which install clears).
bool headerSlot(const Bytes& bytes, const PeImage& image, std::uint32_t& slot) {
    slot = image.sectionTableOffset + static_cast<std::uint32_t>(image.sections.size()) * kSectionHeaderSize;
    std::uint64_t room = image.sizeOfHeaders;
    for (const PeSection& section : image.sections)
        if (section.rawSize != 0) room = std::min<std::uint64_t>(room, section.rawOffset);
    if (std::uint64_t{slot} + kSectionHeaderSize > std::min<std::uint64_t>(room, bytes.size())) return false;
    const PeDirectory bound = image.directory(kBoundImportDirectory);
    for (std::uint32_t i = slot; i < slot + kSectionHeaderSize; ++i)
        if (bytes[i] != 0 && !(bound.rva != 0 && i >= bound.rva && i - bound.rva < bound.size)) return false;
    return true;
}

}  // namespace

ModuleImportStatus moduleImportStatus(const Bytes& bytes, const ExecutableCheck& check) {
    ModuleImportStatus status;
    const std::vector<PeSection>& sections = check.image.sections;
    for (std::size_t i = 0; i + 1 < sections.size(); ++i)
        if (sections[i].name == kModuleSectionName) {
            status.state = ModuleImport::Unrecognised;
            status.reason = "a section was added after the one tamrix install wrote";
            return status;
        }
    if (!sections.empty() && sections.back().name == kModuleSectionName) {
        status.state = ModuleImport::Unrecognised;
        const PeSection& section = sections.back();
        if (!readRecord(bytes, section, status.record))
            return status.reason = "its \".tamrix\" section does not hold tamrix install's record", status;
        if (check.image.directory(kImportDirectory).rva != section.virtualAddress + kRecordSize || check.imports.empty() ||
            !sameModuleName(check.imports.back().name, kModuleFileName))
            return status.reason = "its import directory is no longer the one tamrix install wrote", status;
        status.state = ModuleImport::Installed;
        return status;
    }
    if (check.host.importsModule) {
        status.state = ModuleImport::Unrecognised;
        status.reason = "Tamrix.dll is already among its imports, put there by another tool";
    }
    return status;
}

bool addModuleImport(const Bytes& original, std::uint32_t flags, Bytes& installed, std::string& refusal) {
    const ExecutableCheck check = checkExecutable(original);
    if (!check.isPe) return refusal = check.error, false;
    if (!check.host.fits) return refusal = "not the host build: " + check.host.reason, false;
    const ModuleImportStatus status = moduleImportStatus(original, check);
    if (status.state == ModuleImport::Installed) return refusal = "already installed", false;
    if (status.state == ModuleImport::Unrecognised) return refusal = "already changed: " + status.reason, false;

    const PeImage& image = check.image;
    if (image.directory(kCertificateDirectory).rva != 0)
        return refusal = "it carries a certificate (a signature) after its last section; a changed file would "
                         "not match it",
               false;
    if (original.size() < image.endOfSections())
        return refusal = "its headers say they run past the end of the file", false;
    if (original.size() != image.endOfSections())
        return refusal = "it carries " + std::to_string(original.size() - image.endOfSections()) +
                         " bytes of data after its last section (an overlay, which the program may read where "
                         "it is)",
               false;
    std::uint32_t slot = 0;
    if (image.sections.size() >= kMostSections || !headerSlot(original, image, slot))
        return refusal = "no room for one more section header in its headers", false;

    // The section: the record, the descriptors, Tamrix.dll's tables and names.
    const std::uint32_t oldCount = static_cast<std::uint32_t>(check.imports.size());
    std::uint64_t sectionStart = alignUp(image.sizeOfImage, image.sectionAlignment);
    for (const PeSection& section : image.sections)
        sectionStart = std::max(sectionStart, alignUp(std::uint64_t{section.virtualAddress} +
                                                          std::max(section.virtualSize, section.rawSize),
                                                      image.sectionAlignment));
    const std::uint32_t descriptors = kRecordSize;
    const std::uint32_t lookupTable = descriptors + (oldCount + 2) * kImportDescriptorSize;
    const std::uint32_t addressTable = lookupTable + 8;
    const std::uint32_t hintName = addressTable + 8;
    const std::uint32_t moduleName =
        hintName + 2 + static_cast<std::uint32_t>(alignUp(std::strlen(kImportedFunction) + 1, 2));
    const std::uint32_t contentSize = moduleName + static_cast<std::uint32_t>(std::strlen(kModuleFileName)) + 1;
    const std::uint64_t rawStart = alignUp(original.size(), image.fileAlignment);
    const std::uint64_t rawLength = alignUp(contentSize, image.fileAlignment);
    if (sectionStart + contentSize > 0x7FFFFFFF || rawStart + rawLength > 0x7FFFFFFF)
        return refusal = "its image is too large for one more section", false;
    const auto virtualAddress = static_cast<std::uint32_t>(sectionStart);
    const auto rawOffset = static_cast<std::uint32_t>(rawStart), rawSize = static_cast<std::uint32_t>(rawLength);

    InstallRecord record;
    record.flags = flags;
    record.originalFileSize = static_cast<std::uint32_t>(original.size());
    record.originalChecksum = image.checksum;
    record.originalSizeOfImage = image.sizeOfImage;
    record.originalSectionCount = static_cast<std::uint16_t>(image.sections.size());
    record.originalImports = image.directory(kImportDirectory);
    record.originalBoundImports = image.directory(kBoundImportDirectory);
    record.originalSha256 = sha256(original.data(), original.size());
    std::copy_n(original.begin() + slot, kSectionHeaderSize, record.originalHeaderSlot.begin());

    installed = original;
    installed.resize(std::size_t{rawOffset} + rawSize, 0);
    writeRecord(installed, rawOffset, record);
    for (std::uint32_t i = 0; i < oldCount; ++i) {
        std::uint32_t at = 0;
        fileOffsetOf(image, check.imports[i].descriptorRva, kImportDescriptorSize, at);  // read by readImports
        std::copy_n(original.begin() + at, kImportDescriptorSize,
                    installed.begin() + rawOffset + descriptors + i * kImportDescriptorSize);
    }
    const std::size_t ours = rawOffset + descriptors + oldCount * kImportDescriptorSize;
    writeU32(installed, ours, virtualAddress + lookupTable);
    writeU32(installed, ours + 12, virtualAddress + moduleName);
    writeU32(installed, ours + 16, virtualAddress + addressTable);
    writeU32(installed, rawOffset + lookupTable, virtualAddress + hintName);
    writeU32(installed, rawOffset + addressTable, virtualAddress + hintName);
    std::memcpy(&installed[rawOffset + hintName + 2], kImportedFunction, std::strlen(kImportedFunction));
    std::memcpy(&installed[rawOffset + moduleName], kModuleFileName, std::strlen(kModuleFileName));

    // Its header, and the headers' fields that change.
    std::fill_n(installed.begin() + slot, kSectionHeaderSize, 0);
    std::memcpy(&installed[slot], kModuleSectionName, std::strlen(kModuleSectionName));
    writeU32(installed, slot + 8, contentSize);
    writeU32(installed, slot + 12, virtualAddress);
    writeU32(installed, slot + 16, rawSize);
    writeU32(installed, slot + 20, rawOffset);
    writeU32(installed, slot + 36, kSectionCharacteristics);
    writeU16(installed, image.numberOfSectionsOffset(), static_cast<std::uint16_t>(image.sections.size() + 1));
    writeU32(installed, image.sizeOfImageOffset(),
             static_cast<std::uint32_t>(alignUp(std::uint64_t{virtualAddress} + contentSize, image.sectionAlignment)));
    writeU32(installed, image.directoryOffset(kImportDirectory), virtualAddress + descriptors);
    writeU32(installed, image.directoryOffset(kImportDirectory) + 4, (oldCount + 2) * kImportDescriptorSize);
    if (image.directories.size() > kBoundImportDirectory) {
        writeU32(installed, image.directoryOffset(kBoundImportDirectory), 0);
        writeU32(installed, image.directoryOffset(kBoundImportDirectory) + 4, 0);
    }
    writeU32(installed, image.checksumOffset(), peChecksum(installed, image.checksumOffset()));

    // Never a file that does not read back as installed or does not give the
    // original back (import tables laid over the very header fields changed).
    const ExecutableCheck after = checkExecutable(installed);
    Bytes back;
    std::string ignored;
    if (!after.host.fits || moduleImportStatus(installed, after).state != ModuleImport::Installed ||
        !removeModuleImport(installed, back, ignored) || back != original)
        return refusal = "its import tables lie over the header fields that install changes", false;
    return true;
}

bool removeModuleImport(const Bytes& installed, Bytes& original, std::string& refusal) {
    const ExecutableCheck check = checkExecutable(installed);
    if (!check.isPe) return refusal = check.error, false;
    const ModuleImportStatus status = moduleImportStatus(installed, check);
    if (status.state == ModuleImport::Absent) return refusal = "not installed", false;
    if (status.state == ModuleImport::Unrecognised) return refusal = "changed in a way tamrix does not know: " + status.reason, false;

    const PeImage& image = check.image;
    const InstallRecord& record = status.record;
    const std::uint32_t slot = image.sectionTableOffset +
                               static_cast<std::uint32_t>(image.sections.size() - 1) * kSectionHeaderSize;
    if (record.originalFileSize > image.sections.back().rawOffset ||
        record.originalSectionCount != image.sections.size() - 1)
        return refusal = "its \".tamrix\" section's record does not match the file", false;
    original.assign(installed.begin(), installed.begin() + record.originalFileSize);
    if (std::size_t{slot} + kSectionHeaderSize > original.size() || image.directories.size() <= kImportDirectory)
        return refusal = "its \".tamrix\" section's record does not match the file", false;
    std::copy(record.originalHeaderSlot.begin(), record.originalHeaderSlot.end(), original.begin() + slot);
    writeU16(original, image.numberOfSectionsOffset(), record.originalSectionCount);
    writeU32(original, image.sizeOfImageOffset(), record.originalSizeOfImage);
    writeU32(original, image.checksumOffset(), record.originalChecksum);
    writeU32(original, image.directoryOffset(kImportDirectory), record.originalImports.rva);
    writeU32(original, image.directoryOffset(kImportDirectory) + 4, record.originalImports.size);
    if (image.directories.size() > kBoundImportDirectory) {
        writeU32(original, image.directoryOffset(kBoundImportDirectory), record.originalBoundImports.rva);
        writeU32(original, image.directoryOffset(kBoundImportDirectory) + 4, record.originalBoundImports.size);
    }
    if (sha256(original.data(), original.size()) != record.originalSha256)
        return refusal = "it was changed after tamrix install: taking the section out does not give back the "
                         "original (its SHA-256 differs from the one install recorded)",
               false;
    return true;
}
