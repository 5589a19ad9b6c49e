// kv90mix-docgen: writes the man pages and the shell completion of the programs from their
// command-line declarations, at build time. Not installed.
//   kv90mix-docgen man PROGRAM TEMPLATE OUT
//   kv90mix-docgen completion PROGRAM OUT
//   kv90mix-docgen parameters OUT          (the parameter reference, markdown)
#include "BashCompletion.h"
#include "CommandLine.h"
#include "DaemonCommandLine.h"
#include "EditorCommandLine.h"
#include "ManPage.h"
#include "ParamCommands.h"
#include "SimCommandLine.h"
#include "model/ParamTable.h"
#include "model/ParamText.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Returns the exit code, so that callers can end with `return Usage()`.
int Usage() {
    std::cerr << "usage: kv90mix-docgen man kv90mix|kv90mix-sim|kv90mix-editor|kv90mixd TEMPLATE "
                 "OUT\n"
                 "       kv90mix-docgen completion kv90mix|kv90mix-sim|kv90mix-editor OUT\n"
                 "       kv90mix-docgen parameters OUT\n";
    return 2;
}

bool Write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the test flushes the buffer, so a write that fails late, as on a full disk,
    // is noticed here. A file that did not open has failed already and ends in the same message.
    out.close();
    if (!out) std::cerr << "kv90mix-docgen: cannot write " << path << "\n";
    return bool(out);
}

// `Line` is a program's command-line class offering App() and SynopsisOf(). main has chosen it by
// args[1], so here args[0] selects the output, and the number of words is checked per form: 3 for
// completion, 4 for man. The lambda refers to `line`, which outlives it.
template <class Line> int Generate(const Line& line, const std::vector<std::string>& args) {
    const auto synopsis = [&line](const CLI::App& command, bool compact) {
        return line.SynopsisOf(command, compact);
    };
    if (args[0] == "completion" && args.size() == 3)
        return Write(args[2], kv90::cmdline::BashCompletion(line.App())) ? 0 : 1;
    if (args[0] != "man" || args.size() != 4) return Usage();
    std::ifstream in(args[2], std::ios::binary);
    std::ostringstream page;
    page << in.rdbuf();
    // A template that could not be opened leaves `in` failed, and the run stops before the output
    // file is touched.
    if (!in) {
        std::cerr << "kv90mix-docgen: cannot read " << args[2] << "\n";
        return 1;
    }
    return Write(args[3], kv90::cmdline::RenderManPage(page.str(), line.App(), synopsis,
                                                       KV90MIX_VERSION, KV90MIX_RELEASE_DATE))
               ? 0
               : 1;
}

// One table row per parameter: path, kind, values (range in physical units, or the
// choices), default.
std::string ParameterReference() {
    using namespace kv90;
    std::ostringstream out;
    out << "# Parameters of the KV-90MIX\n\n"
           "Every parameter the programs read and set by name (`kv90mix get`, `kv90mix set`), "
           "generated from the parameter table. Values are given in the units shown; `--raw` "
           "takes and gives the stored integers of the range column. The outputs' equaliser "
           "and mix exist once per output set (`voice`, `dance`); the box takes changes only of "
           "the set it runs (`system.outputset`).\n\n"
           "| path | kind | values | stored | default |\n|---|---|---|---|---|\n";
    // The stored column prints the raw integers min..max. The default goes through ValueText with
    // the row's display, so it reads as a value and not as a stored number.
    for (const ParamRow& r : ParamTable::Get().Rows())
        out << "| `" << r.path << "` | " << cli::KindName(r.kind) << " | " << cli::ValuesText(r)
            << " | " << r.min << ".." << r.max << " | " << ValueText(r.display, r.Default())
            << " |\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The parameters form names no program and has two words, so it is settled before the test for
    // three. After that test args[1] is sure to exist and can choose the program.
    if (args.size() == 2 && args[0] == "parameters")
        return Write(args[1], ParameterReference()) ? 0 : 1;
    if (args.size() < 3) return Usage();
    // The temporary command line lives until Generate returns, which covers the references taken
    // to it there.
    if (args[1] == "kv90mix") return Generate(kv90::cli::CommandLine(), args);
    if (args[1] == "kv90mix-sim") return Generate(kv90::SimCommandLine(), args);
    if (args[1] == "kv90mix-editor") return Generate(kv90::EditorCommandLine(), args);
    if (args[1] == "kv90mixd") return Generate(kv90::DaemonCommandLine(), args);
    return Usage();
}
