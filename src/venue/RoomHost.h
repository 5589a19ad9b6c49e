// The link's roles for a room nobody watches on a screen: each role hands what it hears to
// the room through one hook. Texts are English; dialogs, progress and menus are not shown.
#pragma once

#include "link/LinkViews.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace kv90::venue {

class RoomHost : public TextSource,
                 public MessageView,
                 public MeterView,
                 public ModelView,
                 public PresetListView,
                 public UnlockPrompt,
                 public LinkListener {
  public:
    struct Hooks {
        std::function<void()> ready;       // the unit read (or a sequence's read) has ended
        std::function<void()> broken;      // the link was lost or no box answered
        std::function<void()> unlinked;    // the link has closed
        std::function<void()> unlockAsked; // the box is locked and wants its password
        std::function<void()> allAnswered; // every frame sent has been answered
        std::function<void()> refreshed;   // the model was read or replaced as a whole
        std::function<void(const SequenceResult&)> sequenceEnded;
        std::function<void(std::span<const uint8_t>)> levels;
    };

    explicit RoomHost(Hooks hooks) : hooks_(std::move(hooks)) {}

    LinkViews Views() { return LinkViews::Of(*this); }

    std::string LookupText(std::string_view sid) const override;
    void LevelReply(std::span<const uint8_t> payload) override;
    void RefreshAll() override;
    void ShowUnlockDialog() override;
    void LinkReady() override;
    void LinkBroken() override;
    void Unlinked() override;
    void SequenceEnded(const SequenceResult& result) override;
    void AllAnswered() override;
    void PresetListNameChanged(int number, const std::string& name) override;

    // The name of user preset `number` (1..16) as the box last gave it.
    std::string PresetName(int number) const;

  private:
    Hooks hooks_;
    std::array<std::string, 17> presetNames_{};
};

} // namespace kv90::venue
