// SPDX-License-Identifier: Apache-2.0
#include "cli_options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace tavlin::cli {
namespace {

// Turns the arguments after the program name into a CommandLine, or into one message saying why
// they are not one. ParseCommandLine picks the subcommand from the first argument, and
// ParseSubcommand drives an ArgumentWalk over the rest, offering an option to CommonOption first
// and to SubcommandOption after it. The option handlers share one error string: their return value
// tells whether the name was known, while a bad or absent value is told through the string, and
// the loop stops as soon as it is not empty. Operands may stand between options, so they are
// gathered first and judged once the walk has ended.
constexpr int kMaxTrackPosition = 24;
constexpr int kMaxFilterIndex = 5;
constexpr int kMaxBlock = 100000;
constexpr int kMaxJobs = 256;
// One day in milliseconds, 86400000, which still fits a 32-bit int.
constexpr int kMaxTimeoutMs = 24 * 3600 * 1000;
constexpr int kMaxModuleSize = 100;
constexpr int kMaxSymbolEdge = 151;
constexpr int kMaxQuietZone = 100;
constexpr int kMaxDpi = 10000;
constexpr int kMaxEci = 999999;

// Takes the whole text or nothing, both limits included. from_chars skips no blanks and accepts no
// plus sign, and it stops at the first character that is no digit: "12x" leaves stop at the x,
// short of end, and is refused. A number too large for int comes back as an error rather than a
// wrapped value.
std::optional<int> ParseInt(std::string_view text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<bool> ParseOnOff(std::string_view text) {
    if (text == "on")
        return true;
    if (text == "off")
        return false;
    return std::nullopt;
}

// "auto" or ROWSxCOLUMNS; whether the module offers that size is checked when encoding.
bool ParseSize(std::string_view text, EncodeOptions& options) {
    // Sets both fields back to 0, so a later "--size auto" undoes an earlier fixed size.
    if (text == "auto" || text == "Auto" || text == "AUTO") {
        options.Rows = options.Columns = 0;
        return true;
    }
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos)
        return false;
    // "16x32" gives 16 rows and 32 columns; "x16" leaves an empty first half, which ParseInt
    // refuses. The lower limit of 1 keeps 0 free to mean the automatic size.
    const auto rows = ParseInt(text.substr(0, x), 1, kMaxSymbolEdge);
    const auto columns = ParseInt(text.substr(x + 1), 1, kMaxSymbolEdge);
    if (!rows || !columns)
        return false;
    // Stored only once both halves are valid, so a refused size leaves the options as they were.
    options.Rows = *rows;
    options.Columns = *columns;
    return true;
}

// Walks the arguments of one subcommand: options as "--name value" or "--name=value",
// operands anywhere, "--" ending the options.
class ArgumentWalk {
  public:
    // Keeps a reference, not a copy: the vector must outlive the walk and stay unchanged
    // meanwhile.
    explicit ArgumentWalk(const std::vector<std::string>& args) : args_(args) {}

    // Moves on to the next operand or option and tells whether there was one. What the accessors
    // return belongs to the latest step, so the state of the step before is cleared first;
    // otherwise an old inline value could pass for the value of the next option.
    bool Next() {
        if (index_ >= args_.size())
            return false;
        const std::string& arg = args_[index_++];
        inline_.reset();
        name_.clear();
        operand_.clear();
        // A lone "-" is an operand, since it names standard input. The test for an empty argument
        // has to come before the look at its first character.
        if (optionsEnded_ || arg == "-" || arg.empty() || arg[0] != '-') {
            operand_ = arg;
            isOperand_ = true;
            return true;
        }
        isOperand_ = false;
        if (arg == "--") {
            // The "--" itself is not reported. The call goes one level deep at most, because from
            // here on whatever follows is an operand, even a second "--"; this is how a text that
            // starts with a dash can be given.
            optionsEnded_ = true;
            return Next();
        }
        // Splits at the first equals sign, so the value may hold more of them: "--output=a=b.png"
        // gives the name "--output" and the value "a=b.png". "--name=" has an inline value that is
        // empty, which differs from having none.
        const std::size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name_ = arg.substr(0, eq);
            inline_ = arg.substr(eq + 1);
        } else if (arg.size() > 2 && arg[1] != '-') {
            name_ = arg.substr(0, 2); // short option with its value attached: -j4, -oOUT
            inline_ = arg.substr(2);
        } else {
            name_ = arg;
        }
        return true;
    }

