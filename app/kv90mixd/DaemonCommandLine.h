// The command line of kv90mixd, declared once: it parses, prints --help and --version, and is
// the source of the man page.
#pragma once

#include "CliText.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kv90 {

struct DaemonOptions {
    std::string configPath;
    std::optional<uint16_t> port; // instead of the venue file's
    bool check = false;
};

class DaemonCommandLine {
  public:
    DaemonCommandLine();
    ~DaemonCommandLine();
    DaemonCommandLine(const DaemonCommandLine&) = delete;
    DaemonCommandLine& operator=(const DaemonCommandLine&) = delete;

    const CLI::App& App() const { return *app_; }
    cmdline::Synopsis SynopsisOf(const CLI::App& command, bool compact) const;

    // Parses args (the words after the program name). Returns nothing when the service is to
    // run with Options(); otherwise the exit code after printing help or the version on out
    // (0), or the mistake as one line on err (2).
    std::optional<int> Parse(const std::vector<std::string>& args, std::ostream& out,
                             std::ostream& err);
    const DaemonOptions& Options() const { return options_; }

  private:
    std::unique_ptr<CLI::App> app_;
    DaemonOptions options_;
};

} // namespace kv90
