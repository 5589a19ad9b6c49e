// One simulated room shared by everyone at once through the controller's shared port: two
// editor windows (offscreen, over TCP as `kv90mix-editor --tcp` links), the command-line tool
// run again and again, and an HTTP client changing values, for a seeded run. Nobody's link may
// drop, every change must end in the box, the room's model must equal the box at the end, and
// the WebSocket stream must tell of every edit made in the editors.
//
// KV90MIX_SHARE_SEED repeats a run (the seed is printed); KV90MIX_SHARE_SECONDS sets its length
// (60 s by default; a few minutes for a soak).
#include "ShareTestKit.h"
#include "WsClient.h"
#include "editor/EditorOptions.h"
#include "editor/EditorSession.h"
#include "editor/MainWindow.h"
#include "link/TransportChannels.h"
#include "model/ParamPaths.h"
#include "support/TestDir.h"
#include "venue/VenueService.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSlider>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace kv90::venue::test {
namespace {

using nlohmann::json;

constexpr const char* kToken = "installer-secret-0123456789";

long EnvNumber(const char* name, long otherwise) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : otherwise;
}

// The box's rows and their values in a model, for comparing models and noting what changed.
std::vector<int> Values(const LUnitControl& model) {
    std::vector<int> values;
    for (const ParamRow& row : ParamTable::Get().Rows())
        values.push_back(row.read(model));
    return values;
}

// An editor window linked to the room's shared port as an installer's is: real transports,
// no serial ports or USB, and the editor's own link timings (only the start is not delayed).
// Its edits move sliders of its own; what each edit changed in its model is noted in order.
class Editor {
  public:
    Editor(int port, QStringList sliders)
        : sliders_(std::move(sliders)), channels_([port] {
              TransportChannels::Config c;
              c.netPort = quint16(port);
              c.serialSource = [] { return std::vector<SerialPort>{}; };
              c.useHid = false;
              return c;
          }()) {
        EditorOptions o;
        o.channels = &channels_;
        o.linkIp = 0x7F000001u;
        o.port = uint16_t(port);
        o.language = Language::English;
        o.timings.startConnect = o.timings.runConnect = o.timings.scanStep = 1;
        o.timings.processShow = 1;
        window = std::make_unique<MainWindow>(o);
        QObject::connect(&window->Signals(), &EditorSignals::LinkReadySignal, [this] { ++ready; });
        QObject::connect(&window->Signals(), &EditorSignals::LinkBrokenSignal,
                         [this] { ++broken; });
        QObject::connect(&window->Signals(), &EditorSignals::UnlinkedSignal,
                         [this] { ++unlinked; });
        window->show();
    }
    ~Editor() { window.reset(); }

    LinkManager& Link() { return window->Session().Link(); }
    const LUnitControl& Model() { return window->Session().Model(); }

    // Links (again) and waits for the box's settings to be read; settings the box has not
    // seen are given up for the box's.
    bool LinkAndRead() {
        const int before = ready;
        window->StartLinking();
        const bool done = WaitFor(
            [&] {
                if (auto* q = window->findChild<QDialog*>("fmLinkChoice"); q && q->isVisible())
                    q->findChild<QPushButton*>("btnRead")->click();
                return ready > before;
            },
            15000);
        seen_ = Values(Model());
        return done;
    }
    // Unlinks with the link button, as a user does.
    bool Unlink() {
        window->findChild<QPushButton*>("rzbMenuLink")->click();
        return WaitFor([&] { return !Link().HasTransport(); }, 5000);
    }

    // Every frame sent so far has been answered.
    bool Quiet() { return !Link().AwaitingAnswers(); }

    void Edit(std::mt19937& rng) {
        QSlider* s = window->findChild<QSlider*>(sliders_[int(rng() % uint32_t(sliders_.size()))]);
        ASSERT_NE(s, nullptr);
        const int span = s->maximum() - s->minimum() + 1;
        int v = s->minimum() + int(rng() % uint32_t(span));
        if (v == s->value()) v = v == s->maximum() ? s->minimum() : v + 1;
        s->setValue(v);
        const auto& rows = ParamTable::Get().Rows();
        const std::vector<int> now = Values(Model());
        for (size_t i = 0; i < rows.size(); ++i)
            if (now[i] != seen_[i] && HeldByBox(rows[i])) edits.emplace_back(rows[i].path, now[i]);
        seen_ = now;
    }

    std::unique_ptr<MainWindow> window;
    std::vector<std::pair<std::string, int>> edits; // path, stored value; in order
    int ready = 0, broken = 0, unlinked = 0;
    QElapsedTimer due; // the next edit once this has run out
    int waitMs = 0;

  private:
    QStringList sliders_;
    TransportChannels channels_;
    std::vector<int> seen_;
};

