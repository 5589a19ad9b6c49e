// Damaged, truncated and random input never crashes the box or stops it answering, and the
// fault options do what they say, the same way for the same seed.
#include "protocol/LFrameAssembler.h"
#include "sim/SimBox.h"
#include "sim/SimEndpoint.h"
#include "sim/SimFaults.h"
#include "sim/SimReplyFrame.h"
#include "support/WireClient.h"

#include <gtest/gtest.h>
#include <random>

using namespace kv90;
using namespace kv90::test;
using Clock = SimEndpoint::Clock;
using std::chrono::milliseconds;

namespace {

// Feeds damaged and random bytes to the frame assembler and to a box, then checks the fault
// options through SimEndpoint. The endpoint takes received bytes, lets SimFaults drop frames or
// alter replies, and queues each reply with a due time that TakeDue compares with the time it is
// given. Tests pass one fixed time point or offsets from it, so nothing sleeps and the results do
// not depend on the speed of the machine. Random input comes from fixed seeds, which makes a
// failure repeatable.
constexpr uint8_t kBox = 1;

bool AnswersPresence(SimBox& box) {
    // Whatever is left of a damaged run may swallow the first query; a box that has
    // resynchronised answers by the second.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto replies = ParseReplies(box.Feed(Frame(kBox, 16)));
        // ParseReplies gives no value for bytes that are not well-formed replies. The last reply
        // is the one examined, since finishing off a damaged run may produce others before it.
        if (replies && !replies->empty() && replies->back().code == 16) return true;
    }
    return false;
}

Wire Concat(std::initializer_list<Wire> parts) {
    Wire w;
    for (const Wire& p : parts)
        w.insert(w.end(), p.begin(), p.end());
    return w;
}

} // namespace

