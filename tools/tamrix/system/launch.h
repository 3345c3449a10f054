// Starting the game with the module loaded and its executable unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The Windows command line of a program and its arguments, each quoted so
// that the C runtime's parser gives them back as they are.
std::string windowsCommandLine(const std::vector<std::string>& arguments);

// Starts game (with arguments) in its folder, suspended; adds dllPath to
// the imports of its image in memory (based at imageBase, as its file asks)
// unless it already imports the module; runs it to the end. Returns the game's exit status, or 2 with a message when the
// game cannot be started or the module did not load.
int launchWithModule(const std::string& game, std::uint32_t imageBase, const std::string& dllPath, bool alreadyImported,
                     const std::vector<std::string>& arguments);

#if defined(_WIN32)
// What the game's exit status means when the loader refused the module (one
// of its NTSTATUS codes), on Vista and later or on XP, where the same status
// can mean otherwise; null for any other status.
const char* loaderFailure(unsigned long status, bool vistaOrLater);
#endif
