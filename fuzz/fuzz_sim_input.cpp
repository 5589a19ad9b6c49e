// The simulator's input: any bytes, in reads of any size, through the box and through a
// link end with faults, as a client on TCP or the pseudo-terminal would send them.
#include "sim/SimBox.h"
#include "sim/SimEndpoint.h"
#include "sim/SimFaults.h"

using namespace kv90;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t chunk = 1 + data[0];
    SimFaultOptions options;
    options.corrupt = (data[1] & 1) ? 0.2 : 0;
    options.drop = (data[1] & 2) ? 0.2 : 0;
    options.seed = data[1];
    data += 2;
    size -= 2;

    SimBox box;
    SimFaults faults(options);
    SimEndpoint end(box, faults);
    const auto now = SimEndpoint::Clock::now();
    for (size_t at = 0; at < size; at += chunk) {
        const std::span<const uint8_t> piece(data + at, std::min(chunk, size - at));
        (void)box.Feed(piece);
        end.Receive(piece, now);
        (void)end.TakeDue(now + std::chrono::hours(1));
        if (box.TakeResetRequest()) box.PowerOn();
    }
    return 0;
}