// Each stream is fed once whole and once byte by byte, and both must yield the same number of
// frames, because a transport may split data anywhere. The byte after the address is the length,
// and a frame is 8 bytes longer than it says. The forged 0xFF thus announces 263 bytes that do not
// arrive, yet both real frames must be found.
TEST(SimAssembler, FindsFramesInDamagedStreams) {
    const Wire presence = Frame(kBox, 16);
    Wire badCheck = presence;
    badCheck.back() ^= 0x55;
    const struct {
        const char* what;
        Wire stream;
        size_t frames;
    } cases[] = {
        {"garbage before", Concat({{0x00, 0x03, 0x10, 0x10, 0x99}, presence}), 1},
        {"doubled start byte", Concat({{0x10}, presence}), 1},
        {"frame after a truncated one",
         Concat({Wire(presence.begin(), presence.begin() + 5), presence}), 1},
        {"frame inside a forged long run",
         Concat({{0x10, 0x02, 0x00, 0x01, 0xFF}, presence, presence}), 2},
        {"zero length byte", Concat({{0x10, 0x02, 0x00, 0x01, 0x00, 0x10, 0x03, 0x00}, presence}),
         1},
        {"bad check byte", Concat({badCheck, presence}), 1},
        {"two in one read", Concat({presence, presence}), 2},
        {"payload full of markers", Frame(kBox, 52, {0x10, 0x02, 0x10, 0x03}), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LFrameAssembler whole;
        EXPECT_EQ(whole.Feed(c.stream).size(), c.frames);
        LFrameAssembler bytewise; // the same, one byte at a time
        size_t found = 0;
        for (uint8_t b : c.stream)
            found += bytewise.Feed(Wire{b}).size();
        EXPECT_EQ(found, c.frames);
    }
}

TEST(SimFuzz, RandomAndMalformedStreamsLeaveTheBoxServing) {
    // One generator and one box serve all rounds, so a failing round depends on the ones before it
    // and cannot be replayed alone.
    std::mt19937 rng(20150725);
    auto byte = [&] { return uint8_t(rng()); };
    SimBox box;
    for (int round = 0; round < 2000; ++round) {
        SCOPED_TRACE(round);
        Wire stream;
        const int kind = round % 5;
        // n is a target size in bytes. The branches that append whole frames add their size to i,
        // so they stop at about the same stream length as the noise.
        const size_t n = 1 + rng() % 600;
        for (size_t i = 0; i < n; ++i) {
            switch (kind) {
            case 0:
                stream.push_back(byte());
                break; // noise
            case 1:
                // Puts 0x10 0x02 at every seventh position, so the assembler keeps meeting frame
                // starts that lead nowhere.
                stream.push_back(i % 7 == 0 ? 0x10 : (i % 7 == 1 ? 0x02 : byte()));
                break;
            case 2: { // well-formed frames with random codes and payloads, some cut short
                Wire p(rng() % 60);
                for (auto& b : p)
                    b = byte();
                Wire f = Frame(uint8_t(rng() % 3 == 0 ? byte() : kBox), byte(), p);
                // Cuts about a quarter of the frames to a random length, possibly zero, so the
                // next frame follows in the middle of a broken one.
                if (rng() % 4 == 0) f.resize(rng() % f.size());
                stream.insert(stream.end(), f.begin(), f.end());
                i += f.size();
                break;
            }
            case 3: { // huge lengths
                for (uint8_t b : {0x10, 0x02, 0x00, 0x01, 0xFF, int(byte())})
                    stream.push_back(b);
                i += 6;
                break;
            }
            default: { // floods of valid requests
                // Block numbers run from 0 to 39, so requests past the last block, 31, are mixed
                // in.
                const Wire f = Frame(kBox, byte() % 2 ? 64 : 39, {int(byte() % 40)});
                stream.insert(stream.end(), f.begin(), f.end());
                i += f.size();
                break;
            }
            }
        }
        box.Feed(stream);
        // A random frame may carry the reset code. With no endpoint here, the test itself takes
        // the request and restarts the box.
        if (box.TakeResetRequest()) box.PowerOn();
        if (box.Locked()) box.Feed(Frame(kBox, 47, {0, 0, 0, 0})); // random lock; not the point
        ASSERT_TRUE(AnswersPresence(box));
    }
}

TEST(SimFaults, DropAndSilenceIgnoreFrames) {
    SimBox box;
    SimFaultOptions o;
    o.drop = 1.0;
    SimFaults all(o);
    SimEndpoint dropAll(box, all);
    const auto t = Clock::now();
    // The frame is a valid gain edit, so the image can show whether it reached the box; a presence
    // query would leave no trace there.
    dropAll.Receive(Frame(kBox, 52, {2, 50, 0}), t);
    EXPECT_FALSE(dropAll.NextDue());
    EXPECT_EQ(box.Image().inputs[2].gain, 0); // dropped frames have no effect either

    SimFaultOptions silent;
    // The first three frames are answered and the last two are not, although all five arrive.
    silent.silentAfter = 3;
    SimFaults quiet(silent);
    SimEndpoint end(box, quiet);
    for (int i = 0; i < 5; ++i)
        end.Receive(Frame(kBox, 16), t);
    auto replies = ParseReplies(end.TakeDue(t));
    ASSERT_TRUE(replies);
    EXPECT_EQ(replies->size(), 3u);
}

TEST(SimFaults, SameSeedSameDamage) {
    // Each run builds its own box, faults and endpoint, so the seed is the only difference between
    // runs. The result holds the reply bytes and both counters, which means equal runs match byte
    // for byte.
    auto run = [](uint32_t seed) {
        SimBox box;
        SimFaultOptions o;
        o.drop = 0.3;
        o.corrupt = 0.3;
        o.seed = seed;
        SimFaults faults(o);
        SimEndpoint end(box, faults);
        const auto t = Clock::now();
        for (int i = 0; i < 300; ++i)
            end.Receive(Frame(kBox, 16), t);
        return std::make_tuple(end.TakeDue(t), faults.FramesDropped(), faults.RepliesCorrupted());
    };
    const auto a = run(7), b = run(7), c = run(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(std::get<0>(a), std::get<0>(c));
    // Roughly the asked fractions of 300.
    EXPECT_GT(std::get<1>(a), 50u);
    EXPECT_LT(std::get<1>(a), 130u);
    EXPECT_GT(std::get<2>(a), 30u);
}

TEST(SimFaults, CorruptionDamagesEveryReplyItTouches) {
    SimBox box;
    SimFaultOptions o;
    o.corrupt = 1.0;
    SimFaults faults(o);
    SimEndpoint end(box, faults);
    const auto t = Clock::now();
    for (int i = 0; i < 50; ++i) {
        end.Receive(Frame(kBox, 82), t);
        const Wire reply = end.TakeDue(t);
        // The 22 characters of the identification, its code and 8 bytes of framing make 31.
        ASSERT_EQ(reply.size(), 31u); // the length is kept; something inside is not
        EXPECT_FALSE(ParseReplies(reply)) << i;
        EXPECT_EQ(reply[0], 0x10);
        EXPECT_EQ(reply[1], 0x02);
    }
}

TEST(SimFaults, DelayAndLineRateScheduleReplies) {
    SimBox box;
    SimFaultOptions o;
    o.delayMs = 40;
    o.baud = 9600; // 10 bits a byte: a 9-byte reply takes 9.375 ms
    SimFaults faults(o);
    SimEndpoint end(box, faults);
    const auto t = Clock::now();
    // Both requests arrive together, so their 40 ms delays overlap and only the line time adds up:
    // the replies are due at 49.375 ms and 58.75 ms.
    end.Receive(Concat({Frame(kBox, 16), Frame(kBox, 16)}), t);
    const auto first = t + milliseconds(40) + std::chrono::microseconds(9375);
    ASSERT_TRUE(end.NextDue());
    EXPECT_EQ(*end.NextDue(), first);
    // A reply is handed over whole once its last byte would have left the line, and nothing of it
    // appears a microsecond earlier.
    EXPECT_TRUE(end.TakeDue(first - std::chrono::microseconds(1)).empty());
    EXPECT_EQ(end.TakeDue(first).size(), 9u);
    // The second waits for the line: it follows the first back to back.
    EXPECT_EQ(*end.NextDue(), first + std::chrono::microseconds(9375));
}

TEST(SimFaults, ResetDropsTheLinkAfterItsAcknowledge) {
    SimBox box;
    SimFaults faults;
    SimEndpoint end(box, faults);
    const auto t = Clock::now();
    end.Receive(Concat({Frame(kBox, 4), Frame(kBox, 16)}), t);
    auto replies = ParseReplies(end.TakeDue(t));
    ASSERT_TRUE(replies);
    ASSERT_EQ(replies->size(), 1u); // what followed the reset went to a restarting box
    EXPECT_EQ(replies->front().code, 1);
    EXPECT_TRUE(end.TakeDropRequest());
    end.Receive(Frame(kBox, 16), t);
    EXPECT_TRUE(end.TakeDue(t).empty());
    // Until Clear the endpoint ignores input, as the empty result above shows; afterwards it
    // serves again.
    end.Clear();
    end.Receive(Frame(kBox, 16), t);
    EXPECT_EQ(end.TakeDue(t).size(), 9u);
}
