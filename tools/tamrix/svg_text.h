// Text put into the tool's SVG drawings.
#pragma once

#include <string>

// TEXT with the characters XML gives a meaning (& < > ") as entities.
std::string escape(const std::string& text);
