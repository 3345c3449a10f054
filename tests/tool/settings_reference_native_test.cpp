// The settings reference (docs/settings-reference.md) against the settings
// the module's start-up reads, with their defaults, and the tool's catalogue
// of them (range and unit, as tamrix check shows them): every setting has
// one row, and the page names no setting the module does not read; and
// every count of all the settings a page or the sample states is theirs.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/startup.h"
#include "core/startup_notes.h"
#include "settings_catalog.h"
#include "standin/files.h"
#include "standin/report.h"
#include "support/host_space.h"

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The table's rows by "Section Key": the cells after the key.
std::map<std::string, std::vector<std::string>> referenceRows(std::vector<std::string>& doubled) {
    std::ifstream page(TAMRIX_SOURCE_DIR "/docs/settings-reference.md");
    EXPECT_TRUE(page) << "no docs/settings-reference.md";
    std::map<std::string, std::vector<std::string>> rows;
    bool inTable = false;
    for (std::string line; std::getline(page, line);) {
        if (line.rfind("| Section | Key | Default | Range | Unit |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable || line.rfind("|---", 0) == 0) continue;
        if (line.empty() || line[0] != '|') break;
        std::vector<std::string> cells;
        std::stringstream cellsOf(line.substr(1));
        for (std::string cell; std::getline(cellsOf, cell, '|');) cells.push_back(trimmed(cell));
        if (cells.size() < 5) continue;
        const std::string name = cells[0] + " " + cells[1];
        if (rows.count(name)) doubled.push_back(name);
        rows[name] = std::vector<std::string>(cells.begin() + 2, cells.end());
    }
    return rows;
}

TEST(SettingsReference, HasEverySettingOnceWithItsDefaultRangeAndUnit) {
    std::vector<std::string> doubled;
    std::map<std::string, std::vector<std::string>> rows = referenceRows(doubled);
    EXPECT_TRUE(doubled.empty()) << "a setting with two rows: " << doubled.front();
    for (const SettingInfo& setting : kSettings) {
        const std::string name = std::string(setting.section) + " " + setting.key;
        const auto row = rows.find(name);
        if (row == rows.end()) {
            ADD_FAILURE() << "the settings reference has no row for [" << setting.section << "] " << setting.key;
            continue;
        }
        EXPECT_EQ(row->second[0], std::to_string(setting.defaultValue)) << name << ": default";
        EXPECT_EQ(row->second[1], setting.range) << name << ": range";
        EXPECT_EQ(row->second[2], setting.unit) << name << ": unit";
        rows.erase(row);
    }
    for (const auto& [name, cells] : rows) ADD_FAILURE() << "the settings reference names a setting the module does not read: " << name;
}

TEST(SettingsReference, HasEverySettingStartUpReadsWithTheDefaultItTakes) {
    resetHostSpace();
    resetStandinReport();
    clearStandinFiles();
    writeSettingsFile("");
    startPlugin();
    std::vector<std::string> doubled;
    const std::map<std::string, std::vector<std::string>> rows = referenceRows(doubled);
    const StartUpNotes& notes = startUpNotes();
    EXPECT_EQ(notes.settingCount, rows.size()) << "settings start-up reads against rows of the reference";
    for (std::uint32_t i = 0; i < notes.settingCount; ++i) {
        const SettingNote& read = notes.settings[i];
        const std::string name = std::string(read.section) + " " + read.key;
        const auto row = rows.find(name);
        if (row == rows.end()) {
            ADD_FAILURE() << "start-up reads [" << read.section << "] " << read.key << ", which the reference lacks";
            continue;
        }
        EXPECT_EQ(row->second[0], std::to_string(read.defaultValue)) << name << ": the default start-up takes";
    }
    resetStandinReport();
    clearStandinFiles();
}

// "all 19 settings", "the nineteen settings ..." in a page, the sample or
// the catalogue's own comment, lines run together; "the two settings below"
// counts only those below it.
TEST(SettingsReference, EveryCountOfTheSettingsIsTheirs) {
    const std::vector<std::string> words = {"zero",     "one",     "two",     "three",     "four",     "five",
                                            "six",      "seven",   "eight",   "nine",      "ten",      "eleven",
                                            "twelve",   "thirteen", "fourteen", "fifteen", "sixteen",  "seventeen",
                                            "eighteen", "nineteen", "twenty"};
    std::size_t counts = 0;
    for (const char* name : {"README.md", "docs/players-guide.md", "docs/developers-guide.md", "docs/settings-reference.md",
                             "docs/campaign-makers-guide.md", "src/INSTALL.txt", "src/Tamrix.ini",
                             "tools/tamrix/settings_catalog.h"}) {
        std::ifstream in(std::string(TAMRIX_SOURCE_DIR "/") + name);
        ASSERT_TRUE(in) << name;
        // The text as words, in lower case, lines run together.
        std::vector<std::string> text;
        for (std::string word; in >> word;) {
            for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            text.push_back(word);
        }
        for (std::size_t i = 2; i < text.size(); ++i) {
            if (text[i].rfind("settings", 0) != 0 || (text[i - 2] != "all" && text[i - 2] != "the")) continue;
            if (i + 1 < text.size() && (text[i + 1].rfind("below", 0) == 0 || text[i + 1].rfind("above", 0) == 0))
                continue;
            const std::string& number = text[i - 1];
            long said = -1;
            if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) said = std::stol(number);
            for (std::size_t w = 0; w < words.size(); ++w)
                if (number == words[w]) said = static_cast<long>(w);
            if (said < 0) continue;  // "the other settings", ...
            ++counts;
            EXPECT_EQ(said, static_cast<long>(std::size(kSettings)))
                << name << ": \"" << text[i - 2] << " " << number << " " << text[i] << "\"";
        }
    }
    EXPECT_GE(counts, 3u) << "the counts of the settings in the pages, the sample and the catalogue";
}

}  // namespace
