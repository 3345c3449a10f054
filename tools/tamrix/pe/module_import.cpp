#include "pe/module_import.h"

#include <algorithm>
#include <cstring>

#include "pe/sha256.h"

namespace {

// The record at the start of the section, and what follows it.
constexpr char kRecordMagic[8] = {'T', 'a', 'm', 'r', 'i', 'x', 'I', '1'};
constexpr std::uint32_t kRecordSize = 128;
constexpr std::uint32_t kFlags = 8, kFileSize = 12, kChecksum = 16, kSizeOfImage = 20, kSectionCount = 24;
constexpr std::uint32_t kImports = 28, kBoundImports = 36, kSha256 = 44, kHeaderSlot = 76;  // slot ends at 116
constexpr const char* kImportedFunction = "getVersion";
constexpr std::uint32_t kHintNameSize = 2 + 12;  // the hint, then "getVersion" and its NUL, to an even length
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
    if (image.sections.empty()) return refusal = "it has no sections", false;
    std::uint32_t slot = 0;
    if (image.sections.size() >= kMostSections || !headerSlot(original, image, slot))
        return refusal = "no room for one more section header in its headers", false;

    // The section: the record, then the descriptors and Tamrix.dll's tables
    // and names. The loader maps each section where the one before ends, at
    // the section alignment: the new one follows the last, whatever the
    // image size says (install sets that to the new section's end).
    const PeSection& last = image.sections.back();
    const std::uint64_t sectionStart = alignUp(
        std::uint64_t{last.virtualAddress} + (last.virtualSize != 0 ? last.virtualSize : last.rawSize),
        image.sectionAlignment);
    Bytes descriptors;
    for (const ImportedModule& module : check.imports) {
        std::uint32_t at = 0;
        fileOffsetOf(image, module.descriptorRva, kImportDescriptorSize, at);  // read by readImports
        descriptors.insert(descriptors.end(), original.begin() + at, original.begin() + at + kImportDescriptorSize);
    }
    const std::uint32_t oldCount = static_cast<std::uint32_t>(check.imports.size());
    const Bytes tables = moduleImportTables(descriptors, static_cast<std::uint32_t>(sectionStart) + kRecordSize,
                                            kModuleFileName);
    const std::uint32_t contentSize = kRecordSize + static_cast<std::uint32_t>(tables.size());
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
    std::copy(tables.begin(), tables.end(), installed.begin() + rawOffset + kRecordSize);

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
    writeU32(installed, image.directoryOffset(kImportDirectory), virtualAddress + kRecordSize);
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

namespace {

// The installed file with the module's section taken out and the header
// fields install changed put back as the record says; not yet compared with
// the original.
bool takeOutSection(const Bytes& installed, const ExecutableCheck& check, const InstallRecord& record, Bytes& original,
                    std::string& refusal) {
    const PeImage& image = check.image;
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
    return true;
}

// The installed file's status, when it is installed; else the refusal.
bool installedStatus(const Bytes& installed, ExecutableCheck& check, ModuleImportStatus& status, std::string& refusal) {
    check = checkExecutable(installed);
    if (!check.isPe) return refusal = check.error, false;
    status = moduleImportStatus(installed, check);
    if (status.state == ModuleImport::Absent) return refusal = "not installed", false;
    if (status.state == ModuleImport::Unrecognised)
        return refusal = "changed in a way tamrix does not know: " + status.reason, false;
    return true;
}

}  // namespace

bool removeModuleImport(const Bytes& installed, Bytes& original, std::string& refusal) {
    ExecutableCheck check;
    ModuleImportStatus status;
    if (!installedStatus(installed, check, status, refusal) ||
        !takeOutSection(installed, check, status.record, original, refusal))
        return false;
    if (sha256(original.data(), original.size()) != status.record.originalSha256)
        return refusal = "it was changed after tamrix install: taking the section out does not give back the "
                         "original (its SHA-256 differs from the one install recorded)",
               false;
    return true;
}

bool giveBackModuleImport(const Bytes& installed, Bytes& result, bool& keptChanges, std::string& refusal) {
    ExecutableCheck check;
    ModuleImportStatus status;
    if (!installedStatus(installed, check, status, refusal) ||
        !takeOutSection(installed, check, status.record, result, refusal))
        return false;
    keptChanges = sha256(result.data(), result.size()) != status.record.originalSha256;

    // What install would write from that file must be this file, but for the
    // checksum (which a tool may have made right since) and, when the changes
    // are kept, the original's SHA-256 in the record.
    Bytes again;
    std::string why;
    const std::uint32_t checksum = check.image.checksumOffset();
    const std::size_t recordSha = std::size_t{check.image.sections.back().rawOffset} + kSha256;
    if (addModuleImport(result, status.record.flags, again, why) && again.size() == installed.size()) {
        std::copy_n(installed.begin() + checksum, 4, again.begin() + checksum);
        std::copy_n(installed.begin() + recordSha, 32, again.begin() + recordSha);
    }
    if (again != installed)
        return refusal = "it was changed after tamrix install where install wrote (its \".tamrix\" section, its "
                         "import tables or the header fields install set): taking the section out would break "
                         "those changes",
               false;
    if (keptChanges && status.record.originalChecksum != 0)
        writeU32(result, checksum, peChecksum(result, checksum));
    return true;
}

Bytes moduleImportTables(const Bytes& descriptors, std::uint32_t rva, const std::string& moduleName) {
    const std::uint32_t ours = static_cast<std::uint32_t>(descriptors.size());
    const std::uint32_t lookupTable = ours + 2 * kImportDescriptorSize;  // after ours and the empty one
    const std::uint32_t addressTable = lookupTable + 8;
    const std::uint32_t hintName = addressTable + 8;
    const std::uint32_t name = hintName + kHintNameSize;
    Bytes tables(descriptors);
    tables.resize(name + moduleName.size() + 1, 0);
    writeU32(tables, ours, rva + lookupTable);
    writeU32(tables, ours + 12, rva + name);
    writeU32(tables, ours + 16, rva + addressTable);
    writeU32(tables, lookupTable, rva + hintName);
    writeU32(tables, addressTable, rva + hintName);
    std::memcpy(&tables[hintName + 2], kImportedFunction, std::strlen(kImportedFunction));
    std::memcpy(&tables[name], moduleName.data(), moduleName.size());
    return tables;
}

bool collectImportDescriptors(const std::function<bool(std::uint32_t, std::uint8_t*)>& readDescriptor,
                              Bytes& descriptors) {
    descriptors.clear();
    for (std::uint32_t i = 0; i < kMostImportDescriptors; ++i) {
        std::uint8_t descriptor[kImportDescriptorSize];
        if (!readDescriptor(i, descriptor)) return false;
        const Bytes one(descriptor, descriptor + kImportDescriptorSize);
        std::uint32_t nameRva = 0, addressTable = 0;
        readU32(one, 12, nameRva);
        readU32(one, 16, addressTable);
        if (endsImportList(nameRva, addressTable)) return true;
        descriptors.insert(descriptors.end(), one.begin(), one.end());
    }
    return false;
}
