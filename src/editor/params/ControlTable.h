// The controls of the window's pages as data: one row per control, one row per section
// (the framed groups a page's parameter area is made of). Pages are built from these tables;
// handlers find their controls by the row's name, as the box's editors always have. A row bound
// to a parameter (ControlRow::param) needs no handler: the binder shows and edits it.
#pragma once

#include "model/ParamIds.h"

#include <string>
#include <vector>

namespace kv90 {

enum class ControlKind {
    Slider,       // horizontal trackbar (is...)
    Fader,        // vertical trackbar (is...): gains, volumes, mixes
    ValueBox,     // read-only value text (cvd...)
    EditBox,      // typed value (cvd..., ed...)
    Label,        // caption (lb...)
    PushButton,   // rzb..., rzs..., bStore
    ToggleButton, // button that stays down (rzb...: mutes, polarity, gate, bypass)
    RadioButton,  // one of a group (rzb...: feedback level, input select, echo mode)
    PowerButton,  // lamp button (vrb...)
    Led,          // rectangle LED (ilr...)
    Counter,      // hidden up-down counter holding an integer (ud...)
    UpDown,       // up-down arrows beside an edit (udOut3Agc)
    Combo,        // drop-down list (rzc...)
    BandEditor,   // band table (peq...)
    BandButton,   // band selector beside a band table row (rzbEq<n>...)
    LevelBar,     // level meter with its scale labels (pb...)
};

// When a trackbar bound to a parameter sends what it shows.
enum class SendWhen {
    Moved,            // every move
    Released,         // slow commands: once, when the key or mouse button is let go
    MovedAndReleased, // every move, and once more when let go
};

// The parameter of the model's table (src/core/model/ParamTable.h) a control shows and edits;
// an empty path leaves the control to a handler of its own. Every control of one path is a
// mirror of the others (params/ParamBinder.h).
struct ParamBinding {
    // "InC.gain"; "Out1.*.mix.mic" for a value of each output set: the set in use is shown.
    std::string path;
    // The value's text (a value field's text, a trackbar's tooltip); none: the table's.
    std::string (*text)(int stored) = nullptr;
    // A trackbar moved above the value of this path stops there (a gain below its limiter).
    std::string cap;
    SendWhen send = SendWhen::Moved;
};

struct ControlRow {
    std::string name; // objectName
    ControlKind kind = ControlKind::Label;
    std::string section; // objectName of the section it sits in
    int row = 0, col = 0, rowSpan = 1, colSpan = 1;
    int min = 0, max = 0, value = 0, pageStep = 1; // trackbars, counters
    std::string key;                // caption key (SID_...), looked up in the current language
    std::string text;               // caption that is the same in every language ("VOD", "+", "1")
    int tag = -1;                   // channel, code or index the handlers read
    int group = -1;                 // radio group (the buttons of one group exclude each other)
    std::vector<std::string> items; // combo items
    int width = 0;                  // fixed width in pixels, 0: the layout decides
    bool small = false;             // a caption in the small face (dense columns)
    ParamBinding param;             // the parameter it shows, if any
};

struct SectionRow {
    std::string name;   // objectName of the frame
    std::string key;    // title key; empty: no title
    int column = 0;     // sections with the same column stack top to bottom
    int stretch = 0;    // share of spare width of its column
    bool framed = true; // false: a plain container
    std::string stack;  // sections naming the same stack share one place, one in front
};

struct PageTable {
    int page = 0; // PageIndex
    std::vector<SectionRow> sections;
    std::vector<ControlRow> controls;
};

// "In" + 'A'..'C' for channels 0..2, "Out" + '1'..'6' for channels 3..8.
std::string ChannelSuffix(int channel);
inline std::string ChannelSuffix(ChannelIndex c) {
    return ChannelSuffix(ToInt(c));
}

// The page tables: the channel pages 0..6, the effect page 7, the gain page 8, and the
// window's bottom strip (page -1).
PageTable MicPageTable(ChannelIndex mic);
PageTable MusicPageTable();
PageTable OutputPageTable(ChannelIndex output);
PageTable EffectPageTable();
PageTable GainPageTable();
PageTable BottomStripTable();
PageTable PageTableOf(int page);

} // namespace kv90
