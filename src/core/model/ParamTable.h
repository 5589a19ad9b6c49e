// Every parameter of the box by name: one row per value a user can read or set, with its
// path, the model's change notice it belongs to, its kind, stored range and unit, and how it
// is read from and stored into the model. The command-line tool, the undo history and any
// other front end address parameters through this table; the model's setters stay the only
// way a value reaches the box (ParamSetters.h).
//
// Paths: "<place>.<parameter>[.<part>]", lower case apart from the channel names the window
// uses: InA, InB (microphones), InC (music), Out1..Out4 (outputs), echo, reverb, mic (both
// microphones), effect (the effect return), mute, system. Bands count from 1 as the window
// shows them ("InA.band.3.gain"); the outputs' equaliser and mix exist once per output set
// ("Out1.voice.band.2.freq", "Out1.dance.mix.music"). docs/parameters.md lists them all.
#pragma once

#include "model/ModelObserver.h"
#include "model/ParamTree.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv90 {

class LUnitControl;

enum class ParamKind : uint8_t { Number, Choice, Switch };

// The output set a row of Out1..Out4 belongs to (the model edits the one hiMode selects).
enum class OutputSet : uint8_t { None, Voice, Dance };

struct ParamRow {
    std::string path;
    ParamKey key; // the change notice the model gives for it; undo restores by it
    ParamKind kind = ParamKind::Number;
    Display display = Display::Plain;
    int min = 0, max = 0; // stored range, step 1
    OutputSet set = OutputSet::None;
    // Where the value lives in the image ("inputs[0].slots[3].gain"), and the bit of that
    // word for flags; empty for the editor's own band bypass flags.
    std::string field;
    int bit = -1;
    std::function<int(const LUnitControl&)> read;
    // Stores without sending or announcing (ParamSetters.h sends).
    std::function<void(LUnitControl&, int)> store;
    // The default a fresh model holds.
    int Default() const;
};

class ParamTable {
  public:
    static const ParamTable& Get();

    const std::vector<ParamRow>& Rows() const { return rows_; }
    const ParamRow* Find(std::string_view path) const;
    // Paths matching a pattern whose '*' stands for any text within one segment
    // ("InA.band.*.gain", "Out*.mute"), in table order.
    std::vector<const ParamRow*> Match(std::string_view pattern) const;
    // The rows a change notice covers, of the output set the model edits now.
    std::vector<const ParamRow*> RowsOf(const ParamKey& key, const LUnitControl& model) const;

  private:
    ParamTable();
    std::vector<ParamRow> rows_;
};

// The model's active output set: hiMode Voice edits the voice set, Auto and Dance the dance set.
OutputSet ActiveSet(const LUnitControl& model);

// True when `pattern` (with '*' per segment) matches `path`.
bool PathMatches(std::string_view pattern, std::string_view path);

} // namespace kv90
