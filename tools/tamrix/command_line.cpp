#include "command_line.h"

#include "edit_distance.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kUsageError = 2;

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
