// tamrix dates --timeline: the campaign over time, in text and as a chart,
// with the copies a campaign maker should look at.
#pragma once

#include <filesystem>

#include "commands.h"

// FOLDER is the game's folder as dates found it, DATE_FOLDER its "date",
// STORE_FOLDER the date folder of Windows' VirtualStore for it (empty when
// there is none), whose files the game reads in place of the folder's.
int runTimeline(const DatesOptions& options, const std::filesystem::path& folder,
                const std::filesystem::path& dateFolder, const std::filesystem::path& storeFolder);
