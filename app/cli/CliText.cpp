/*
 * Turns command declarations into synopses, reads the small grammar kept in option type names, and
 * runs the parse. Synopses are built as typed pieces, so one result can be rendered as plain text
 * or as roff. ParseArgs drives CLI11 and, when it throws a mistake, finds the deepest command
 * reached and prints the wording from Reason next to that command's compact synopsis. Option
 * checks take part by throwing UsageError, whose text Reason passes on unchanged.
 */
#include "CliText.h"

#include "UsageError.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>

namespace kv90::cmdline {

namespace {

bool IsHelpOrVersion(const CLI::Option& o) {
    const std::string name = o.get_name();
    return name == "--help" || name == "--version";
}

void Append(Synopsis& to, const Synopsis& parts) {
    to.insert(to.end(), parts.begin(), parts.end());
}

void Space(Synopsis& s) {
    s.push_back({SynopsisPart::Kind::Mark, " "});
}

// Brackets go in as Mark pieces, which lets the roff renderer count them and keep the spaces
// between them from breaking a line.
void Optional(Synopsis& s, const Synopsis& inner) {
    s.push_back({SynopsisPart::Kind::Mark, "["});
    Append(s, inner);
    s.push_back({SynopsisPart::Kind::Mark, "]"});
}

std::string Join(const std::vector<std::string>& words, const std::string& between) {
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : between) + w;
    return out;
}

// An argument the user meant as an option ("--db", "-x"); "-1" reads as a value.
bool IsOptionLike(const std::string& arg) {
    // A lone "-" is not option-like either. The cast is needed because isdigit is undefined for
    // negative char values.
    return arg.size() > 1 && arg[0] == '-' && !std::isdigit(static_cast<unsigned char>(arg[1]));
}

// What a missing argument is called: an option by its name, a positional by the words of its
// description before a colon ("preset file: ..." -> "preset file"), else by its name.
std::string Noun(const CLI::Option& o) {
    if (o.nonpositional()) return o.get_name();
    const std::string& d = o.get_description();
    const size_t colon = d.find(':');
    return colon == std::string::npos || colon == 0 ? o.get_name(true) : d.substr(0, colon);
}

std::string CommandList(const CLI::App& where) {
    std::vector<std::string> names;
    for (const CLI::App* s : Subcommands(where))
        names.push_back(s->get_name());
    return Join(names, ", ");
}

// Leftover words are looked at before missing ones. A mistyped command ends up among the leftovers
// while CLI11 raises a RequiredError for the absent one, so without this order "prs shwo" would be
// reported as no command given instead of unknown command 'shwo'.
std::string Reason(const CLI::App& app, const CLI::App& where, const CLI::ParseError& e) {
    if (dynamic_cast<const UsageError*>(&e)) return e.what();
    const std::vector<std::string> extras = app.remaining(true);
    // Subcommands() lists what is declared, while get_subcommands() without a filter returns what
    // was actually parsed.
    const bool commandMissing = !Subcommands(where).empty() && where.get_subcommands().empty();
    const bool required = dynamic_cast<const CLI::RequiredError*>(&e) != nullptr;
    if (!extras.empty() && (required || dynamic_cast<const CLI::ExtrasError*>(&e))) {
        const std::string& first = extras.front();
        if (IsOptionLike(first)) return "unknown option '" + first + "'";
        if (commandMissing)
            return "unknown command '" + first + "' (one of " + CommandList(where) + ")";
        return "unexpected argument '" + first + "'";
    }
    if (required) {
        if (commandMissing) return "no command given (one of " + CommandList(where) + ")";
        for (const CLI::Option* o : where.get_options())
            if (o->get_required() && o->count() == 0) return "no " + Noun(*o) + " given";
    }
    const std::string what = e.what();
    // CLI11 words this as "--db: 1 required FILE missing"; cutting at the colon gives "--db needs
    // a value".
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) &&
        what.find(" missing") != std::string::npos)
        return what.substr(0, what.find(':')) + " needs a value";
    return what;
}

} // namespace

