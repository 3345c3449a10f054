// The native stand-in of the kernel calls that start-up and the patch writer
// make: one ordered log of settings reads, memory writes, flushes and
// start-up steps. Writes land in the fake host space unless told to fail.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

struct PlatformEvent {
    enum Kind { ProfileRead, Write, Flush, Step };
    Kind kind;
    std::string name;                // ProfileRead: "Section.Key"; Step: the step's name
    HostAddr addr = 0;               // Write, Flush
    std::vector<std::uint8_t> bytes; // Write
    std::uint32_t length = 0;        // Write, Flush
    bool succeeded = true;           // Write
    std::string file;                // ProfileRead: the settings file named
    std::uint32_t value = 0;         // ProfileRead: the value the read gave
    bool fromFile = false;           // ProfileRead: found in the file (else the default)
};

const std::vector<PlatformEvent>& platformEvents();
void clearPlatformEvents();

// The write with this index (0 for the first after clearPlatformEvents)
// reports failure and changes nothing; -1 for none.
void failPlatformWrite(int index);
// The same for each of several writes.
void failPlatformWrites(const std::vector<int>& indices);

// Called by the stand-in settings reader for each read, with its result.
void recordProfileRead(const char* section, const char* key, const char* fileName, std::uint32_t value,
                       bool fromFile);

// Every settings read opens this file instead of the one it names (null:
// the one named). The tool points the module's .\Tamrix.ini at the file a
// user names.
void setStandinSettingsFile(const char* path);
// The file the settings reads open.
const char* standinSettingsFile();

// What platformMainImage() answers; by default an image that fits.
void setStandinMainImage(MainImage image);
MainImage fittingMainImage();
