// The search for the box behind the connection dialog: every candidate in turn (the USB device
// if one is claimed, else the network address; then each serial port), each under a watchdog.
// A box that answers ends the search; when none does, the dialog says "no device". The search
// by itself after a lost link (a relink) runs the same steps without the dialog and also
// tries the network address, since the box may be on either. The scanner owns its timers;
// opening a transport, and what follows a search that found nothing, are the link's business
// and reach it through the hooks.
#pragma once

#include "link/LinkTimings.h"

#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv90 {

class ChannelFactory;
class ConnectionView;

class LinkScanner {
  public:
    enum class Medium { Usb, Net, Serial };
    struct Hooks {
        std::function<void(Medium)> open;                        // the candidate's transport
        std::function<void(const std::string& port)> serialPort; // the port the open will use
        std::function<uint32_t()> linkIp;              // the network address to try (0: none)
        std::function<void()> closeTransport;          // before the next candidate
        std::function<void(bool relink)> nothingFound; // every candidate was tried
        std::function<void()> closeProgress;
        std::function<ConnectionView&()> view;
        std::function<std::string(std::string_view sid)> text;
    };

    LinkScanner(Hooks hooks, ChannelFactory& channels, const LinkTimings& timings);

    // A new search from the first candidate, with the dialog's buttons off while it runs.
    void Restart();
    // The same for the search by itself.
    void RestartRelink() {
        relink_ = true;
        Restart();
    }
    // Whether the candidate tried answered as the box; the next step follows a short pause.
    void Result(bool found);
    // The link broke: after a pause the dialog says so and its buttons work again.
    void LinkBroken();
    bool DeviceFound() const { return found_; }
    // The search under way is a relink's.
    bool Relinking() const { return relink_; }
    // Ends the relink's part: a link was made or the user took over. Says whether a relink's
    // search was under way.
    bool EndRelink() { return std::exchange(relink_, false); }
    // Stops the candidate under way and the steps after it.
    void StopCandidates();

  private:
    struct Candidate {
        Medium medium;
        std::string port;
    };
    void Start();
    void Try();
    void Step();
    void NoDevice(int count);

    Hooks hooks_;
    ChannelFactory& channels_;
    const LinkTimings& t_;
    std::vector<Candidate> candidates_;
    int index_ = 0; // 1-based: the candidate tried last
    bool found_ = false;
    bool relink_ = false;

    QTimer step_;       // the pause before the next candidate
    QTimer watchdog_;   // how long a candidate may take to answer
    QTimer brokenNote_; // the pause before the dialog says the link broke
    QTimer openUsb_, openNet_, openSerial_;
};

} // namespace kv90
