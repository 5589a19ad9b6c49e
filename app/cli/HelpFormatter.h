// CLI11's help layout with this project's synopsis as the usage line, so `--help`, usage
// errors and the man pages show a command the same way.
#pragma once

#include "CliText.h"

#include <CLI/CLI.hpp>

namespace kv90::cmdline {

class HelpFormatter : public CLI::Formatter {
  public:
    explicit HelpFormatter(SynopsisFn synopsis) : synopsis_(std::move(synopsis)) {}

    std::string make_usage(const CLI::App* app, std::string name) const override;
    std::string make_option_opts(const CLI::Option* option) const override;

  private:
    SynopsisFn synopsis_;
};

} // namespace kv90::cmdline
