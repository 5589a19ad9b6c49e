// The command line of kv90mix-sim, declared once: it parses, prints --help and --version, and
// is the source of the man page.
#pragma once

#include "CliText.h"
#include "sim/SimBox.h"
#include "sim/SimFaults.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kv90 {

struct SimOptions {
    int port = 9761;
    bool pty = false;
    SimConfig box;
    SimFaultOptions faults;
};

class SimCommandLine {
  public:
    SimCommandLine();
    ~SimCommandLine();
    SimCommandLine(const SimCommandLine&) = delete;
    SimCommandLine& operator=(const SimCommandLine&) = delete;

    const CLI::App& App() const { return *app_; }
    cmdline::Synopsis SynopsisOf(const CLI::App& command, bool compact) const;

    // Parses args (the words after the program name). Returns nothing when the simulator is to
    // run with Options(); otherwise the exit code after printing help or the version on out
    // (0), or the mistake as one line on err (2).
    std::optional<int> Parse(const std::vector<std::string>& args, std::ostream& out,
                             std::ostream& err);
    const SimOptions& Options() const { return options_; }

  private:
    std::unique_ptr<CLI::App> app_;
    SimOptions options_;
};

} // namespace kv90
