// A model host that records every command the model sends.
#pragma once

#include "model/LUnitControl.h"

#include <map>
#include <string>
#include <vector>

namespace kv90::test {

// Commands sent through the host are kept in arrival order with their append flag, and a test
// reads them back directly or filtered by code. Setting refreshing makes the host report a refresh
// in progress to whoever asks.
struct Sent {
    LCmd message;
    bool append;
    uint8_t code() const { return message.GetCode(); }
    const Bytes& payload() const { return message.GetPayload(); }
};

class RecordingHost : public ModelHost {
  public:
    void SendCommand(const LCmd& message, bool append) override {
        sent.push_back({message, append});
    }
    bool IsRefreshing() const override { return refreshing; }
    void PresetListNameChanged(int number, const std::string& name) override {
        names[number] = name;
    }

    // The pointers refer into sent, so recording another command or clearing sent can leave them
    // dangling.
    std::vector<const Sent*> WithCode(uint8_t code) const {
        std::vector<const Sent*> out;
        for (const auto& s : sent)
            if (s.code() == code) out.push_back(&s);
        return out;
    }

    bool refreshing = false;
    std::vector<Sent> sent;
    std::map<int, std::string> names;
};

} // namespace kv90::test
