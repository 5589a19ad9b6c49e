/*
 * Recomputes the response curves from the session's model one channel at a time, then copies three
 * finished totals onto the gain page's plots.
 */
#include "editor/Curves.h"

#include "editor/EditorSession.h"
#include "response/ChannelResponse.h"
#include "response/ResponseColours.h"

namespace kv90 {

void Curves::RebuildChannel(int channel) {
    BuildChannelResponse(session_.Model(), channel, session_.PlotOf(channel));
}

void Curves::RebuildAll() {
    for (int ch = 0; ch < kChannelCount; ++ch)
        RebuildChannel(ch);
    // This comes after the loop because the mirrors copy totals that it has just rebuilt;
    // RebuildChannel on its own does not update them.
    RefreshGainMirrors();
}

void Curves::RefreshGainMirrors() {
    struct Mirror {
        int plot;
        int source;
    };
    const Mirror mirrors[] = {
        {EditorSession::kGainMusicPlot, 2},
        {EditorSession::kGainMicPlot, gainPageMicB ? 1 : 0},
        {EditorSession::kGainEffectPlot, gainPageReverb ? 8 : 7},
    };
    for (const Mirror& m : mirrors) {
        Plot& mirror = session_.PlotOf(m.plot);
        mirror.CopyTotalFrom(session_.PlotOf(m.source));
        mirror.DrawSection(0, kSkyBlue);
    }
}

} // namespace kv90
