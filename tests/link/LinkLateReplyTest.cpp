// Replies that come late: a frame resent on its time-out may be answered twice, and a read
// may carry two replies. The queue must still let exactly one frame out per frame answered,
// in order, and never take a late duplicate for the answer to the next frame.
#include "support/LinkRig.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace kv90;
using namespace kv90::test;

namespace {

Bytes Gain(int value) {
    return EncodeFrame(CM_MCS_GAIN(1, 2, unsigned(value)), FrameMode::Framed);
}
// The peer's answer names the value of the frame it answers.
Bytes AnswerTo(const Bytes& frame) {
    return ReplyFrame(20, {frame[7]});
}

// Answers every transmission the link makes, resends included, `delayMs` after it arrived,
// from a thread of its own (as a slow box would). With `loseEvery`, the first transmission
// of every such frame is lost instead.
class LateAnswerer {
  public:
    LateAnswerer(LinkRig& rig, int delayMs, int loseEvery = 0)
        : thread_([this, &rig, delayMs, loseEvery] {
              size_t answered = 0;
              int frames = 0;
              while (!stop_) {
                  const auto written = rig.Written();
                  while (answered < written.size() &&
                         Clock::now() >=
                             written[answered].at + std::chrono::milliseconds(delayMs)) {
                      const Bytes& w = written[answered++].bytes;
                      const bool first = answered == 1 || written[answered - 2].bytes != w;
                      if (first && loseEvery > 0 && ++frames % loseEvery == 0) continue;
                      rig.Inject(AnswerTo(w));
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    ~LateAnswerer() {
        stop_ = true;
        thread_.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct LateCase {
    Kind kind;
    int delayPercent;  // of the reply time-out
    int loseEvery = 0; // the first transmission of every n-th frame is lost
};

class LateReplies : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateReplies, EveryFrameGoesOutOnceInOrder) {
    constexpr int kTimeoutMs = 150;
    constexpr int kFrames = 4;
    const LateCase& c = GetParam();
    LinkRig rig(c.kind, false);
    ASSERT_TRUE(rig.Open());
    rig.Link().SetReplyTimeout(kTimeoutMs);
    rig.Link().SetRetryLimit(2);
    rig.Link().SetKeepAliveInterval(60000);
    LateAnswerer box(rig, kTimeoutMs * c.delayPercent / 100, c.loseEvery);

    std::vector<Bytes> sent;
    for (int i = 0; i < kFrames; ++i) {
        sent.push_back(Gain(10 + i));
        rig.Link().Send(sent.back(), true);
    }
    ASSERT_TRUE(WaitFor([&] { return rig.owner.frames.size() >= size_t(kFrames); }, 10000));
    // Time for any stray duplicate to be (wrongly) taken as an answer or let a frame out.
    PumpFor(4 * kTimeoutMs);
    // (An idle serial link reports its time-outs on its own once the work is done.)
    for (const auto& e : rig.owner.events)
        EXPECT_GT(e.at, rig.owner.frames.back().at) << "a frame was given up";

    // On the wire: each frame, then only its own resends, then the next frame.
    std::vector<Bytes> distinct;
    for (const auto& w : rig.Written())
        if (distinct.empty() || distinct.back() != w.bytes) distinct.push_back(w.bytes);
    EXPECT_EQ(distinct, sent);
    // The owner gets one answer per frame, each the answer to that frame.
    std::vector<Bytes> got, want;
    for (const auto& f : rig.owner.frames)
        got.push_back(f.bytes);
    for (const Bytes& f : sent)
        want.push_back(AnswerTo(f));
    EXPECT_EQ(got, want);
    EXPECT_FALSE(rig.Link().IsBusy());
}

INSTANTIATE_TEST_SUITE_P(
    Transports, LateReplies,
    ::testing::Values(LateCase{Kind::Tcp, 80}, LateCase{Kind::Tcp, 120}, LateCase{Kind::Tcp, 240},
                      LateCase{Kind::Usb, 120}, LateCase{Kind::Pty, 120}, LateCase{Kind::Pty, 240},
                      // Lost requests: answered at the resend, with no duplicate to come.
                      LateCase{Kind::Tcp, 20, 2}, LateCase{Kind::Pty, 20, 2}),
    [](const auto& info) {
        return KindName(info.param.kind) + "Delay" + std::to_string(info.param.delayPercent) +
               (info.param.loseEvery ? "Lossy" : "");
    });

// Two replies in one read while frames are queued: the first answers the frame on the wire
// and lets the next one out; the second cannot answer a frame that has not gone out yet.
TEST(LateReplies, TwoRepliesInOneReadLetOneFrameOut) {
    LinkRig rig(Kind::Tcp, false);
    ASSERT_TRUE(rig.Open());
    rig.Link().SetReplyTimeout(5000);
    rig.Link().SetKeepAliveInterval(60000);
    const std::vector<Bytes> sent{Gain(1), Gain(2), Gain(3)};
    for (const Bytes& f : sent)
        rig.Link().Send(f, true);
    ASSERT_TRUE(WaitFor([&] { return rig.Written().size() == 1; }, 2000));
    rig.Inject(Concat({AnswerTo(sent[0]), AnswerTo(sent[0])}));
    ASSERT_TRUE(WaitFor([&] { return rig.Written().size() == 2; }, 2000));
    PumpFor(100);
    ASSERT_EQ(rig.Written().size(), 2u) << "the third frame went out before the second's answer";
    EXPECT_EQ(rig.Written()[1].bytes, sent[1]);
    EXPECT_EQ(rig.owner.frames.size(), 1u);
    EXPECT_EQ(rig.Link().DroppedReplies(), 1u);

    rig.Inject(AnswerTo(sent[1]));
    ASSERT_TRUE(WaitFor([&] { return rig.Written().size() == 3; }, 2000));
    EXPECT_EQ(rig.Written()[2].bytes, sent[2]);
}

} // namespace
