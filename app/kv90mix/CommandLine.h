// The command line of kv90mix, declared once: every command with its arguments, options and
// checks. The same declaration parses, prints --help and --version, and is the source of the
// man page and the shell completion.
#pragma once

#include "CliText.h"
#include "DeviceCommands.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kv90::cli {

class CommandLine {
  public:
    CommandLine();
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    const CLI::App& App() const { return *app_; }
    // How a command is written, with the link options in front of a box command.
    cmdline::Synopsis SynopsisOf(const CLI::App& command, bool compact) const;

    // Parses args (the words after the program name). Returns nothing when the line names a
    // command to run; otherwise the exit code after printing help or the version on out (0),
    // or the mistake as one line on err (2).
    std::optional<int> Parse(const std::vector<std::string>& args, std::ostream& out,
                             std::ostream& err);
    // Parses one line of a script: a command without the link options, which the script's
    // own command line gave. Same results as Parse.
    std::optional<int> ParseScriptLine(const std::vector<std::string>& words, std::ostream& out,
                                       std::ostream& err);
    // After a good Parse: the box command asked for, if it is one.
    const std::optional<DeviceRequest>& Device() const { return device_; }
    // After a good Parse of a file command (prs, unt, curve): runs it.
    int RunFileCommand(std::ostream& out, std::ostream& err) const;

  private:
    std::optional<int> ParseAs(const std::vector<std::string>& args, bool scriptLine,
                               std::ostream& out, std::ostream& err);
    void DeclareLinkOptions();
    void DeclareFileCommands();
    void DeclareEqCommands(CLI::App* prs);
    void DeclareCurve();
    // --channel (required) and --set, shared by the commands that work on one channel.
    void ChannelOptions(CLI::App* command);
    void DeclareBoxCommands();
    void DeclareParamCommands();
    // `check` throws a UsageError for arguments the command cannot take.
    CLI::App* BoxCommand(const std::string& name, const std::string& description,
                         std::function<void()> check = nullptr);
    CLI::Option* Positional(CLI::App* command, size_t index, const std::string& name,
                            const std::string& description);
    void RefuseLinkOptions() const;
    // The box commands need one medium; a script's lines take the script's and name none.
    void CheckMedium() const;
    const CLI::Option* GivenLinkOption() const;

    std::unique_ptr<CLI::App> app_;
    std::vector<const CLI::Option*> media_;
    const CLI::Option* password_ = nullptr;

    // What the options and positionals were given; one command is parsed per run.
    DeviceRequest link_;
    std::array<std::string, 2> positional_;
    bool json_ = false, csv_ = false, raw_ = false;
    std::vector<std::string> words_; // get's paths, set's assignments
    std::string script_;             // -f FILE
    bool scriptLine_ = false;        // parsing a line of a script
    std::string channel_, set_, from_, output_, format_;

    std::optional<DeviceRequest> device_;
    std::function<int(std::ostream&, std::ostream&)> fileCommand_;
};

// Parses and runs a file command line (prs, unt, curve); a box command is refused. The
// in-process form of the tool for its own tests.
int RunFileCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace kv90::cli
