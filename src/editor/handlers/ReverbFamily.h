// The reverb: level, time, pre-delay (sent when let go), exciter (sent on every move and once
// more when let go), space and reflections.
#pragma once

#include "editor/handlers/ControlFamily.h"
#include "model/LUnitControl.h"

#include <functional>
#include <string>
#include <vector>

namespace kv90 {

class SendOnRelease;

class ReverbFamily : public ControlFamily {
    Q_OBJECT
  public:
    ReverbFamily(EditorContext& editor, SendOnRelease& held);

    void Refresh();
    void ParamChanged(const ParamKey& key) override;

  private:
    struct Control {
        ReverbWord word;
        std::string (*text)(int);
        bool onRelease; // sent only when let go
        QSlider* slider = nullptr;
        QWidget* value = nullptr;
    };

    void Changed(const Control& c, int value);
    void ShowControl(const Control& c);
    int Value(ReverbWord word) const;
    void Store(ReverbWord word, int value);

    SendOnRelease& held_;
    std::vector<Control> controls_;
};

} // namespace kv90
