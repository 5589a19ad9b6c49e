/*
 * Writes single parameters into a model and has the model's setters send them. RestoreParam and
 * most of SetParam share one sequence: take the key's present values, put the new ones into the
 * model through the rows' store functions, then let Commit call the setter. Commit reads what it
 * sends back from the model, so the store has to come first. Single echo words leave SetParam by a
 * route of their own.
 */
#include "model/ParamSetters.h"

#include "model/LUnitControl.h"
#include "model/ReverbWords.h"

namespace kv90 {

namespace {

ChannelIndex Ch(const ParamKey& key) {
    return ChannelIndex(key.channel);
}

// Sends the parameter of `key` as the model holds it, through its setter. `before` holds the
// key's values before they were stored (the echo sends its mode words only when they moved).
void Commit(LUnitControl& m, const ParamKey& key, const std::vector<int64_t>& before) {
    // Families without a channel carry -1, which becomes 255 here; their cases do not use ch.
    const ChannelIndex ch = Ch(key);
    switch (key.family) {
    case ParamFamily::Band:
        return m.SetBand(ch, key.index, m.GetBand(ch, key.index).gainFreq,
                         m.GetBand(ch, key.index).qType, m.GetBandBypass(ch, key.index), false);
    case ParamFamily::LowCut:
        return m.SetLowCut(ch, m.GetLowCut(ch).gainFreq, m.GetLowCut(ch).qType, false);
    case ParamFamily::HighCut:
        return m.SetHighCut(ch, m.GetHighCut(ch).gainFreq, m.GetHighCut(ch).qType);
    case ParamFamily::Gain:
        return m.SetGain(ch, m.GetGain(ch));
    case ParamFamily::Limit:
        return m.SetLimit(ch, m.GetLimit(ch));
    case ParamFamily::Volume:
        return m.SetVolume(ch, m.GetVolume(ch));
    case ParamFamily::PreGain:
        return m.SetPreGain(key.index, m.GetPreGain(key.index));
    case ParamFamily::Mix:
        return m.SetMix(ch, key.index, m.GetMix(ch, key.index));
    case ParamFamily::Comp: {
        // One command carries all four compressor values, so changing one row sends the other
        // three as they stand.
        const CompValues c = m.GetComp(ch);
        return m.SetComp(ch, c.ratio, c.attack, c.release, c.threshold);
    }
    case ParamFamily::Delay:
        return m.SetDelay(DelayLine(key.index), m.GetDelay(DelayLine(key.index)));
    case ParamFamily::Polarity:
        return m.SetPolarity(ch, m.GetPolarity(ch) ? 1 : 0);
    case ParamFamily::Agc:
        return m.SetAgc(m.image.voiceOutputs[2].agc);
    case ParamFamily::Gate:
        return m.SetGate(ch, m.GetGate(ch));
    case ParamFamily::Fbt:
        return m.SetFbt(ch, m.image.inputs[key.channel].fbtLevel);
    case ParamFamily::MicExciter:
        return m.SetMicExciter(ch, m.image.inputs[key.channel].exciterMode);
    case ParamFamily::ExciterBand: {
        const InputRecord& in = m.image.inputs[key.channel];
        // Index 0 is the low band and any other the high one, as the table's ExciterBand keys
        // number them.
        const bool low = key.index == 0;
        return m.SetExciterBand(ch, key.index, low ? in.exciterLowGain : in.exciterHighGain,
                                low ? in.exciterLowFreq : in.exciterHighFreq, true);
    }
    case ParamFamily::BbeMode:
        return m.SetBbeMode(m.image.inputs[2].exciterMode);
    case ParamFamily::KeyShift:
        return m.SetKeyShift(m.image.inputs[2].keyShift);
    case ParamFamily::MusicSource:
        return m.SetMusicSource(m.image.inputs[2].musicSource);
    case ParamFamily::Reverb: {
        const ReverbWord word = ReverbWord(key.index);
        return SetReverbWord(m, word, ReverbWordValue(m.image.effects, word));
    }
    case ParamFamily::Echo: {
        // Rows in table order: ... mode, stereo last.
        const EffectRecord& e = m.image.effects;
        // The last two values are echoType and echoStereo. If they were 0 and 1 and the model now
        // holds 1 and 1, type is true and stereo false. With fewer than two values nothing can be
        // compared, so both count as moved.
        const size_t n = before.size();
        const bool type = n < 2 || before[n - 2] != e.echoType;
        const bool stereo = n < 2 || before[n - 1] != e.echoStereo;
        m.Announce(key);
        return m.SendEcho(type, stereo);
    }
    case ParamFamily::Mute:
        return m.SetMute(MuteTarget(key.index), m.GetMute(MuteTarget(key.index)));
    case ParamFamily::HiMode:
        return m.SetHiMode(m.image.system.hiMode);
    case ParamFamily::MicEqBypass:
        return m.SetMicEqBypass(m.image.system.micEqBypass);
    case ParamFamily::EqBypass:
        return m.SetEqBypass(ch, (m.image.system.eqBypassMask >> key.channel & 1) != 0);
    // The same three families RestoresByKey turns down; the two lists have to stay alike.
    case ParamFamily::MicRouting:
    case ParamFamily::PresetName:
    case ParamFamily::PresetTable:
        return;
    }
}

} // namespace

std::optional<std::string> SetParam(LUnitControl& m, const ParamRow& row, int stored) {
    if (stored < row.min || stored > row.max)
        return row.path + ": " + std::to_string(stored) + " is out of range; it runs from " +
               std::to_string(row.min) + " to " + std::to_string(row.max);
    // Rows without a set pass whichever set is active, and system.outputset is one of them, so the
    // switch the message asks for is always accepted.
    if (row.set != OutputSet::None && row.set != ActiveSet(m))
        return row.path + ": the box runs the " +
               std::string(row.set == OutputSet::Voice ? "dance" : "voice") +
               " output set now; choose the " +
               std::string(row.set == OutputSet::Voice ? "voice" : "dance") +
               " set first (system.outputset)";
    // Single echo words go out on their own side; the mode and mono/stereo switch as their
    // buttons do (the box resets repeats and delays on either).
    if (row.key.family == ParamFamily::Echo) {
        // Not stored here: the setter gets the new value while the model still holds the old one.
        if (row.display == Display::EchoType) {
            m.SetEchoType(stored);
            return std::nullopt;
        }
        if (row.display == Display::EchoStereo) {
            m.SetEchoStereo(stored);
            return std::nullopt;
        }
        // Store first, because SendEchoSide is told only the side and not the value. True is the B
        // side; the pre-delay, level and direct words go with false, like the A words.
        row.store(m, stored);
        m.Announce(row.key);
        m.SendEchoSide(row.path == "echo.delay.b" || row.path == "echo.repeat.b");
        return std::nullopt;
    }
    const std::vector<int64_t> before = ParamValues(m, row.key);
    row.store(m, stored);
    Commit(m, row.key, before);
    return std::nullopt;
}

bool RestoresByKey(ParamFamily family) {
    return family != ParamFamily::MicRouting && family != ParamFamily::PresetName &&
           family != ParamFamily::PresetTable;
}

std::vector<int64_t> ParamValues(const LUnitControl& m, const ParamKey& key) {
    std::vector<int64_t> values;
    if (!RestoresByKey(key.family)) return values;
    // Values come in table order and, for outputs, from the set active in m. RestoreParam pairs
    // them with rows by position and Commit finds the echo's mode words at the end, so this order
    // matters.
    for (const ParamRow* r : ParamTable::Get().RowsOf(key, m))
        values.push_back(r->read(m));
    return values;
}

void RestoreParam(LUnitControl& m, const LUnitControl& from, const ParamKey& key) {
    if (!RestoresByKey(key.family)) return;
    const std::vector<int64_t> v = ParamValues(from, key);
    // Taken before the store loop: it decides whether anything is sent, and it lets Commit see
    // which echo mode words moved.
    const std::vector<int64_t> before = ParamValues(m, key);
    if (v.empty() || v == before) return;
    const std::vector<const ParamRow*> rows = ParamTable::Get().RowsOf(key, m);
    // Values pair with rows by position. Those of an output come from the set active in `from` and
    // go to the set active in m, so the two models must agree on hiMode for a voice value to reach
    // a voice row. The values were read as int, so the cast loses nothing.
    for (size_t i = 0; i < rows.size() && i < v.size(); ++i)
        rows[i]->store(m, int(v[i]));
    Commit(m, key, before);
}

} // namespace kv90
