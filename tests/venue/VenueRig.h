// A venue of simulated boxes for the service suites: ten rooms that link, one whose box is
// absent, one whose box goes away for a while at its first level request, one locked without
// a password; an installer and a staff token; an audit log in a folder of its own.
#pragma once

#include "VenueTestKit.h"
#include "protocol/LCmd.h"
#include "support/TestDir.h"
#include "venue/VenueService.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace kv90::venue::test {

inline constexpr const char* kInstaller = "installer-secret-0123456789";
inline constexpr const char* kStaff = "staff-secret-0123456789ab";

class VenueRig {
  public:
    static constexpr int kLinked = 10;

    VenueRig() : dir_("venue-rig") {
        kv90::test::EnsureCoreApplication();
        SimConfig withPresets;
        withPresets.presets = 2;
        for (int i = 0; i < kLinked; ++i)
            sims.push_back(std::make_unique<SimService>(SimFaultOptions{}, withPresets));
        {
            SimService gone;
            absentPort_ = gone.Port();
        }
        SimFaultOptions outage;
        outage.outageCode = Cmd::Levels;
        outage.outageMs = 800;
        flaky = std::make_unique<SimService>(outage);
        SimConfig lockedBox;
        lockedBox.lockPassword = "1234";
        locked = std::make_unique<SimService>(SimFaultOptions{}, lockedBox);

        tokensPath = (dir_.Path() / "tokens").string();
        std::ofstream(tokensPath) << "setup installer " << kInstaller << "\nbar staff " << kStaff
                                  << "\n";
        ::chmod(tokensPath.c_str(), 0600);
        auditPath = (dir_.Path() / "audit.jsonl").string();
    }

    // The venue file of the rig; `listen` 0 lets the service pick its port.
    std::string VenueFile(int listenPort = 0) const {
        std::ostringstream v;
        v << "[service]\nlisten = \"127.0.0.1:" << (listenPort ? listenPort : 1) << "\"\n"
          << "tokens = \"" << tokensPath << "\"\naudit = \"" << auditPath << "\"\n"
          << "reconnect_min_ms = 50\nreconnect_max_ms = 400\n";
        auto room = [&](const std::string& id, int port, const std::string& groups) {
            v << "[[room]]\nid = \"" << id << "\"\nlink = \"tcp 127.0.0.1:" << port << "\"\n"
              << "groups = [" << groups << "]\n";
        };
        for (int i = 0; i < kLinked; ++i) {
            room("r" + std::to_string(i), sims[size_t(i)]->Port(),
                 i < 5 ? "\"all\", \"floor1\"" : "\"all\"");
            if (i == 0) v << "caps = { \"Out*.voice.mix.music\" = 80 }\n";
        }
        room("absent", absentPort_, "\"floor1\"");
        room("flaky", flaky->Port(), "");
        room("locked", locked->Port(), "");
        return v.str();
    }

    // The service in this process, every room in the state it will stay in; `more` is added
    // to the venue file.
    std::unique_ptr<VenueService> StartService(const std::string& more = {}) {
        auto config = VenueConfig::Parse(VenueFile() + more, "rig.toml");
        EXPECT_TRUE(config) << config.error();
        auto service = VenueService::Create(config.value(), FastRoomOptions());
        EXPECT_TRUE(service) << service.error();
        std::string error;
        EXPECT_TRUE(service.value()->Start(&error, 0)) << error;
        Venue& v = service.value()->Rooms();
        EXPECT_TRUE(WaitFor(
            [&] {
                for (Room* r : v.Rooms()) {
                    const RoomState want = r->Id() == "absent"   ? RoomState::Lost
                                           : r->Id() == "locked" ? RoomState::Locked
                                                                 : RoomState::Linked;
                    if (r->State() != want) return false;
                }
                return true;
            },
            10000));
        return std::move(service.value());
    }

    std::vector<nlohmann::json> AuditLines() const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(auditPath);
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

    std::vector<std::unique_ptr<SimService>> sims;
    std::unique_ptr<SimService> flaky, locked;
    std::string tokensPath, auditPath;

  private:
    kv90::test::TestDir dir_;
    int absentPort_ = 0;
};

} // namespace kv90::venue::test
