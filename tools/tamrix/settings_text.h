// check's warnings about the text of a settings file, line by line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "module_run.h"
#include "settings_catalog.h"

// Adds a warning for each line of the file's bytes that the module's reader
// passes over, or reads otherwise than it looks, in the start-up run.
void lintSettingsText(const std::string& bytes, const StartUp& run, std::vector<std::string>& warnings);

// A setting's value as the module takes it: signed or unsigned.
std::string shownValue(const SettingInfo& setting, std::uint32_t value);
