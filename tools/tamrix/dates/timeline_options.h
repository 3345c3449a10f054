// The options of tamrix dates --timeline on the command line.
#pragma once

#include <CLI/CLI.hpp>

#include "commands.h"

void addTimelineOptions(CLI::App& dates, DatesOptions& options);
