/*
 * Each link callback runs its hook before it returns, so what the room does in a hook happens
 * inside the link's own call. Only the preset names are kept here, stored as they arrive and
 * trimmed when read.
 */
#include "venue/RoomHost.h"

#include "texts/LanguageTable.h"

namespace kv90::venue {

namespace {
// An unset hook is skipped, since calling an empty std::function throws.
template <class F, class... A> void Call(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}
} // namespace

std::string RoomHost::LookupText(std::string_view sid) const {
    return BuiltInTable(Language::English).Lookup(sid);
}

void RoomHost::LevelReply(std::span<const uint8_t> payload) {
    Call(hooks_.levels, payload);
}
void RoomHost::RefreshAll() {
    Call(hooks_.refreshed);
}
void RoomHost::ShowUnlockDialog() {
    Call(hooks_.unlockAsked);
}
void RoomHost::LinkReady() {
    Call(hooks_.ready);
}
void RoomHost::LinkBroken() {
    Call(hooks_.broken);
}
void RoomHost::Unlinked() {
    Call(hooks_.unlinked);
}
void RoomHost::SequenceEnded(const SequenceResult& result) {
    Call(hooks_.sequenceEnded, result);
}
void RoomHost::AllAnswered() {
    Call(hooks_.allAnswered);
}

void RoomHost::PresetListNameChanged(int number, const std::string& name) {
    // Numbers 1 to 16 index the 17 slots directly, so slot 0 stays unused.
    if (number >= 1 && number <= 16) presetNames_[size_t(number)] = name;
}

std::string RoomHost::PresetName(int number) const {
    if (number < 1 || number > 16) return {};
    std::string name = presetNames_[size_t(number)];
    // Only trailing padding goes: "Hall" plus four spaces gives "Hall", and all spaces give an
    // empty name.
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0'))
        name.pop_back();
    return name;
}

} // namespace kv90::venue
