/*
 * Prints an import as text for a person: a headline, one line per filter with the request, the
 * box's values and the error between them, then what was flat, skipped or not applied.
 * WriteEqReport only formats what SnapEqFilters has worked out and changes neither the import nor
 * the model. The small helpers turn slots, band lists and clamp flags into words. Errors in the
 * text or the import are not printed, so those are for the caller to show.
 */
#include "eqfile/EqReport.h"
#include "eqfile/EqNumbers.h"

#include "response/CutDesign.h"

#include <cmath>
#include <cstdio>

namespace kv90 {

namespace {

const char* FormatName(EqFormat f) {
    return f == EqFormat::Rew ? "room-measurement filter settings" : "equaliser configuration";
}

// Bands are shown counting from 1, while EqSnappedFilter::band counts from 0.
std::string Target(const EqSnappedFilter& s) {
    switch (s.slot) {
    case EqSlot::Band:
        return "band " + std::to_string(s.band + 1);
    case EqSlot::LowCut:
        return "low cut";
    case EqSlot::HighCut:
        break;
    }
    return "high cut";
}

// An error too small to print shows as 0, without a sign of rounding noise.
double Tidy(double x) {
    // 0.005 is half of the second decimal: -0.001 would print as "-0.00" and now gives "+0.00".
    return std::abs(x) < 0.005 ? 0.0 : x;
}

// Returned by value, yet its c_str() can go straight into FormatEqLine: the temporary lives until
// the end of the full expression, after the text has been copied.
std::string Clamped(bool clamped) {
    return clamped ? " clamped" : "";
}

std::string Bands(const std::vector<int>& bands) {
    // 0-based indices as 1-based runs: "3, 5-9".
    std::string out;
    for (size_t i = 0; i < bands.size();) {
        size_t j = i;
        // Extends the run while the next index is one higher, so the list must be in ascending
        // order, as SnapEqFilters fills it. Indices 2 and 4 to 8 give "3, 5-9".
        while (j + 1 < bands.size() && bands[j + 1] == bands[j] + 1)
            ++j;
        if (!out.empty()) out += ", ";
        out += std::to_string(bands[i] + 1);
        if (j > i) out += "-" + std::to_string(bands[j] + 1);
        i = j + 1;
    }
    return out;
}

} // namespace

std::string EqSlopeName(SlopeCode slope) {
    // The table has no entry for off, so code 1 is its first. Off is answered before the
    // subtraction, which would otherwise wrap round to a huge index.
    return slope == kSlopeOff ? "off" : std::string(kSlopeTexts[size_t(slope - 1)]);
}

void WriteEqReport(const EqReportContext& c, const EqText& text, const EqImport& import,
                   std::ostream& out) {
    // import.channel must be a valid channel, as it is used as an index without a check.
    const char* channel = kChannelSuffix[import.channel];
    out << channel << (c.set.empty() ? "" : " (" + c.set + " set)") << ": " << import.filters.size()
        << " filter" << (import.filters.size() == 1 ? "" : "s") << " from " << c.source << " ("
        << FormatName(text.format) << ")\n";
    for (const EqSnappedFilter& s : import.filters) {
        const EqFilter& f = s.requested;
        std::string asked = (f.on ? "" : "OFF ") + FormatEqLine("%s %.1f Hz", f.type.c_str(), f.freqHz);
        // The first frequency is the one written in the text. The corner is added because the
        // error further on is measured against it.
        if (f.centreFrequency) asked += FormatEqLine(" (corner %.1f Hz)", s.requestedFreqHz);
        if (s.HasGain()) asked += FormatEqLine(" %+.1f dB", f.gainDb);
        if (s.HasQ() && (f.qGiven || s.slot == EqSlot::Band)) asked += FormatEqLine(" Q %.3g", f.q);

        std::string got;
        // Relative to the request: 1010 Hz set as 1000 Hz shows as -0.99%. A clamped value carries
        // the word, since its error is then more than rounding.
        std::string errors =
            FormatEqLine("freq %+.2f%%%s", Tidy(s.FreqErrorPercent()), Clamped(s.freqClamped).c_str());
        if (s.slot == EqSlot::Band) {
            got = FormatEqLine("%.1f Hz", s.snappedFreqHz);
            if (s.HasGain()) {
                got += FormatEqLine(" %+.1f dB", s.snappedGainDb);
                errors += FormatEqLine(", gain %+.2f dB%s", Tidy(s.GainErrorDb()),
                                 Clamped(s.gainClamped).c_str());
            }
            got += FormatEqLine(" Q %.2f", s.snappedQ);
            errors += FormatEqLine(", Q %+.1f%%%s", Tidy(s.QErrorPercent()), Clamped(s.qClamped).c_str());
            // The wording follows where the result goes: an empty output name means the values
            // were sent, otherwise they were written to a file.
            if (!f.on)
                got += c.output.empty() ? " bypassed (sent flat)"
                                        : " bypassed (flat in the preset file)";
        } else {
            // A cut takes over neither gain nor Q, so only its slope and frequency are shown, with
            // the frequency error alone.
            got = EqSlopeName(s.slope) + FormatEqLine(" at %.1f Hz", s.snappedFreqHz);
        }
        out << "  line " << f.line << " -> " << Target(s) << ": " << asked << " -> " << got << " ("
            << errors << ")\n";
    }
    if (!import.flatBands.empty())
        out << "  band" << (import.flatBands.size() == 1 ? " " : "s ") << Bands(import.flatBands)
            << ": flat (0 dB), not in the file\n";
    if (text.emptyFilters)
        out << "  " << text.emptyFilters << " empty (None) entr"
            << (text.emptyFilters == 1 ? "y" : "ies") << " skipped\n";
    // Depends on the count of Preamp lines and not on the sum, so lines that add up to 0 dB are
    // still mentioned.
    if (text.preampLines)
        out << FormatEqLine("  preamp %+.1f dB in the file is not applied: the box's equaliser has no "
                      "preamp; lower the level by hand\n",
                      text.preampDb);
    out << FormatEqLine("largest difference between the requested and the box's curve, 20 Hz to "
                  "20 kHz: %.2f dB at %.1f Hz\n",
                  import.maxDifferenceDb, import.maxDifferenceHz);
    if (!c.output.empty()) out << "wrote " << c.output << "\n";
}

} // namespace kv90