    bool IsOperand() const { return isOperand_; }
    const std::string& Operand() const { return operand_; }
    const std::string& Name() const { return name_; }
    bool HasInlineValue() const { return inline_.has_value(); }

    // The option's value; nothing (and an error) when it has none.
    std::optional<std::string> Value(std::string& error) {
        // Without an inline value the next argument is taken whatever it looks like, so
        // "--files-from -" gets its dash. That argument is used up, and Next does not see it
        // again; call this once per option.
        if (inline_)
            return inline_;
        if (index_ < args_.size())
            return args_[index_++];
        error = "option " + name_ + " needs a value";
        return std::nullopt;
    }

  private:
    const std::vector<std::string>& args_;
    std::size_t index_ = 0;
    bool optionsEnded_ = false;
    bool isOperand_ = false;
    std::string name_;
    std::string operand_;
    std::optional<std::string> inline_;
};

std::string BadValue(const std::string& name, const std::string& value, const char* expected) {
    return "bad value '" + value + "' for " + name + " (expected " + expected + ")";
}

// Options every command takes. True when the option was one of them.
bool CommonOption(ArgumentWalk& walk, CommandLine& line, std::string& error) {
    // Like the other option handlers, returns true for a name it knows even if the value was bad;
    // the caller learns of that from error.
    if (walk.Name() == "--help" || walk.Name() == "-h") {
        line.Help = true;
        return true;
    }
    if (walk.Name() == "--workdir") {
        if (auto value = walk.Value(error))
            line.WorkDir = *value;
        return true;
    }
    if (walk.Name() == "--lang") {
        if (auto value = walk.Value(error)) {
            if (*value == "en" || *value == "ru")
                line.Lang = *value;
            else
                error = BadValue(walk.Name(), *value, "en or ru");
        }
        return true;
    }
    return false;
}

// Fetches the option's value, parses it and stores it. Parse takes the string and returns an
// optional, empty for a value it refuses; expected completes the message shown then. When an
// option is repeated, the last one counts.
template <class T, class Parse>
void SetParsed(ArgumentWalk& walk, std::optional<T>& field, Parse parse, const char* expected,
               std::string& error) {
    const auto value = walk.Value(error);
    if (!value)
        return;
    // A refused value also clears what an earlier use of the option stored. That does no harm, as
    // the error set below makes ParseCommandLine drop the whole line.
    field = parse(*value);
    if (!field)
        error = BadValue(walk.Name(), *value, expected);
}

// Returns false only for a name it does not know, which the caller reports as an unknown option.
bool ReadingOption(ArgumentWalk& walk, ReadingOptions& options, std::string& error) {
    const std::string& name = walk.Name();
    const auto intIn = [](int low, int high) {
        // Captures by value, because the returned lambda is called after intIn has returned and
        // its parameters are gone.
        return [=](const std::string& v) { return ParseInt(v, low, high); };
    };
    if (name == "--module") {
        if (auto value = walk.Value(error))
            options.ModuleName = *value;
    } else if (name == "--threshold") {
        SetParsed(walk, options.TrackPosition, intIn(0, kMaxTrackPosition), "0 to 24", error);
    } else if (name == "--filter") {
        SetParsed(walk, options.FilterIndex, intIn(0, kMaxFilterIndex), "0 to 5", error);
    } else if (name == "--block") {
        SetParsed(walk, options.Block, intIn(1, kMaxBlock), "a block size of 1 or more", error);
    } else if (name == "--adaptive") {
        SetParsed(walk, options.Adapt, ParseOnOff, "on or off", error);
    } else if (name == "--zoom") {
        SetParsed(walk, options.Zoom, ParseOnOff, "on or off", error);
    } else if (name == "--jobs" || name == "-j") {
        // Jobs is a plain int whose 0 means one per processor, so the value goes through an
        // optional to tell a refused one apart. A typed 0 is refused; leaving the option out is
        // the way to ask for the default.
        std::optional<int> jobs;
        SetParsed(walk, jobs, intIn(1, kMaxJobs), "1 to 256", error);
        options.Jobs = jobs.value_or(0);
    } else if (name == "--timeout-ms") {
        std::optional<int> timeout;
        SetParsed(walk, timeout, intIn(0, kMaxTimeoutMs), "milliseconds, 0 for no limit", error);
        // After a refused value the former limit stays; 0 is a valid value here and switches the
        // limit off.
        options.TimeoutMs = timeout.value_or(options.TimeoutMs);
    } else if (name == "--file-timeout-ms") {
        std::optional<int> timeout;
        SetParsed(walk, timeout, intIn(0, kMaxTimeoutMs), "milliseconds, 0 for no limit", error);
        options.FileTimeoutMs = timeout.value_or(options.FileTimeoutMs);
    } else if (name == "--files-from") {
        if (auto value = walk.Value(error))
            options.FilesFrom = *value;
    } else if (name == "--recursive" || name == "-r") {
        // Adds to the list, so the option can be repeated for several folders, unlike
        // --files-from, where the last one counts.
        if (auto value = walk.Value(error))
            options.Recursive.push_back(*value);
    } else if (name == "--try-harder" || name == "--fast" || name == "--json" || name == "--raw") {
        // Without this check "--json=off" would switch JSON on.
        if (walk.HasInlineValue())
            error = "option " + name + " takes no value";
        // Only one of the four names matches per call; the |= keeps the flags set by earlier
        // options.
        options.TryHarder |= name == "--try-harder";
        options.Fast |= name == "--fast";
        options.Json |= name == "--json";
        options.Raw |= name == "--raw";
    } else {
        return false;
    }
    return true;
}

