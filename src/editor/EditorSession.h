// What the editor window works on: the parameter model, the transports, the link manager and
// the twelve response holders. Torn down in a safe order: the link first (it closes its
// transport), then the transports, the plots and the model.
#pragma once

#include "editor/EditorOptions.h"
#include "link/HidDeviceMonitor.h"
#include "link/LinkManager.h"
#include "link/TransportChannels.h"
#include "model/LUnitControl.h"
#include "response/Plot.h"

#include <array>
#include <memory>

namespace kv90 {

class EditorSession {
  public:
    // Plot holders: 0..8 the channel plots, 9 the gain page's music, 10 its microphone, 11 its
    // effect plot.
    static constexpr int kPlotCount = 12;
    static constexpr int kGainMusicPlot = 9, kGainMicPlot = 10, kGainEffectPlot = 11;

    EditorSession(const EditorOptions& options, const LinkViews& views,
                  const std::array<PlotSink*, kPlotCount>& sinks);
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    LUnitControl& Model() { return model_; }
    LinkManager& Link() { return *link_; }
    // The real transports; null when the options brought a factory of their own.
    TransportChannels* Channels() { return channels_.get(); }
    Plot& PlotOf(int index) { return *plots_[size_t(index)]; }

  private:
    LUnitControl model_;
    std::array<std::unique_ptr<Plot>, kPlotCount> plots_;
    std::unique_ptr<TransportChannels> channels_;
    std::unique_ptr<LinkManager> link_;
    std::unique_ptr<HidDeviceMonitor> hid_;
};

} // namespace kv90
