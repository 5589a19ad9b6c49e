// The switches of the strips: output mutes (mirrored on the gain page) and the all-mute,
// polarity of the microphones and outputs, feedback suppression, noise gates and the music
// input (mirrored on the gain page). Captions that say a switch's state follow the language.
#pragma once

#include "editor/handlers/ControlFamily.h"
#include "model/ParamIds.h"

#include <string>
#include <vector>

class QAbstractButton;
class QPushButton;

namespace kv90 {

class SwitchFamilies : public ControlFamily {
    Q_OBJECT
  public:
    explicit SwitchFamilies(EditorContext& editor);

    void RefreshInputs();
    void RefreshOutputs();
    void RefreshMutes();
    void ParamChanged(const ParamKey& key) override;

  private:
    struct Mute {
        MuteTarget target{};
        QPushButton* page = nullptr;
        QPushButton* mirror = nullptr; // none for the all-mute
    };
    struct Captioned {
        int channel = 0;
        QPushButton* button = nullptr;
        std::string onKey, offKey;
    };

    void MuteClicked(const Mute& mute, bool down);
    void ShowMute(const Mute& mute);
    static void ShowCaptioned(Captioned& c, bool down, Texts& texts);
    void ShowPolarity(Captioned& c);
    void ShowGate(Captioned& c);
    void ShowFbt(int channel);
    void ShowMusicSource();

    std::vector<Mute> mutes_;
    std::vector<Captioned> polarity_;      // microphones, then outputs
    std::vector<Captioned> gates_;         // InA, InB, InC
    std::vector<QPushButton*> sources_[2]; // the music page's, the gain page's
    // Each microphone's feedback suppression levels, found once (every refresh shows them).
    static constexpr int kFbtLevels = 7;
    QPushButton* fbt_[2][kFbtLevels] = {};
};

} // namespace kv90
