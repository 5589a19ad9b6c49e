#include "editor/handlers/Handlers.h"

#include "editor/MainWindow.h"
#include "editor/handlers/AgcFamily.h"
#include "editor/handlers/EchoFamily.h"
#include "editor/handlers/EffectEqView.h"
#include "editor/handlers/EqFamilies.h"
#include "editor/handlers/GainFamilies.h"
#include "editor/handlers/LimiterFamilies.h"
#include "editor/handlers/MicRoutingFamily.h"
#include "editor/handlers/MusicFamilies.h"
#include "editor/handlers/OutputFamilies.h"
#include "editor/handlers/OutputModeFamily.h"
#include "editor/handlers/ReverbFamily.h"
#include "editor/handlers/SendOnRelease.h"
#include "editor/handlers/SwitchFamilies.h"
#include "editor/params/TabOrder.h"

namespace kv90 {

void InstallHandlers(MainWindow& window) {
    // Each family is a child of the window and lives as long as it.
    auto* held = new SendOnRelease(&window);
    held->setObjectName("sendOnRelease");
    new GainFamilies(window);
    new LimiterFamilies(window);
    new SwitchFamilies(window);
    new MusicFamilies(window);
    new OutputFamilies(window, *held);
    new AgcFamily(window);
    new EchoFamily(window, *held);
    new ReverbFamily(window, *held);
    new EffectEqView(&window);
    new OutputModeFamily(window);
    new MicRoutingFamily(window);
    new EqFamilies(window);

    for (int page = 0; page < kPageCount; ++page)
        ApplyTabOrder(PageTableOf(page), window.ParamGroup(page));
    ApplyTabOrder(BottomStripTable(), window.findChild<QWidget*>("rzgPreset"));
}

} // namespace kv90
