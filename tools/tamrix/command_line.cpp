#include "command_line.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kUsageError = 2;

// Edits (insertions, deletions, substitutions, swaps of neighbours) from a to b.
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// "unknown command "chek" (did you mean check?)" for a first argument that
// names no command, "unknown option --x" for one that names no option of
// the tool's own; empty when it names one.
std::string unknownCommand(const CLI::App& app, const std::string& word) {
    if (!word.empty() && word[0] == '-') {
        const std::string name = word.substr(0, word.find('='));
        return app.get_option_no_throw(name) ? std::string() : "unknown option " + name;
    }
    std::string closest;
    std::size_t closestDistance = 3;  // suggest only a command within two edits
    for (const CLI::App* command : app.get_subcommands({})) {
        if (command->check_name(word)) return {};
        const std::size_t distance = editDistance(word, command->get_name());
        if (distance < closestDistance) {
            closest = command->get_name();
            closestDistance = distance;
        }
    }
    return "unknown command \"" + word + "\"" + (closest.empty() ? "" : " (did you mean " + closest + "?)");
}

}  // namespace

int runCommandLine(CLI::App& app, int argc, char** argv) {
    if (argc > 1) {
        const std::string unknown = unknownCommand(app, argv[1]);
        if (!unknown.empty()) {
            std::cerr << app.get_name() << ": " << unknown << "\n\n" << app.help();
            return kUsageError;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);  // --help, --help-all, --version
    } catch (const CLI::ParseError& e) {
        // app.help() is the help of the command being parsed, if one was named.
        const std::vector<CLI::App*> commands = app.get_subcommands();
        std::cerr << app.get_name() << (commands.empty() ? "" : " " + commands.front()->get_name()) << ": "
                  << (commands.empty() && argc == 1 ? std::string("name a command") : e.what()) << "\n\n"
                  << app.help();
        return kUsageError;
    }
    return 0;
}
