/*
 * Builds the plots, takes the caller's channel factory or makes real transports, and gives model,
 * views and factory to the link manager, which a USB monitor then tells of devices arriving and
 * leaving.
 */
#include "editor/EditorSession.h"

#include "link/LinkSafety.h"

namespace kv90 {

namespace {

TransportChannels::Config ChannelConfig(const EditorOptions& o) {
    TransportChannels::Config c;
    c.netPort = o.port;
    c.namedSerialPorts = o.serialPorts;
    // Test and demo runs touch no real USB device.
    c.useHid = !LoopbackOnly();
    return c;
}

} // namespace

EditorSession::EditorSession(const EditorOptions& options, const LinkViews& views,
                             const std::array<PlotSink*, kPlotCount>& sinks) {
    for (int i = 0; i < kPlotCount; ++i)
        plots_[size_t(i)] = std::make_unique<Plot>(sinks[size_t(i)]);
    ChannelFactory* factory = options.channels;
    if (!factory) {
        channels_ = std::make_unique<TransportChannels>(ChannelConfig(options));
        factory = channels_.get();
    }
    link_ = std::make_unique<LinkManager>(model_, views, *factory, options.timings);
    // An installer's box restarts and cables move: the window links again by itself.
    link_->SetAutoRelink(true);
    if (options.linkIp) link_->SetLinkIp(*options.linkIp);
    // With a caller's factory or in loopback mode hid_ stays null and no monitor runs.
    if (!LoopbackOnly() && !options.channels) {
        hid_ = std::make_unique<HidDeviceMonitor>([this](const std::string& path) {
            if (path.empty())
                link_->HidDeviceRemoved();
            else
                link_->HidDeviceArrived();
        });
        hid_->Start();
    }
}

// The monitor goes first because its callback uses link_; the link goes before channels_, whose
// factory it was given.
EditorSession::~EditorSession() {
    hid_.reset();
    link_.reset();
    channels_.reset();
}

} // namespace kv90
