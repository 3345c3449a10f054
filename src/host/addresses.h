// Fixed addresses and record offsets of the one host build the module fits.
// Patch sites live with their patch tables (host/patches_*.cpp).
#pragma once

#include "host/memory.h"

// Host globals, 32 bits each.
constexpr HostAddr kHostPlayerAircraft = 0x5A91C8;     // pointer to the player's aircraft
constexpr HostAddr kHostModeFlag = 0x5A91B8;           // signed, tested for nonzero
constexpr HostAddr kHostEngineState = 0x5A9194;        // 1 while the player's engine runs
constexpr HostAddr kHostClockMs = 0x5A5924;            // signed milliseconds
constexpr HostAddr kHostDefaultCampaignDay = 0x5A5920; // signed day number
constexpr HostAddr kHostCampaignRecord = 0x5982F8;     // word +16 of the host object at 0x5982E8
constexpr HostAddr kHostThrottleAxis = 0x584624;       // float, last axis value
constexpr HostAddr kHostThrottleAux = 0x584620;        // float
constexpr HostAddr kHostFindFirstFileSlot = 0x897524;  // import entry of FindFirstFileA
constexpr HostAddr kHostCreateFileSlot = 0x89753C;     // import entry of CreateFileA

// The player's aircraft.
constexpr std::uint32_t kAircraftFlightLink = 381;   // pointer; its word at +4 is the flightState
constexpr std::uint32_t kFlightLinkState = 4;
constexpr std::uint32_t kAircraftEngineOutput = 429; // float, percent
constexpr std::uint32_t kAircraftFirstGun = 449;     // gunRecord pointer or null
constexpr std::uint32_t kAircraftSecondGun = 445;    // gunRecord pointer or null

// flightState.
constexpr std::uint32_t kFlightAltitude = 240;       // float, feet
constexpr std::uint32_t kFlightVelocity = 244;       // float, ft/s
constexpr std::uint32_t kFlightMach = 252;           // float
constexpr std::uint32_t kFlightEngineDamage = 384;   // float, percent

// gunRecord.
constexpr std::uint32_t kGunRounds = 0;              // float
constexpr std::uint32_t kGunJammed = 8;              // nonzero while jammed
constexpr std::uint32_t kGunRearming = 12;           // nonzero while rearming
constexpr std::uint32_t kGunUnjamValue = 60;         // float handed to shouldUnjam
constexpr std::uint32_t kGunRearmTimer = 104;        // float, seconds

// Campaign record.
constexpr std::uint32_t kCampaignDay = 140;          // signed day number

// inputEvent.
constexpr std::uint32_t kInputEventAxis = 12;        // float: 0 full, 1 closed

// motionContext and its bodyState (an array of floats).
constexpr std::uint32_t kMotionBodyState = 4;        // pointer
constexpr std::uint32_t kBodyX = 1 * 4;
constexpr std::uint32_t kBodyY = 2 * 4;
constexpr std::uint32_t kBodyVerticalAccel = 15 * 4;

// motionFrame: the host's stack pointer at the motion stub.
constexpr std::uint32_t kFrameTimeStep = 236;        // float, seconds
constexpr std::uint32_t kFrameHeight = 240;          // float, feet

// Every host address the module writes lies within [kHostImageBase, kHostWritesEnd).
constexpr HostAddr kHostImageBase = 0x400000;
constexpr HostAddr kHostWritesEnd = kHostCreateFileSlot + 4;