// Values one writer sets: its paths, and the last value of each it set.
struct Writer {
    explicit Writer(std::vector<std::string> p) : paths(std::move(p)) {}
    std::vector<std::string> paths;
    std::map<std::string, int> last;
    std::vector<std::string> failures;
};

TEST(SharedRoomTest, TwoEditorsTheToolAndTheApiWorkOneRoomTogether) {
    const auto seed = uint32_t(EnvNumber("KV90MIX_SHARE_SEED", long(std::random_device{}())));
    const long seconds = EnvNumber("KV90MIX_SHARE_SECONDS", 60);
    std::cout << "[   SEED   ] KV90MIX_SHARE_SEED=" << seed << " for " << seconds << " s"
              << std::endl;
    ::testing::Test::RecordProperty("seed", std::to_string(seed));
    std::mt19937 rng(seed);

    kv90::test::TestDir dir("shared-room");
    SimConfig box;
    box.presets = 3;
    SimService sim(SimFaultOptions{}, box);
    const std::string tokens = dir.File("tokens");
    std::ofstream(tokens) << "setup installer " << kToken << "\n";
    ::chmod(tokens.c_str(), 0600);
    const int sharePort = FreePort();
    std::ostringstream v;
    v << "[service]\nlisten = \"127.0.0.1:1\"\ntokens = \"" << tokens << "\"\n"
      << "reconnect_min_ms = 50\nreconnect_max_ms = 400\n"
      << "[[room]]\nid = \"r0\"\nlink = \"tcp 127.0.0.1:" << sim.Port() << "\"\n"
      << "share = \"127.0.0.1:" << sharePort << "\"\n";
    auto config = VenueConfig::Parse(v.str(), "shared.toml");
    ASSERT_TRUE(config) << config.error();
    auto made = VenueService::Create(config.value(), ShareRoomOptions());
    ASSERT_TRUE(made) << made.error();
    std::unique_ptr<VenueService> service = std::move(made.value());
    std::string error;
    ASSERT_TRUE(service->Start(&error, 0)) << error;
    Room* room = service->Rooms().Find("r0");
    ASSERT_TRUE(WaitFor([&] { return room->State() == RoomState::Linked; }, 10000));
    int roomDrops = 0;
    QObject::connect(room, &Room::stateChanged, [&](RoomState s) {
        if (s != RoomState::Linked) ++roomDrops;
    });

    WsClient ws(service->Port(), kToken);
    ASSERT_TRUE(ws.WaitFor("ready"));
    ws.Say({{"type", "subscribe"}, {"rooms", {"r0"}}});
    ASSERT_TRUE(ws.WaitFor("subscribed"));

    // Each writer has parameters of its own, carried by frames of their own: an editor sends
    // the whole frame of what it edits as its model holds it, so a value another writer had
    // changed in the same frame would be set back.
    Editor a(sharePort, {"isGainInA", "isGainInB", "isRvbTime", "isRvbPreDelay"});
    Editor b(sharePort, {"isDvdGain", "isBgmGain", "isEchoGain", "isLDelayOut1"});
    ASSERT_TRUE(a.LinkAndRead());
    ASSERT_TRUE(b.LinkAndRead());
    const std::vector<int> aAtLink = Values(a.Model());
    Writer api({"mic.volume", "Out2.voice.mix.music", "reverb.level", "Out4.voice.mix.echo"});
    Writer tool({"InC.keyshift", "effect.volume"});

    // The tool's round: edits, reads, and a whole-box backup that the others must wait out.
    QProcess cli;
    int cliRuns = 0, backups = 0;
    std::optional<std::pair<std::string, int>> cliSetting;
    auto startTool = [&] {
        std::vector<std::string> args;
        cliSetting.reset();
        switch (cliRuns % 5) {
        case 0:
        case 2: {
            const std::string& path = tool.paths[size_t(cliRuns % 5 / 2)];
            const ParamRow& row = Row(path);
            const int value = row.min + int(rng() % uint32_t(row.max - row.min + 1));
            cliSetting = {path, value};
            args = {"set", path + "=" + std::to_string(value), "--raw"};
            break;
        }
        case 1:
            args = {"info"};
            break;
        case 3:
            args = {"get", "mic.volume", "--raw"};
            break;
        default:
            args = {"backup", dir.File("backup.unt")};
            ++backups;
            break;
        }
        ++cliRuns;
        cli.setProperty("args", QString::fromStdString(args[0]));
        cli.start(KV90MIX_PATH, ToolArguments(sharePort, args));
    };
    auto toolEnded = [&] {
        if (cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0) {
            tool.failures.push_back(cli.property("args").toString().toStdString() + ": " +
                                    cli.readAllStandardError().toStdString());
        } else if (cliSetting) {
            tool.last[cliSetting->first] = cliSetting->second;
        }
    };

    QElapsedTimer clock, apiDue;
    clock.start();
    apiDue.start();
    int apiChanges = 0;
    for (Editor* e : {&a, &b})
        e->due.start();
    startTool();
    while (clock.elapsed() < seconds * 1000) {
        for (Editor* e : {&a, &b}) {
            if (!e->Quiet() || e->due.elapsed() < e->waitMs) continue;
            e->Edit(rng);
            e->due.start();
            e->waitMs = 10 + int(rng() % 60);
        }
        if (apiDue.elapsed() >= 250) {
            const std::string& path = api.paths[rng() % api.paths.size()];
            const int value = int(rng() % 101);
            const HttpResult r = Http(int(service->Port()), "PATCH", "/api/v1/rooms/r0/params",
                                      kToken, json{{path, value}}.dump());
            if (r.status == 200)
                api.last[path] = value;
            else
                api.failures.push_back(path + ": " + std::to_string(r.status) + " " + r.Detail());
            ++apiChanges;
            apiDue.start();
        }
        if (cli.state() == QProcess::NotRunning) {
            toolEnded();
            startTool();
        }
        kv90::test::PumpFor(5);
    }
    ASSERT_TRUE(WaitFor([&] { return cli.state() == QProcess::NotRunning; }, 60000));
    toolEnded();
    ASSERT_TRUE(WaitFor([&] { return a.Quiet() && b.Quiet(); }, 10000));
    kv90::test::PumpFor(500);

    std::cout << "[  FIGURES ] editor edits " << a.edits.size() << " + " << b.edits.size()
              << ", API changes " << apiChanges << ", tool runs " << cliRuns << " (" << backups
              << " backups), stream messages " << ws.got.size() << std::endl;
    ASSERT_GT(a.edits.size(), 20u);
    ASSERT_GT(b.edits.size(), 20u);

    // Nobody's link dropped.
    for (Editor* e : {&a, &b}) {
        EXPECT_EQ(e->ready, 1);
        EXPECT_EQ(e->broken, 0);
        EXPECT_EQ(e->unlinked, 0);
        EXPECT_TRUE(e->Link().IsLinked());
    }
    EXPECT_EQ(roomDrops, 0);
    EXPECT_FALSE(ws.closed);
    for (const Writer* w : {&api, &tool})
        for (const std::string& f : w->failures)
            ADD_FAILURE() << f;

    // The stream told of every editor edit, in the order made, and of nothing else on those
    // paths.
    std::map<std::string, std::vector<int>> edited, streamed;
    for (Editor* e : {&a, &b})
        for (const auto& [path, stored] : e->edits)
            edited[path].push_back(stored);
    for (const json& m : ws.got)
        if (m["type"] == "param" && edited.count(m["path"]))
            streamed[m["path"]].push_back(m["stored"].get<int>());
    for (const auto& [path, values] : edited)
        EXPECT_EQ(streamed[path], values) << path;

    // Every change ended in the room's model: the last value of each writer's paths.
    std::map<std::string, int> expected = api.last;
    expected.insert(tool.last.begin(), tool.last.end());
    for (const auto& [path, values] : edited) {
        EXPECT_TRUE(!api.last.count(path) && !tool.last.count(path)) << path << " shared";
        expected[path] = values.back();
    }
    for (const auto& [path, value] : expected)
        EXPECT_EQ(room->Read(Row(path)), value) << path;

    // An attached editor still shows what it read at its link, whatever the API changed
    // since; it shows the box as it is once it reads again (here: linked again).
    const auto& rows = ParamTable::Get().Rows();
    const std::vector<int> aBefore = Values(a.Model());
    for (const std::string& path : api.paths) {
        const size_t i = size_t(&Row(path) - rows.data());
        EXPECT_EQ(aBefore[i], aAtLink[i]) << path;
    }
    ASSERT_TRUE(a.Unlink());
    ASSERT_TRUE(a.LinkAndRead());
    const std::vector<int> roomValues = Values(room->Model());
    const std::vector<int> aValues = Values(a.Model());
    for (size_t i = 0; i < rows.size(); ++i)
        if (HeldByBox(rows[i])) {
            EXPECT_EQ(aValues[i], roomValues[i]) << rows[i].path;
        }

    // The room's model equals the box, row by row.
    kv90::test::PumpFor(200);
    const std::vector<int> model = Values(room->Model());
    service.reset();
    sim.Stop();
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(BoxValue(sim.Box(), rows[i].path), model[i]) << rows[i].path;
    for (const auto& [path, value] : expected)
        EXPECT_EQ(BoxValue(sim.Box(), path), value) << path;
}

} // namespace
} // namespace kv90::venue::test
