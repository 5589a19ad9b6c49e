// What the front-desk panel asks beyond the room API: who the token is and what it may set
// (so the page offers only those controls), and a channel's EQ response curve computed from
// the room's model the way the editor's plot computes it.
#pragma once

#include "venue/TokenStore.h"
#include "venue/Venue.h"
#include "venue/VenueActions.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kv90::venue {

// Points a curve request gives unless it asks otherwise, and the most it may ask.
inline constexpr int kCurvePointsDefault = 256;
inline constexpr int kCurvePointsMax = 4096;

// {"token", "role", "may_set": [patterns]}; an installer may set everything ("*").
Answer CallerAnswer(const Caller& caller, const std::vector<std::string>& staffPaths);

// {"room", "channel", "eqbypass", "points": [[hz, dB], ...]} over the span the editor's plot
// shows; `points` is the query's text (empty for the default).
Answer CurveAnswer(const Venue& venue, const std::string& roomId, const std::string& channel,
                   const QString& points);

} // namespace kv90::venue
