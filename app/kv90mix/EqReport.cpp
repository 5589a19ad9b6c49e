/*
 * Builds one JSON document from the parsed filter list and the snapped import. Each filter shows
 * what was requested, the box value it was snapped to, the error between the two and which values
 * were clamped. Band filters carry gain and Q steps, while cut filters carry a slope instead, so a
 * reader should look at "target" before expecting those keys. Facts about the whole import follow
 * in the outer object.
 */
#include "EqReport.h"

#include "Json.h"

namespace kv90::cli {

void WriteEqReportJson(const EqReportContext& c, const EqText& text, const EqImport& import,
                       std::ostream& out) {
    using Json = nlohmann::ordered_json;
    Json filters = Json::array();
    for (const EqSnappedFilter& s : import.filters) {
        const EqFilter& f = s.requested;
        const bool band = s.slot == EqSlot::Band;
        Json filter = {{"line", f.line},
                       {"on", f.on},
                       {"type", f.type},
                       {"target", band                       ? "band"
                                  : s.slot == EqSlot::LowCut ? "lowCut"
                                                             : "highCut"}};
        // Bands count from 0 in the code and from 1 in the report, so s.band 0 reads as 1;
        // flatBands below is shifted the same way.
        if (band) filter["band"] = s.band + 1;
        Json requested = {{"freqHz", f.freqHz}, {"boxFreqHz", s.requestedFreqHz}};
        if (s.HasGain()) requested["gainDb"] = f.gainDb;
        requested["q"] = f.q;
        Json snapped = {{"freqIndex", s.freqIndex}, {"freqHz", s.snappedFreqHz}};
        Json error = {{"freqPercent", s.FreqErrorPercent()}};
        if (band) {
            snapped.update({{"gainIndex", s.gainIndex},
                            {"gainDb", s.snappedGainDb},
                            {"qIndex", s.qIndex},
                            {"q", s.snappedQ},
                            {"bandType", int(s.type)}});
            // Left out for a type without gain, as "gainDb" is under "requested", though the
            // snapped gain is still listed.
            if (s.HasGain()) error["gainDb"] = s.GainErrorDb();
            error["qPercent"] = s.QErrorPercent();
        } else {
            snapped.update({{"slope", int(s.slope)}, {"slopeText", EqSlopeName(s.slope)}});
        }
        // Holds the names of the clamped values in fixed order: frequency and Q clamped give
        // ["freq", "q"], and none clamped gives an empty array.
        Json clamped = Json::array();
        for (auto [flag, name] : {std::pair{s.freqClamped, "freq"},
                                  std::pair{s.gainClamped, "gain"}, std::pair{s.qClamped, "q"}})
            if (flag) clamped.push_back(name);
        filter.update({{"requested", requested},
                       {"snapped", snapped},
                       {"error", error},
                       {"clamped", clamped}});
        filters.push_back(filter);
    }
    Json flatBands = Json::array();
    for (int b : import.flatBands)
        flatBands.push_back(b + 1);
    // A value that does not apply stays as a null key, so the outer object has the same keys each
    // time: "set" is null when the context's set is empty, "preampDb" when the text had no preamp
    // line.
    const Json doc = {{"channel", kChannelSuffix[import.channel]},
                      {"set", c.set.empty() ? Json() : Json(c.set)},
                      {"source", c.source},
                      {"format", text.format == EqFormat::Rew ? "rew" : "apo"},
                      {"output", c.output},
                      {"filters", filters},
                      {"flatBands", flatBands},
                      {"emptyFilters", text.emptyFilters},
                      {"preampDb", text.preampLines ? Json(text.preampDb) : Json()},
                      {"preampApplied", false},
                      {"maxDifferenceDb", import.maxDifferenceDb},
                      {"maxDifferenceHz", import.maxDifferenceHz}};
    out << JsonText(doc) << "\n";
}

} // namespace kv90::cli
