// The command line of kv90mix-editor, declared once: it parses, prints --help and --version,
// and is the source of the man page.
#pragma once

#include "CliText.h"
#include "editor/EditorOptions.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kv90 {

class EditorCommandLine {
  public:
    EditorCommandLine();
    ~EditorCommandLine();
    EditorCommandLine(const EditorCommandLine&) = delete;
    EditorCommandLine& operator=(const EditorCommandLine&) = delete;

    const CLI::App& App() const { return *app_; }
    cmdline::Synopsis SynopsisOf(const CLI::App& command, bool compact) const;

    // Parses args (the words after the program name). Returns nothing when the editor is to
    // start with Options(); otherwise the exit code after printing help or the version on out
    // (0), or the mistake as one line on err (2).
    std::optional<int> Parse(const std::vector<std::string>& args, std::ostream& out,
                             std::ostream& err);
    const EditorOptions& Options() const { return options_; }

  private:
    std::unique_ptr<CLI::App> app_;
    EditorOptions options_;
    std::vector<std::string> serialPorts_;
};

} // namespace kv90
