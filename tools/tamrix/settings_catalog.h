// The nineteen settings of Tamrix.ini as a user tunes them: section, key,
// default, the range that makes sense, unit and effect. The module's reads
// themselves are in core/startup.cpp (Log and Reload last, after the others;
// which of them a reload while the game runs takes: core/settings_set.h); a test
// holds the defaults here to the ones start-up gives.
#pragma once

#include <cstdint>

struct SettingInfo {
    const char* section;
    const char* key;
    std::int64_t defaultValue;
    bool isSigned;      // read as a signed 32-bit value (else unsigned)
    const char* range;  // what makes sense
    const char* unit;
    const char* effect;
};

inline constexpr SettingInfo kSettings[] = {
    {"System", "Info", 1, true, "0 or 1", "", "cockpit info line in place of one host text"},
    {"System", "NoLandFM", 1, true, "0 or 1", "", "landing behaviour patch"},
    {"System", "DateDir", 1, true, "0 or 1", "", "campaign-dated files from date\\YYMMDD, campaign start values, default day 1 July 1918"},
    {"System", "ExtraSQs", 1, true, "0 or 1", "", "extra squadrons"},
    {"System", "FrontGuns", 1, true, "0 or 1", "", "front-gun patch"},
    {"System", "Log", 1, true, "0, 1 or 2", "", "Tamrix.log: 0 none, 1 start-up report, 2 also every file request"},
    {"System", "Reload", 0, true, "0 or 1", "", "Tamrix.ini read again while the game runs, taken at the next step"},
    {"Gun", "Unjam", 1, true, "0 or 1", "", "jams clear by chance, one roll per 2 s"},
    {"Gun", "Tamrix", 1, true, "0 or 1", "", "rearm timer runs only while the host's mode flag is set"},
    {"Gun", "TamrixDT", 10, false, "0..4294967295", "s", "rearm time; 10 keeps the host's own"},
    {"Wind", "Velocity", 0, true, "1.. for wind, 0 none", "knots", "steady wind speed, faded out below 400 ft"},
    {"Wind", "Angle", 0, true, "0..359", "degrees", "the drift goes toward this angle, from the host's y axis toward its x axis (0: +y, 90: +x)"},
    {"Engine", "Type", 0, false, "0..5", "", "engine model: 0 none, 1-3 rotary, 4-5 stationary"},
    {"Engine", "A", 60, false, "0..", "% per unit", "output lost per unit of mixture error, rotary (types 1-3)"},
    {"Engine", "B", 25, false, "0..", "% per unit", "output lost per unit of mixture error, stationary (types 4, 5)"},
    {"Engine", "Damage", 1, true, "0 or 1", "", "engine wear on"},
    {"Engine", "Chances", 20, true, "1..100", "per 100 h", "wear events per 100 hours at full output, ideal mixture"},
    {"Engine", "Temperature", 15, true, "-209..", "deg C", "sea-level temperature"},
    {"Engine", "Pressure", 760, false, "1..", "mmHg", "sea-level pressure"},
};
