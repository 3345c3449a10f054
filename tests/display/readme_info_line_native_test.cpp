// The info line the front page shows (README.md) is one the module builds:
// two guns, damage, mixture, wind, output, and the air at 15,000 feet (where the demo sortie climbs to), with
// max power on.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "core/exports.h"
#include "core/state.h"
#include "support/player_aircraft.h"

namespace {

// The line of README.md's first example, its degree sign as the byte the
// module writes (176, which the host's font shows as one).
std::string readmeLine() {
    std::ifstream page(TAMRIX_SOURCE_DIR "/README.md");
    EXPECT_TRUE(page) << "no README.md";
    for (std::string line; std::getline(page, line);)
        if (line.rfind("ammo:", 0) == 0) {
            const std::size_t degree = line.find("\xC2\xB0");
            if (degree != std::string::npos) line.replace(degree, 2, "\xB0");
            return line;
        }
    ADD_FAILURE() << "README.md shows no info line";
    return "";
}

TEST(ReadmeInfoLine, IsOneTheModuleShows) {
    resetHostSpace();
    applyDefaultSettings();
    layOutPlayerAircraft();
    const HostAddr first = kPlayerRecordsEnd, second = kPlayerRecordsEnd + 0x100;
    hostWrite<HostAddr>(kPlayerAircraft + kAircraftFirstGun, first);
    hostWrite<float>(first + kGunRounds, 332.0f);
    hostWrite<std::uint32_t>(first + kGunJammed, 1);
    hostWrite<HostAddr>(kPlayerAircraft + kAircraftSecondGun, second);
    hostWrite<float>(second + kGunRounds, 500.0f);
    setPlayerEngineDamage(12.0f);
    setPlayerEngineOutput(100.0f);
    fuel_mix = 3.7f;
    windVelocity = 15;
    windAngle = 60;
    mixtureDiff = 0.16;
    maxPowerOn = 1;
    player_altitude = 15000.0f;
    displayInfo(0x12345678);
    EXPECT_EQ(std::string(info_display), readmeLine()) << "README.md's line";
}

}  // namespace
