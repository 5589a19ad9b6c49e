/*
 * Builds the control families of the window and then sets the keyboard tab order. The
 * slider-release helper comes first because ParamBinder takes a reference to it, and one set of
 * tables serves both the binder and the tab order, so the two work from the same list of controls.
 */
#include "editor/handlers/Handlers.h"

#include "editor/EditorContext.h"
#include "editor/handlers/AgcFamily.h"
#include "editor/handlers/DelayEntries.h"
#include "editor/handlers/EchoFamily.h"
#include "editor/handlers/EffectEqView.h"
#include "editor/handlers/EqFamilies.h"
#include "editor/handlers/LimiterFamilies.h"
#include "editor/handlers/MicRoutingFamily.h"
#include "editor/handlers/MusicFamilies.h"
#include "editor/handlers/OutputModeFamily.h"
#include "editor/handlers/SendOnRelease.h"
#include "editor/params/ParamBinder.h"
#include "editor/params/TabOrder.h"

namespace kv90 {

void InstallHandlers(EditorContext& editor) {
    // Each family is a child of the window and lives as long as it.
    auto* held = new SendOnRelease(&editor.Root());
    held->setObjectName("sendOnRelease");
    const std::vector<PageTable> tables = WindowTables();
    new ParamBinder(editor, *held, tables);
    new LimiterFamilies(editor);
    new MusicFamilies(editor);
    new DelayEntries(editor);
    new AgcFamily(editor);
    new EchoFamily(editor);
    new EffectEqView(&editor.Root());
    new OutputModeFamily(editor);
    new MicRoutingFamily(editor);
    new EqFamilies(editor);

    for (int page = 0; page < kPageCount; ++page)
        ApplyTabOrder(tables[size_t(page)], editor.ParamGroup(page));
    // The last table is applied inside the rzgPreset widget instead of a page group. The loop
    // above indexes without a check, so WindowTables must give at least kPageCount entries.
    ApplyTabOrder(tables.back(), editor.Root().findChild<QWidget*>("rzgPreset"));
}

} // namespace kv90
