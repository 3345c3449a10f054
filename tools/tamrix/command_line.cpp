#include "command_line.h"

#include "edit_distance.h"

#include <iostream>
#include <sstream>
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

// What the library found wrong, in the tool's words, told by its exit code:
// "NAME: MESSAGE" for a value a check refused, "NAME: 1 required TYPE
// missing" for an option without its value, and "The following arguments
// were not expected: WORDS" (the last first) for words no option takes.
std::string problemOf(const CLI::ParseError& error) {
    const std::string what = error.what();
    const std::size_t colon = what.find(": ");
    if (colon == std::string::npos) return what;
    const std::string name = what.substr(0, colon), rest = what.substr(colon + 2);
    switch (static_cast<CLI::ExitCodes>(error.get_exit_code())) {
    case CLI::ExitCodes::ValidationError:
        return name + " " + rest;
    case CLI::ExitCodes::ArgumentMismatch:
        return rest.find(" missing") == std::string::npos ? what : name + " needs a value";
    case CLI::ExitCodes::ExtrasError: {
        std::vector<std::string> given;
        std::istringstream listed(rest);
        for (std::string word; listed >> word;) given.insert(given.begin(), word);
        std::string words;
        for (const std::string& word : given) words += (words.empty() ? "" : " ") + word;
        if (words[0] == '-') return "unknown option " + words;
        return (given.size() == 1 ? "one argument too many: " : "arguments too many: ") + words;
    }
    default:
        return what;
    }
}

}  // namespace

CLI::Validator checkedBy(std::function<std::string(const std::string&)> problem) {
    return CLI::Validator([problem](std::string& value) { return problem(value); }, "");
}

CLI::Validator wholeNumber(std::int64_t least, std::int64_t most, const std::string& what) {
    return checkedBy([=](const std::string& text) {
        std::size_t end = 0;
        long long value = 0;
        try {
            value = std::stoll(text, &end, 10);
        } catch (const std::exception&) {
            end = 0;
        }
        const bool whole = !text.empty() && end == text.size() && text.find_first_of(" \t") == std::string::npos;
        return whole && value >= least && value <= most ? std::string() : "takes " + what + ", not " + text;
    });
}

int runCommandLine(CLI::App& app, int argc, char** argv) {
    if (argc > 1) {
        const std::string unknown = unknownCommand(app, argv[1]);
        if (!unknown.empty()) {
            std::cerr << app.get_name() << ": " << unknown << "\n" << app.get_name()
                      << " --help lists the commands.\n";
            return kUsageError;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);  // --help, --help-all, --version
    } catch (const CLI::ParseError& e) {
        // The one line of what is wrong, and where the usage is: the whole
        // usage of a command runs to a screen. With no command at all, the
        // list of commands is the usage.
        const std::vector<CLI::App*> commands = app.get_subcommands();
        const std::string name =
            app.get_name() + (commands.empty() ? "" : " " + commands.front()->get_name());
        if (commands.empty() && argc == 1) {
            std::cerr << name << ": name a command\n\n" << app.help();
            return kUsageError;
        }
        std::cerr << name << ": " << problemOf(e) << "\n"
                  << name << " --help " << (commands.empty() ? "lists the commands" : "shows its usage")
                  << ".\n";
        return kUsageError;
    }
    return 0;
}
