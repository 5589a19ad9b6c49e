// What a class of the link that runs its own sequences needs of the sequence machinery: which
// sequence is under way, its begin and end, and the news that a reply moved it on. The link
// manager keeps the one sequence under way and its watch; such a class begins and ends its
// sequences through this.
#pragma once

#include "link/LinkSequence.h"
#include "link/SequenceDeadline.h"

#include <optional>
#include <string>
#include <utility>

namespace kv90 {

class SequenceControl {
  public:
    virtual std::optional<Sequence> Active() const = 0;
    // `size` bounds how long it may take; none: the default of its kind.
    virtual void Begin(Sequence sequence, std::optional<SequenceSize> size) = 0;
    virtual void End(Outcome outcome, std::string reason, std::string sid) = 0;
    // A reply moved the sequence on: its stall watch starts again.
    virtual void Progressed() = 0;
    // The sequence ends once the box has answered every frame sent so far.
    virtual void EndWhenAnswered() = 0;

    // A sequence that cannot start reports so at once.
    bool FailAtOnce(Sequence sequence, std::string reason, std::string sid = {}) {
        Begin(sequence, std::nullopt);
        End(Outcome::Failed, std::move(reason), std::move(sid));
        return false;
    }

  protected:
    ~SequenceControl() = default;
};

} // namespace kv90
