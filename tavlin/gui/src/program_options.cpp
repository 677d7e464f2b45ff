// SPDX-License-Identifier: Apache-2.0
#include "program_options.h"

#include <string_view>

namespace tavlin {
namespace {

// Turns the command line into one ProgramOptions value and holds the usage text.
// ParseProgramOptions walks the arguments once from left to right and offers an option first to
// the program's own names, then to the table of Qt's. The helpers share the index i: the one that
// recognises an option also moves i over a separate value, so that the value is not read again as
// a file or an option. Parsing stops at the first help, version or refused argument, and what
// stands after it is not looked at.
const char kUsage[] =
    "Usage: tavlin [OPTIONS] [FILE...]\n"
    "\n"
    "The desktop reader of Data Matrix and Aztec symbols and writer of Data Matrix and Aztec\n"
    "symbols. FILE is a picture to open at start (of several, the first).\n"
    "\n"
    "Options:\n"
    "  --workdir DIR      take data/, dll/ and help/ from DIR (default: the program's folder,\n"
    "                     else the installed one)\n"
    "  --screenshot FILE  show the window, save a picture of it to FILE (PNG) and exit\n"
    "  -h, --help         print this text and exit\n"
    "  --version          print the program's version and exit\n"
    "  --                 every argument after it is a FILE, even one starting with -\n"
    "\n"
    "Qt's own options (-platform, -style, -stylesheet, -reverse, -display, ...) are accepted\n"
    "as well. An unknown option is refused with exit status 2.\n";

// The options Qt's application object takes out of the command line for itself (the GUI
// application, the widgets and the X11 platform); it reads them with one dash or two.
struct QtOption {
    // Written with one dash; TakeQtOption cuts a second dash off the argument before comparing.
    std::string_view Name;
    bool TakesValue;
    // With false, "-platform=xcb" matches no entry and ends as an unknown option.
    bool AllowsEquals; // also "-NAME=VALUE"
};
constexpr QtOption kQtOptions[] = {
    {"-platform", true, false},
    {"-platformpluginpath", true, false},
    {"-platformtheme", true, false},
    {"-plugin", true, false},
    {"-qwindowgeometry", true, false},
    {"-geometry", true, false},
    {"-qwindowtitle", true, false},
    {"-title", true, false},
    {"-qwindowicon", true, false},
    {"-icon", true, false},
    {"-session", true, false},
    {"-display", true, false},
    {"-name", true, false},
    {"-visual", true, false},
    {"-style", true, true},
    {"-stylesheet", true, true},
    {"-qmljsdebugger", true, true},
    {"-reverse", false, false},
    {"-widgetcount", false, false},
    {"-testability", false, false},
    {"-dograb", false, false},
    {"-nograb", false, false},
};

// None lets the next candidate be tried; MissingValue ends the search, since the name was
// recognised but stood last on the command line.
enum class Match { None, Taken, MissingValue };

// "NAME VALUE" (i moves past the value) or, where allowed, "NAME=VALUE".
Match TakeValued(std::span<const char* const> args, std::size_t& i, std::string_view arg,
                 std::string_view name, bool allowsEquals, std::string* value) {
    if (arg == name) {
        // The next argument is the value whatever it looks like: "--workdir --help" names a folder
        // called --help.
        if (i + 1 >= args.size())
            return Match::MissingValue;
        ++i;
        if (value != nullptr)
            *value = args[i];
        return Match::Taken;
    }
    // The '=' test keeps a short name from matching a longer one: "-stylesheet=a" starts with
    // "-style" but has an 's' at index 6, so the search goes on.
    if (allowsEquals && arg.size() > name.size() && arg.starts_with(name) &&
        arg[name.size()] == '=') {
        if (value != nullptr)
            *value = arg.substr(name.size() + 1);
        return Match::Taken;
    }
    return Match::None;
}

Match TakeQtOption(std::span<const char* const> args, std::size_t& i, std::string_view arg) {
    // arg is a copy, so the caller's message still shows the option as typed.
    if (arg.starts_with("--"))
        arg.remove_prefix(1);
    for (const QtOption& option : kQtOptions) {
        if (!option.TakesValue) {
            if (arg == option.Name)
                return Match::Taken;
            continue;
        }
        if (const Match match = TakeValued(args, i, arg, option.Name, option.AllowsEquals, nullptr);
            match != Match::None)
            return match;
    }
    return Match::None;
}

// The result carries only the problem: files and options read before it are dropped.
ProgramOptions Refused(std::string problem) {
    ProgramOptions refused;
    refused.Chosen = ProgramOptions::Action::Refuse;
    refused.Problem = std::move(problem);
    return refused;
}

} // namespace

ProgramOptions ParseProgramOptions(std::span<const char* const> args) {
    ProgramOptions options;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone "-" counts as a file, and so does an empty argument.
        if (onlyFiles || !arg.starts_with('-') || arg == "-") {
            options.Files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.Chosen = ProgramOptions::Action::Help;
            return options;
        }
        if (arg == "--version") {
            options.Chosen = ProgramOptions::Action::Version;
            return options;
        }
        // Recognised so that it is not refused and its DIR is not taken for a picture; the value
        // itself is dropped.
        Match match = TakeValued(args, i, arg, "--workdir", true, nullptr);
        if (match == Match::None)
            match = TakeValued(args, i, arg, "--screenshot", true, &options.Screenshot);
        if (match == Match::None)
            match = TakeQtOption(args, i, arg);
        if (match == Match::MissingValue)
            return Refused("the option " + std::string(arg) + " needs a value");
        if (match == Match::None)
            return Refused("unknown option " + std::string(arg));
    }
    return options;
}

const char* ProgramUsage() {
    return kUsage;
}

} // namespace tavlin
