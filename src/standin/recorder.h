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
};

const std::vector<PlatformEvent>& platformEvents();
void clearPlatformEvents();

// The write with this index (0 for the first after clearPlatformEvents)
// reports failure and changes nothing; -1 for none.
void failPlatformWrite(int index);

// Called by the stand-in settings reader for each read.
void recordProfileRead(const char* section, const char* key, const char* fileName);

// What platformMainImage() answers; by default an image that fits.
void setStandinMainImage(MainImage image);
MainImage fittingMainImage();
