/*
 * Runs the base band editor with fixed traits: 15 rows, five filter types, 0.5 dB gain steps.
 */
#include "TMyPEQHpLp.h"

namespace kv90 {

TMyPEQHpLp::TMyPEQHpLp(QWidget* parent)
    : TMyPEQGain(parent, Traits{15,
                                {" Peak       ", " Low Shelf  ", " High Shelf ", " Low Cut    ",
                                 " High Cut   "},
                                2,
                                true}) {}

} // namespace kv90