Synopsis OptionSynopsis(const CLI::Option& o) {
    using K = SynopsisPart::Kind;
    if (!o.nonpositional()) return {{K::Value, o.get_name(true)}};
    Synopsis s{{K::Word, o.get_name()}};
    if (TakesValue(o) && !o.get_type_name().empty()) {
        Space(s);
        s.push_back({K::Value, o.get_type_name()});
    }
    return s;
}

Synopsis CommandSynopsis(const CLI::App& command, const Synopsis& beforeName, bool compact) {
    using K = SynopsisPart::Kind;
    std::vector<const CLI::App*> chain;
    for (const CLI::App* a = &command; a; a = a->get_parent())
        chain.insert(chain.begin(), a);
    Synopsis s;
    for (const CLI::App* a : chain) {
        if (a == &command && !beforeName.empty()) {
            Append(s, beforeName);
            Space(s);
        }
        s.push_back({K::Word, a->get_name()});
        if (a != &command) Space(s);
    }
    for (const CLI::Option* o :
         command.get_options([](const CLI::Option* o) { return !o->nonpositional(); })) {
        Space(s);
        o->get_required() ? Append(s, OptionSynopsis(*o)) : Optional(s, OptionSynopsis(*o));
    }
    std::vector<const CLI::Option*> named;
    for (const CLI::Option* o : NamedOptions(command))
        if (!IsHelpOrVersion(*o)) named.push_back(o);
    // Help and version are already gone from `named`, so they do not count. Three optional options
    // are still spelled out; a fourth folds them into [OPTIONS], while required ones stay listed
    // because the command fails without them.
    const auto optional = std::count_if(named.begin(), named.end(),
                                        [](const CLI::Option* o) { return !o->get_required(); });
    const bool collapse = compact && optional > 3;
    if (collapse) {
        Space(s);
        Optional(s, {{K::Value, "OPTIONS"}});
    }
    for (const CLI::Option* o : named) {
        if (collapse && !o->get_required()) continue;
        Space(s);
        o->get_required() ? Append(s, OptionSynopsis(*o)) : Optional(s, OptionSynopsis(*o));
    }
    if (!Subcommands(command).empty()) {
        Space(s);
        const Synopsis word{{K::Value, "COMMAND"}};
        command.get_require_subcommand_min() > 0 ? Append(s, word) : Optional(s, word);
    }
    return s;
}

std::string PlainText(const Synopsis& synopsis) {
    std::string out;
    for (const SynopsisPart& p : synopsis)
        out += p.text;
    return out;
}

// ChoiceWords reads the joined type name back for completion, so the words must hold no '|', space
// or bracket, and a single word is not recognised as a list. The check throws instead of returning
// its text, since CLI11 would wrap a returned message in a ValidationError with its own wording.
CLI::Option* Choices(CLI::Option* option, std::vector<std::string> words, const std::string& what) {
    option->type_name(Join(words, "|"));
    return option->check([words, what](const std::string& v) -> std::string {
        if (std::find(words.begin(), words.end(), v) == words.end())
            throw UsageError("unknown " + what + " '" + v + "' (one of " + Join(words, ", ") + ")");
        return {};
    });
}

CLI::Option* Check(CLI::Option* option, std::function<std::string(const std::string&)> check) {
    return option->check([check = std::move(check)](const std::string& v) -> std::string {
        if (std::string reason = check(v); !reason.empty()) throw UsageError(reason);
        return {};
    });
}

std::optional<std::string> FileKind(const std::string& typeName) {
    // rfind from position 0 tests the start alone. "FILE." has 5 characters and nothing after the
    // dot, so it names no kind.
    if (typeName.rfind("FILE.", 0) != 0 || typeName.size() == 5) return std::nullopt;
    return typeName.substr(5);
}

