/*
 * Fills a roff template from a CLI11 declaration. The synopsis, option and command blocks are
 * built as roff text and put in place of their placeholders. Names and descriptions pass through
 * RoffText on the way, since a leading dot or a backslash would be taken as markup. Commands are
 * listed by leaf: one with subcommands appears as the start of its leaves' lines, not as an entry
 * of its own.
 */
#include "ManPage.h"

#include <CLI/CLI.hpp>

namespace kv90::cmdline {

namespace {

std::string Roff(const Synopsis& synopsis) {
    std::string out;
    int depth = 0;
    for (const SynopsisPart& p : synopsis) {
        switch (p.kind) {
        case SynopsisPart::Kind::Word:
            out += "\\fB" + RoffText(p.text) + "\\fR";
            break;
        case SynopsisPart::Kind::Value:
            out += "\\fI" + RoffText(p.text) + "\\fR";
            break;
        case SynopsisPart::Kind::Mark:
            for (char c : p.text) {
                // Adds 1 for an opening bracket and takes 1 off for a closing one. The count
                // carries over between pieces, because the two brackets of a pair arrive as
                // separate marks.
                depth += (c == '[' || c == '(') - (c == ']' || c == ')');
                // Inside brackets a space does not break the line: "[--set voice|dance]" stays.
                out += c == ' ' && depth > 0 ? std::string("\\ ") : RoffText(std::string(1, c));
            }
            break;
        }
    }
    return out;
}

// The command as written after the program's name: "prs show FILE.prs [--json]".
Synopsis WithoutProgram(const CLI::App& command) {
    Synopsis s = CommandSynopsis(command);
    // Drops two pieces, the program's name and the space after it; the minimum keeps the iterator
    // inside a shorter synopsis.
    return Synopsis(s.begin() + std::min<size_t>(2, s.size()), s.end());
}

std::string OptionItem(const CLI::Option& o) {
    std::string names;
    const std::string all = o.get_name(false, true); // "-h,--help"
    size_t start = 0;
    // "-h,--help" has 9 characters: the first pass cuts at 2 and sets start to 3; the second finds
    // no comma, uses the end, 9, and sets start to 10, which ends the loop.
    while (start <= all.size()) {
        const size_t comma = std::min(all.find(',', start), all.size());
        names += (names.empty() ? "" : ", ") +
                 ("\\fB" + RoffText(all.substr(start, comma - start)) + "\\fR");
        start = comma + 1;
    }
    if (TakesValue(o) && !o.get_type_name().empty())
        names += " \\fI" + RoffText(o.get_type_name()) + "\\fR";
    std::string text = RoffText(o.get_description());
    if (!o.get_envname().empty())
        text += " (or the environment variable \\fB" + RoffText(o.get_envname()) + "\\fR)";
    return ".TP\n" + names + "\n" + text + "\n";
}

void Leaves(const CLI::App& command, std::vector<const CLI::App*>& out) {
    const auto subs = Subcommands(command);
    if (subs.empty()) out.push_back(&command);
    for (const CLI::App* s : subs)
        Leaves(*s, out);
}

std::string CommandItems(const CLI::App& app) {
    std::string out;
    // Groups keep their order of first appearance. A leaf is filed under the group of its
    // top-level command, whatever group it carries itself.
    std::vector<std::string> groups;
    for (const CLI::App* s : Subcommands(app))
        if (std::find(groups.begin(), groups.end(), s->get_group()) == groups.end())
            groups.push_back(s->get_group());
    for (const std::string& group : groups) {
        out += ".SS \"" + RoffText(group) + "\"\n";
        for (const CLI::App* top : Subcommands(app)) {
            if (top->get_group() != group) continue;
            std::vector<const CLI::App*> leaves;
            Leaves(*top, leaves);
            for (const CLI::App* leaf : leaves) {
                out += ".TP\n" + Roff(WithoutProgram(*leaf)) + "\n" +
                       RoffText(leaf->get_description()) + "\n";
                std::string items;
                // A positional without a description is left out, as its name already stands in
                // the command's own line.
                for (const CLI::Option* o : leaf->get_options())
                    if (!o->nonpositional() && !o->get_description().empty())
                        items += ".TP\n\\fI" + RoffText(o->get_name(true)) + "\\fR\n" +
                                 RoffText(o->get_description()) + "\n";
                for (const CLI::Option* o : NamedOptions(*leaf))
                    if (o->get_name() != "--help") items += OptionItem(*o);
                if (!items.empty()) out += ".RS\n" + items + ".RE\n";
            }
        }
    }
    return out;
}

std::string SynopsisLines(const CLI::App& app, const SynopsisFn& synopsis) {
    std::vector<const CLI::App*> leaves;
    Leaves(app, leaves);
    // Hyphenation and justification are switched off, as either would distort text meant to be
    // typed, and are switched on again at the end.
    std::string out = ".nh\n.ad l\n";
    for (size_t i = 0; i < leaves.size(); ++i)
        out += (i ? ".br\n" : "") + Roff(synopsis(*leaves[i], false)) + "\n";
    return out + ".ad\n.hy\n";
}

void Replace(std::string& text, const std::string& key, const std::string& value) {
    // The search restarts at the beginning after a replacement, so `value` must not contain `key`,
    // or the loop would not end.
    for (size_t at; (at = text.find(key)) != std::string::npos;)
        text.replace(at, key.size(), value);
}

} // namespace

std::string RoffText(const std::string& text) {
    std::string out;
    bool lineStart = true;
    for (char c : text) {
        // roff reads a line that begins with a dot or a quote as a request; the zero-width \& in
        // front prevents that. `lineStart` begins true because the result may be placed at the
        // start of a line.
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        lineStart = c == '\n';
    }
    return out;
}

std::string RenderManPage(std::string page, const CLI::App& app, const SynopsisFn& synopsis,
                          const std::string& version, const std::string& date) {
    std::string options;
    for (const CLI::Option* o : NamedOptions(app))
        options += OptionItem(*o);
    // Generated blocks end with a newline; the placeholder stands on a line of its own.
    auto block = [](std::string b) {
        if (!b.empty() && b.back() == '\n') b.pop_back();
        return b;
    };
    Replace(page, "@SYNOPSIS@", block(SynopsisLines(app, synopsis)));
    Replace(page, "@OPTIONS@", block(options));
    Replace(page, "@COMMANDS@", block(CommandItems(app)));
    Replace(page, "@VERSION@", version);
    Replace(page, "@DATE@", date);
    return page;
}

} // namespace kv90::cmdline
