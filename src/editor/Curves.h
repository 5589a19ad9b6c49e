// The response curves of the window's twelve plots, rebuilt from the model: a channel's bands
// and cut filters, and the gain page's three mirrors of the music, microphone and effect totals.
#pragma once

namespace kv90 {

class EditorSession;

class Curves {
  public:
    explicit Curves(EditorSession& session) : session_(session) {}

    // Bands, cut filters and total of channel 0..8, drawn on its plot.
    void RebuildChannel(int channel);
    void RebuildAll();
    // The gain page's plots: music, mic A or B, echo or reverb.
    void RefreshGainMirrors();

    bool gainPageMicB = false;
    bool gainPageReverb = false;

  private:
    EditorSession& session_;
};

} // namespace kv90
