// An undo step in words, and the page that shows it: "LR Delay 66.67ms -> 0.00ms" on the main
// output page. Undo and redo say what they changed and switch to that page, so a change on a
// page not shown does not pass unseen.
#pragma once

#include "model/ModelObserver.h"
#include "model/UnitImage.h"

#include <QString>
#include <vector>

namespace kv90 {

class Texts;

class EditDescription {
  public:
    // The step from `from` to `to` (the parameters `keys` name, or everything when `whole`).
    static QString Describe(const UnitImage& from, const UnitImage& to,
                            const std::vector<ParamKey>& keys, bool whole, const Texts& texts);
    // The page (PageIndex) whose controls show `key`; -1 when none does.
    static int PageOf(const ParamKey& key);
};

} // namespace kv90
