// A link manager wired to simulated boxes through in-process channels, on fast timers.
#pragma once

#include "link/LinkManager.h"
#include "sim/SimBox.h"
#include "support/FakeChannels.h"
#include "support/QtApp.h"
#include "support/RecordingLinkHost.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace kv90::test {

class LinkFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureCoreApplication(); }

    // A fiftieth of the real intervals: a full link takes milliseconds.
    void Make(double scale = 0.02) {
        link = std::make_unique<LinkManager>(model, host.Views(), channels,
                                             LinkTimings::Scaled(scale));
    }
    // Click the link button and wait for the unit read to end.
    ::testing::AssertionResult LinkUp(int ms = 5000) {
        if (!link) Make();
        const int before = host.ready;
        const size_t polls = CountSent(Cmd::Status);
        link->LinkButtonClick();
        // Ready, and the poll that ends the read has gone out, so a test counts only its own
        // frames.
        if (WaitFor([&] { return host.ready > before && CountSent(Cmd::Status) > polls; }, ms))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no link; scan texts: " << Joined(host.scanTexts);
    }
    static std::string Joined(const std::vector<std::string>& v) {
        std::string out;
        for (const auto& s : v)
            out += "[" + s + "]";
        return out;
    }
    // Command codes of the frames sent since index `from`.
    std::vector<int> SentCodes(size_t from = 0) const {
        std::vector<int> codes;
        for (size_t i = from; i < channels.log.sent.size(); ++i)
            codes.push_back(channels.log.sent[i][5]);
        return codes;
    }
    size_t CountSent(int code) const {
        return size_t(std::count_if(channels.log.sent.begin(), channels.log.sent.end(),
                                    [code](const Bytes& f) { return f[5] == code; }));
    }
    const Bytes* LastSent(int code) const {
        for (auto it = channels.log.sent.rbegin(); it != channels.log.sent.rend(); ++it)
            if ((*it)[5] == code) return &*it;
        return nullptr;
    }

    FakeChannels channels;
    RecordingLinkHost host;
    LUnitControl model;
    std::unique_ptr<LinkManager> link;
};

} // namespace kv90::test
