// One device command of the tool, from the checks before linking to the exit code.
//
// The link's own timings are the editor's; what the tool adds is persistence. When the link
// to the box is lost (nothing answered, the link broke off, a sequence ended as a lost link),
// the tool links again and goes on from the last step the box confirmed, up to the retry
// budget, saying so on stderr each time: a backup keeps the presets already read, a restore
// starts its download again from the erase (the box is never left half-written without a
// word), a preset write is sent again whole. Files it writes stay whole or absent.
#pragma once

#include "ConsoleHost.h"
#include "DeviceCommands.h"
#include "ParamCommands.h"
#include "link/LinkManager.h"
#include "model/FileIo.h"
#include "model/PresetFiles.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kv90::cli {

class DeviceRun {
  public:
    DeviceRun(const DeviceRequest& request, ChannelFactory& channels, std::ostream& out,
              std::ostream& err, bool terminal, const LinkTimings& timings);
    int Run();

  private:
    // What a command needs that is read and checked before the box is touched.
    struct Prepared {
        Bytes presetBody;
        UnitFileContent unit;
        std::vector<const ParamRow*> rows;
        std::vector<Assignment> assignments;
    };
    struct Refusal {
        int code;
        std::string message;
    };
    std::optional<Refusal> Prepare(const DeviceRequest& request, Prepared& prepared) const;
    // The first link of the run, with the password note and the unlock prompt set up.
    bool LinkUpFirst();
    // One command over the open link; the link stays open when it succeeds.
    int Execute(const DeviceRequest& request, const Prepared& prepared);
    // `run FILE`: every line parsed and checked first, then run over one link in order.
    int RunScript();

    // Links (again), retrying while the failure is the link's and retries are left.
    bool LinkUp();
    // Uses up one retry, saying why on stderr; false when none is left.
    bool Retry(const std::string& why);
    // Waits until the timers of a link that has ended have run out, and `extraMs` more.
    void Settle(int extraMs);
    // Runs `start` and waits for `sequence`; after a lost link, links again and runs
    // `resume` (when there is one) until it ends or the retries are used up.
    bool Step(Sequence sequence, const std::function<void()>& start,
              const std::function<void()>& resume);
    // Waits until the link has closed (the box restarts or locks itself).
    bool WaitUnlinked();

    int Fail(const std::string& reason);
    int FileFail(const std::string& file, const std::string& reason);

    int Write(const std::string& file, const Bytes& body);
    // Every stored preset, read twice: only the same bytes both times are written.
    int Backup(Replace replace);
    // Download, restart, and a new link that shows the box holds the file.
    int Restore(const UnitFileContent& unit);
    int Set(const DeviceRequest& request, const std::vector<Assignment>& assignments);
    int DiffWithFile(const DeviceRequest& request, const Bytes& body);
    void PrintInfo();

    const DeviceRequest& r_;
    ChannelFactory& channels_;
    std::ostream& out_;
    std::ostream& err_;
    LinkTimings timings_;
    LUnitControl model_;
    ConsoleHost host_;
    LinkManager link_;
    int retriesUsed_ = 0;
    std::optional<std::string> password_;
};

} // namespace kv90::cli
