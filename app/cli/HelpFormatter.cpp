#include "HelpFormatter.h"

namespace kv90::cmdline {

std::string HelpFormatter::make_usage(const CLI::App* app, std::string /*name*/) const {
    return "Usage: " + PlainText(synopsis_(*app, true)) + "\n";
}

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
    // A positional's name already is its syntax ("FILE.prs"); repeating it helps nobody.
    if (!option->nonpositional()) return {};
    return CLI::Formatter::make_option_opts(option);
}

} // namespace kv90::cmdline
