/*
 * Extends the plain editor's type list at its end, so types 0 to 4 keep their meaning and the
 * all-pass types are 5 and 6.
 */
#include "TMyPEQAllpass.h"

namespace kv90 {

TMyPEQAllpass::TMyPEQAllpass(QWidget* parent)
    : TMyPEQGain(parent, Traits{50,
                                {" Peak       ", " Low Shelf  ", " High Shelf ", " Low Cut    ",
                                 " High Cut   ", " Allpass 1  ", " Allpass 2  "},
                                10,
                                false}) {}

} // namespace kv90