std::vector<std::string> ChoiceWords(const std::string& typeName) {
    if (typeName.find('|') == std::string::npos ||
        typeName.find_first_of(" []()") != std::string::npos)
        return {};
    std::vector<std::string> words;
    size_t start = 0;
    // For "a|b|c" the loop cuts at the bars at 1 and 3; the last word has no bar after it and is
    // added below.
    for (size_t bar; (bar = typeName.find('|', start)) != std::string::npos; start = bar + 1)
        words.push_back(typeName.substr(start, bar - start));
    words.push_back(typeName.substr(start));
    return words;
}

std::vector<const CLI::App*> Subcommands(const CLI::App& command) {
    // CLI11 keeps option groups as subcommands without a name, and the filter leaves them out.
    return command.get_subcommands([](const CLI::App* s) { return !s->get_name().empty(); });
}

bool TakesValue(const CLI::Option& option) {
    // CLI11 gives a flag an expected maximum of 0. An option whose value may be omitted still
    // counts as taking one.
    return option.get_expected_max() != 0;
}

std::vector<const CLI::Option*> NamedOptions(const CLI::App& command) {
    return command.get_options([](const CLI::Option* o) { return o->nonpositional(); });
}

std::string SafeForTerminal(std::string_view text, size_t maxBytes) {
    std::string out;
    size_t i = 0;
    auto hex = [&](uint8_t b) {
        static const char digits[] = "0123456789abcdef";
        out += "\\x";
        out += digits[b >> 4];
        out += digits[b & 15];
    };
    // The limit counts output bytes and is checked before a character is added, so the last one
    // may run past it: at 299 of 300 an escape still adds its four.
    while (i < text.size() && out.size() < maxBytes) {
        const auto b = uint8_t(text[i]);
        if (b >= 0x20 && b < 0x7F) {
            out += char(b);
            ++i;
            continue;
        }
        // A well-formed UTF-8 sequence of a printable character is kept whole; the C1
        // controls (U+0080..U+009F) are not printable.
        const size_t n = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
        // The length test comes first, so that continuation bytes are read only inside the text. A
        // lead byte of 0xF5 or more gets length 3 above and is refused here.
        bool good = n != 0 && b < 0xF5 && i + n <= text.size();
        for (size_t k = 1; good && k < n; ++k)
            good = (uint8_t(text[i + k]) & 0xC0) == 0x80;
        // U+009B arrives as C2 9B. Refusing it consumes one byte, shown as \xc2; the next round
        // finds 9B, which is no lead byte, and shows \x9b.
        if (good && b == 0xC2 && uint8_t(text[i + 1]) < 0xA0) good = false;
        if (good) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            hex(b);
            ++i;
        }
    }
    if (i < text.size()) out += "... (" + std::to_string(text.size() - i) + " more bytes)";
    return out;
}

std::optional<int> ParseArgs(CLI::App& app, const std::vector<std::string>& args, std::ostream& out,
                             std::ostream& err, const SynopsisFn& synopsis) {
    std::vector<std::string> reversed(args.rbegin(), args.rend()); // CLI11 takes them backwards
    try {
        app.parse(reversed);
        return std::nullopt;
    } catch (const CLI::Success& e) { // --help, --version
        // Success derives from ParseError in CLI11, so it has to be caught first, or asking for
        // help would count as a mistake.
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        const CLI::App* where = &app;
        // Follows the parsed commands down to the deepest, so that a mistake in "prs show" shows
        // the usage of that command and not of the program.
        while (!where->get_subcommands().empty())
            where = where->get_subcommands().front();
        std::string path;
        for (const CLI::App* a = where; a && a != &app; a = a->get_parent())
            path = a->get_name() + (path.empty() ? "" : " " + path);
        err << app.get_name() << ": " << (path.empty() ? "" : path + ": ")
            << SafeForTerminal(Reason(app, *where, e))
            << "; usage: " << PlainText(synopsis(*where, true)) << "\n";
        return kUsageExit;
    }
}

} // namespace kv90::cmdline
