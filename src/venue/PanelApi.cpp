/*
 * Answers two questions of the panel with JSON: what a token may do, and how a channel's EQ curve
 * runs. CurveAnswer checks the room, the channel, the point count and the link in that order, so a
 * wrong name gets its 404 even while the box is away. It then computes the response over the whole
 * grid from the room's model and picks evenly spaced grid points from it, without interpolating.
 */
#include "venue/PanelApi.h"

#include "model/ParamTable.h"
#include "model/UnitImage.h"
#include "response/ChannelResponse.h"
#include "response/ResponseGrid.h"

#include <cmath>

namespace kv90::venue {

using nlohmann::ordered_json;

namespace {

// The editor's plot starts at this grid position (about 15 Hz) and runs to the grid's end.
constexpr int kPlotFirstPoint = 1030;

// Dividing by a power of ten gives the double nearest the short decimal.
double Rounded(double v, double scale) {
    // With scale 100, 15.0378 becomes 1503.78, then 1504, then 15.04.
    return std::round(v * scale) / scale;
}

} // namespace

Answer CallerAnswer(const Caller& caller, const std::vector<std::string>& staffPaths) {
    ordered_json maySet = ordered_json::array();
    // An installer's answer ignores the staff paths. With another role and an empty list, may_set
    // is an empty array.
    if (caller.role == Role::Installer)
        maySet.push_back("*");
    else
        for (const std::string& p : staffPaths)
            maySet.push_back(p);
    return {200, {{"token", caller.name}, {"role", RoleName(caller.role)}, {"may_set", maySet}}};
}

Answer CurveAnswer(const Venue& venue, const std::string& roomId, const std::string& channel,
                   const QString& pointsText) {
    const Room* room = venue.Find(roomId);
    if (!room) return VenueActions::Problem(404, "no room '" + roomId + "' in this venue");
    int ch = -1;
    // The comparison is exact, including case; the index found is what BuildChannelResponse takes
    // as its channel.
    for (int c = 0; c < kChannelCount; ++c)
        if (channel == kChannelSuffix[c]) ch = c;
    if (ch < 0)
        return VenueActions::Problem(404, "no channel '" + channel +
                                              "': give InA, InB, InC or "
                                              "Out1 to Out6");
    int points = kCurvePointsDefault;
    if (!pointsText.isEmpty()) {
        bool ok = false;
        points = pointsText.toInt(&ok);
        // Two is the least because the spacing below divides by points - 1.
        if (!ok || points < 2 || points > kCurvePointsMax)
            return VenueActions::Problem(
                400, "points: give 2 to " + std::to_string(kCurvePointsMax), "points");
    }
    // A room not linked has no values of its box: a curve from them would be made up.
    if (auto p = room->Usable()) return VenueActions::Problem(p->status, p->reason);

    Plot plot;
    BuildChannelResponse(room->Model(), ch, plot);
    const auto& freq = ResponseGrid::Instance().Frequency();
    const auto& total = plot.Total();
    // Counted in steps, not points, so the last sample falls on the grid's last index.
    const int span = kGridPoints - 1 - kPlotFirstPoint;
    ordered_json list = ordered_json::array();
    for (int i = 0; i < points; ++i) {
        // Adding half the divisor rounds to the nearest grid point. With a span of 10 and 4 points
        // the offsets are 0, 3, 7 and 10. If more points are asked for than the span has steps,
        // some grid points repeat.
        const size_t at = size_t(kPlotFirstPoint + (i * span + (points - 1) / 2) / (points - 1));
        list.push_back({Rounded(freq[at], 100), Rounded(total[at], 1000)});
    }
    ordered_json body = {{"room", room->Id()}, {"channel", channel}};
    // A channel without a bypass row reports false, so the key is present in every curve.
    if (const ParamRow* bypass = ParamTable::Get().Find(channel + ".eqbypass"))
        body["eqbypass"] = room->Read(*bypass) != 0;
    else
        body["eqbypass"] = false;
    body["points"] = list;
    return {200, body};
}

} // namespace kv90::venue