bool EncodeOption(ArgumentWalk& walk, EncodeOptions& options, std::string& error) {
    const std::string& name = walk.Name();
    const auto intIn = [](int low, int high) {
        return [low, high](const std::string& v) { return ParseInt(v, low, high); };
    };
    if (name == "--mode") {
        SetParsed(
            walk, options.Mode, [](const std::string& v) { return symbol_writer::ModeNamed(v); },
            "smallest, ascii, c40, text, x12, edifact or base256", error);
    } else if (name == "--quiet-zone") {
        SetParsed(walk, options.QuietZone, intIn(0, kMaxQuietZone), "0 to 100 modules", error);
    } else if (name == "--dpi") {
        SetParsed(walk, options.Dpi, intIn(1, kMaxDpi), "1 to 10000", error);
    } else if (name == "--eci") {
        SetParsed(walk, options.Eci, intIn(0, kMaxEci), "an ECI designator, 0 to 999999", error);
    } else if (name == "--module-mm") {
        SetParsed(
            walk, options.ModuleMm,
            [](const std::string& v) -> std::optional<double> {
                char* end = nullptr;
                const double mm = std::strtod(v.c_str(), &end);
                // strtod leaves end at the first character it could not use, so "0.5mm" is
                // refused. An empty string needs its own test, as end then points at the
                // terminator just as after a full parse. Writing !(mm > 0) rather than mm <= 0
                // also refuses "nan", which strtod accepts.
                if (v.empty() || *end != '\0' || !(mm > 0) || mm > 100)
                    return std::nullopt;
                return mm;
            },
            "a module edge in millimetres, e.g. 0.5", error);
    } else if (name == "--gs1") {
        options.Gs1 = true;
    } else if (name == "--symbology") {
        // Code is no optional, so the parsed value passes through one; the fallback to Data Matrix
        // takes effect only together with an error.
        std::optional<symbol_writer::Symbology> code;
        SetParsed(
            walk, code, [](const std::string& v) { return symbol_writer::SymbologyNamed(v); },
            "datamatrix or aztec", error);
        options.Code = code.value_or(symbol_writer::Symbology::DataMatrix);
    } else if (name == "--ec-percent") {
        SetParsed(walk, options.EcPercent, intIn(5, 90), "5 to 90", error);
    } else if (name == "--layers") {
        SetParsed(walk, options.Layers, intIn(1, 32), "1 to 32 (compact: 1 to 4)", error);
    } else if (name == "--rune") {
        SetParsed(walk, options.Rune, intIn(0, 255), "0 to 255", error);
    } else if (name == "--compact" || name == "--full") {
        if (options.Form != 0)
            error = "--compact and --full exclude each other";
        options.Form = name == "--compact" ? 1 : 2;
    } else if (name == "--size") {
        // When the value is absent, Value has already set the error, and the test on value keeps
        // it from being overwritten.
        if (auto value = walk.Value(error); value && !ParseSize(*value, options))
            error = BadValue(name, *value, "auto or ROWSxCOLUMNS, e.g. 16x16");
    } else if (name == "--module-size") {
        SetParsed(
            walk, options.ModuleSize,
            [](const std::string& v) { return ParseInt(v, 1, kMaxModuleSize); }, "1 to 100", error);
    } else if (name == "-o" || name == "--output") {
        if (auto value = walk.Value(error))
            options.Output = *value;
    } else if (name == "--module") {
        if (auto value = walk.Value(error))
            options.ModuleName = *value;
    } else if (name == "--raw") {
        options.Raw = true;
    } else {
        return false;
    }
    return true;
}

