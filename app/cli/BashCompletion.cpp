/*
 * Turns a CLI11 command tree into the text of a bash completion script. The tree is first
 * flattened into nodes keyed by a path such as "prs/show", and those keys then serve as case
 * patterns in the script. At run time the script walks the words before the cursor to find the
 * current path, then tries the value of the preceding option, the option names, and last the
 * subcommands or arguments. The first stage that applies settles the answer, so the order of the
 * emitted blocks matters.
 */
#include "BashCompletion.h"

#include "CliText.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <set>

namespace kv90::cmdline {

namespace {

struct Node {
    std::string path; // command words joined by '/', "" for the program itself
    const CLI::App* app;
};

// Walks depth first, a command before its subcommands. The program's empty path adds no slash:
// "prs" under it stays "prs", and "show" below that becomes "prs/show".
void Collect(const CLI::App& app, const std::string& path, std::vector<Node>& out) {
    out.push_back({path, &app});
    for (const CLI::App* s : Subcommands(app))
        Collect(*s, path.empty() ? s->get_name() : path + "/" + s->get_name(), out);
}

std::string SpaceJoined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// The options that apply at a command: its own, and its parents' when it passes what it does
// not know on to them. The nearest of options of one name wins.
std::vector<const CLI::Option*> Applicable(const CLI::App& app) {
    std::vector<const CLI::Option*> out = NamedOptions(app);
    std::set<std::string> names;
    for (const CLI::Option* o : out)
        names.insert(o->get_name());
    // The fallthrough flag is read on the lower command before a step up, so the climb ends at the
    // first command that does not pass options on. Inserting a name already taken nearer by fails,
    // which drops the outer option.
    for (const CLI::App* a = &app; a->get_fallthrough() && a->get_parent(); a = a->get_parent())
        for (const CLI::Option* o : NamedOptions(*a->get_parent()))
            if (names.insert(o->get_name()).second) out.push_back(o);
    return out;
}

std::vector<std::string> Names(const CLI::Option& o) {
    std::vector<std::string> names;
    for (const std::string& s : o.get_snames())
        names.push_back("-" + s);
    for (const std::string& l : o.get_lnames())
        names.push_back("--" + l);
    return names;
}

// The shell code that proposes a value of this syntax, or "" when it is free text.
std::string ValueCompletion(const std::string& typeName) {
    if (const auto words = ChoiceWords(typeName); !words.empty())
        return "COMPREPLY=($(compgen -W \"" + SpaceJoined(words) + "\" -- \"$cur\"))";
    if (const auto kind = FileKind(typeName)) {
        std::string glob; // the extension in any case: "[pP][rR][sS]"
        for (char c : *kind)
            glob += std::string("[") + char(std::tolower(c)) + char(std::toupper(c)) + "]";
        return "_kv90_files '" + glob + "'";
    }
    if (typeName == "FILE") return "_kv90_any_files";
    if (typeName == "DIR") return "_kv90_dirs";
    if (typeName == "PORT") return "_kv90_ports";
    // Parameter paths come from the program itself ("params --paths"), so they never age.
    if (typeName == "PATH") return "_kv90_params";
    if (typeName == "PATH=VALUE") return "_kv90_params =";
    return "";
}

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// For each option, in declaration order, the case patterns "PATH:NAME" of the commands where
// it applies; "*:NAME" when that is everywhere.
std::vector<std::pair<const CLI::Option*, std::string>> ByOption(const std::vector<Node>& nodes) {
    std::vector<std::pair<const CLI::Option*, std::vector<std::string>>> paths;
    for (const Node& n : nodes)
        for (const CLI::Option* o : Applicable(*n.app)) {
            // Options are told apart by address, so two commands that both declare --json keep
            // separate entries. The linear search keeps first-seen order, which a map keyed by
            // pointer would lose.
            auto it = std::find_if(paths.begin(), paths.end(),
                                   [o](const auto& p) { return p.first == o; });
            if (it == paths.end()) it = paths.insert(paths.end(), {o, {}});
            it->second.push_back(n.path);
        }
    std::vector<std::pair<const CLI::Option*, std::string>> out;
    for (const auto& [o, where] : paths) {
        std::string patterns;
        for (const std::string& name : Names(*o)) {
            // A command adds its path at most once per option, so equal counts mean the option
            // applies everywhere. The star stays unquoted to act as a glob, while listed paths are
            // quoted to match literally: --raw at "get" and "set" gives "get:--raw"|"set:--raw".
            if (where.size() == nodes.size()) {
                patterns += (patterns.empty() ? "" : "|") + ("*:" + name);
                continue;
            }
            for (const std::string& path : where)
                patterns += (patterns.empty() ? "" : "|") + Quoted(path + ":" + name);
        }
        out.emplace_back(o, patterns);
    }
    return out;
}

} // namespace

std::string BashCompletion(const CLI::App& app) {
    std::vector<Node> nodes;
    Collect(app, "", nodes);
    std::string name = app.get_name();
    for (char& c : name)
        if (c == '-') c = '_';
    const std::string fn = "_" + name;

    std::string s = "# bash completion for " + app.get_name() +
                    "; generated from its command-line declaration.\n\n";
    // The helpers read `cur` from the function that calls them, since bash locals are visible to
    // callees. IFS is narrowed to a newline so that names with spaces stay one proposal. In
    // _kv90_files the -X filter with its leading ! removes names that do not match the glob.
    // _kv90_params runs the program being completed, and with a "=" suffix it suppresses the
    // trailing space so that the value can follow directly.
    s += "_kv90_files() { # folders, and files whose extension matches the glob $1\n"
         "    local IFS=$'\\n'\n"
         "    COMPREPLY=($(compgen -d -- \"$cur\") $(compgen -f -X \"!*.$1\" -- \"$cur\"))\n"
         "    compopt -o filenames 2>/dev/null\n"
         "}\n"
         "_kv90_any_files() {\n"
         "    local IFS=$'\\n'\n"
         "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
         "    compopt -o filenames 2>/dev/null\n"
         "}\n"
         "_kv90_dirs() {\n"
         "    local IFS=$'\\n'\n"
         "    COMPREPLY=($(compgen -d -- \"$cur\"))\n"
         "    compopt -o filenames 2>/dev/null\n"
         "}\n"
         "_kv90_params() { # the program's parameter paths, each followed by $1 (\"=\" or none)\n"
         "    local IFS=$'\\n'\n"
         "    COMPREPLY=($(compgen -W \"$(\"${COMP_WORDS[0]}\" params --paths 2>/dev/null)\" -S "
         "\"$1\" \\\n"
         "        -- \"$cur\"))\n"
         "    [ -n \"$1\" ] && compopt -o nospace 2>/dev/null\n"
         "}\n"
         "_kv90_ports() {\n"
         "    local IFS=$'\\n'\n"
         "    COMPREPLY=($(compgen -f -- \"${cur:-/dev/tty}\"))\n"
         "    compopt -o filenames 2>/dev/null\n"
         "}\n\n";

    // `path` grows as known commands are met: for "kv90mix prs show" it goes from "" to "prs" to
    // "prs/show". The loop stops before the word under the cursor.
    s += fn + "() {\n"
              "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
              "    local path='' word i\n"
              "    COMPREPLY=()\n"
              "    # The commands typed so far; option values are skipped.\n"
              "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
              "        word=${COMP_WORDS[i]}\n"
              "        case \"$path:$word\" in\n";
    // The pattern holds the current path as well as the word, so a name counts as a command only
    // below the parent that declares it. An unmatched word leaves the path alone.
    for (const Node& n : nodes)
        for (const CLI::App* sub : Subcommands(*n.app))
            s += "        " + Quoted(n.path + ":" + sub->get_name()) + ") path=" +
                 Quoted(n.path.empty() ? sub->get_name() : n.path + "/" + sub->get_name()) +
                 " ;;\n";
    // An option with a value advances the loop once more; otherwise the value in "--db prs" would
    // be read as the command prs. The branch is left out when no option takes a value, because an
    // empty case pattern is a bash syntax error.
    std::string skip;
    for (const auto& [option, patterns] : ByOption(nodes))
        if (TakesValue(*option)) skip += (skip.empty() ? "" : "|") + patterns;
    if (!skip.empty()) s += "        " + skip + ") ((i++)) ;;\n";
    s += "        esac\n"
         "    done\n\n"
         "    # The value of the option just typed.\n"
         "    case \"$path:$prev\" in\n";
    for (const auto& [option, patterns] : ByOption(nodes)) {
        if (!TakesValue(*option)) continue;
        const std::string action = ValueCompletion(option->get_type_name());
        // Free text yields a bare return: COMPREPLY stays empty, and the later blocks cannot offer
        // commands where a value is due.
        s += "    " + patterns + ") " + (action.empty() ? "" : action + "; ") + "return ;;\n";
    }
    s += "    esac\n\n"
         "    if [[ $cur == -* ]]; then\n"
         "        case \"$path\" in\n";
    for (const Node& n : nodes) {
        std::vector<std::string> words;
        for (const CLI::Option* o : NamedOptions(*n.app))
            for (const std::string& nm : Names(*o))
                words.push_back(nm);
        s += "        " + Quoted(n.path) + ") COMPREPLY=($(compgen -W \"" + SpaceJoined(words) +
             "\" -- \"$cur\")) ;;\n";
    }
    s += "        esac\n"
         "        return\n"
         "    fi\n\n"
         "    # Commands, or the arguments of the command typed.\n"
         "    case \"$path\" in\n";
    for (const Node& n : nodes) {
        std::vector<std::string> subs;
        for (const CLI::App* sub : Subcommands(*n.app))
            subs.push_back(sub->get_name());
        std::string action;
        if (!subs.empty()) {
            action = "COMPREPLY=($(compgen -W \"" + SpaceJoined(subs) + "\" -- \"$cur\"))";
        } else {
            // The script does not track which positional the cursor is on: the first one whose
            // type has a completion decides for the whole command.
            std::set<std::string> seen;
            for (const CLI::Option* o : n.app->get_options())
                if (!o->nonpositional() && seen.insert(o->get_type_name()).second) {
                    const std::string c = ValueCompletion(o->get_type_name());
                    if (action.empty()) action = c;
                }
        }
        if (!action.empty()) s += "    " + Quoted(n.path) + ") " + action + " ;;\n";
    }
    s += "    esac\n"
         "}\n\n"
         "complete -F " +
         fn + " " + app.get_name() + "\n";
    return s;
}

} // namespace kv90::cmdline