// Hands the option to the handler of the chosen command, so one name can mean different things:
// --module sets the reading options under recognize and the encoding options under encode.
bool SubcommandOption(ArgumentWalk& walk, CommandLine& line, std::string& error) {
    switch (line.Chosen) {
    case Command::Recognize:
    case Command::Decode:
        return ReadingOption(walk, line.Reading, error);
    case Command::Encode:
        return EncodeOption(walk, line.Encoding, error);
    case Command::Modules:
        if (walk.Name() != "--json")
            return false;
        line.Json = true;
        return true;
    default:
        return false;
    }
}

// Every operand and option of one subcommand; the error names what was wrong.
void ParseSubcommand(const std::vector<std::string>& args, CommandLine& line, std::string& error) {
    ArgumentWalk walk(args);
    std::vector<std::string> operands;
    // Ends at the first error, so the message names the first thing wrong from left to right.
    while (error.empty() && walk.Next()) {
        if (walk.IsOperand()) {
            operands.push_back(walk.Operand());
            continue;
        }
        if (CommonOption(walk, line, error))
            continue;
        if (!SubcommandOption(walk, line, error) && error.empty())
            error = "unknown option " + walk.Name();
    }
    // With --help the operands are not judged, so "encode --help" is accepted without a text or an
    // output file. An option found to be bad is still an error.
    if (!error.empty() || line.Help)
        return;
    switch (line.Chosen) {
    case Command::Recognize:
    case Command::Decode:
        line.Reading.Files = operands;
        // One source of pictures is enough: an operand, a list file or a folder. Comparing an
        // unset FilesFrom with "-" below gives false, so no separate test is needed.
        if (operands.empty() && !line.Reading.FilesFrom && line.Reading.Recursive.empty())
            error = "no picture file given";
        else if (line.Reading.FilesFrom == "-" &&
                 std::count(operands.begin(), operands.end(), "-") > 0)
            error = "standard input cannot hold both the file list and a picture";
        else if (std::count(operands.begin(), operands.end(), "-") > 1)
            error = "standard input holds one picture: give - once";
        break;
    case Command::Encode:
        // Without this the check for exactly one operand would demand a text.
        if (operands.empty() && line.Encoding.Rune)
            operands.push_back(""); // a rune carries its number, not a text
        if (operands.size() != 1)
            error = operands.empty() ? "no text given (use - to read standard input)"
                                     : "give the text as one argument (quote it)";
        else if (line.Encoding.Output.empty())
            error = "no output file given (-o OUT.png, OUT.bmp or OUT.svg)";
        else
            line.Encoding.Text = operands.front();
        break;
    default:
        // Of the commands that get this far, modules is the one handled here, and it takes no
        // operands.
        if (!operands.empty())
            error = "unexpected argument '" + operands.front() + "'";
    }
}

} // namespace

// Fills either Line or Error, never both. The command has to be the first argument: options placed
// before it, such as "--lang ru decode", are reported as an unknown command.
ParseOutcome ParseCommandLine(const std::vector<std::string>& args) {
    ParseOutcome outcome;
    CommandLine line;
    if (args.empty()) {
        outcome.Error = "no command given";
        return outcome;
    }
    const std::string& first = args.front();
    // What follows a help or version request is not looked at, so it cannot cause an error.
    if (first == "--help" || first == "-h" || first == "help") {
        line.Chosen = Command::Help;
        outcome.Line = line;
        return outcome;
    }
    if (first == "--version") {
        line.Chosen = Command::Version;
        outcome.Line = line;
        return outcome;
    }
    if (first == "recognize")
        line.Chosen = Command::Recognize;
    else if (first == "decode")
        line.Chosen = Command::Decode;
    else if (first == "encode")
        line.Chosen = Command::Encode;
    else if (first == "modules")
        line.Chosen = Command::Modules;
    else {
        outcome.Error = "unknown command '" + first + "'";
        return outcome;
    }
    // A named copy, since the walk inside ParseSubcommand refers to it for the whole parse.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    ParseSubcommand(rest, line, outcome.Error);
    if (outcome.Error.empty())
        outcome.Line = line;
    return outcome;
}

} // namespace tavlin::cli
