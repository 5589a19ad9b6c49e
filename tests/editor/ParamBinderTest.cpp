// The page tables' bound controls: every bound row of the real window finds its control, and
// a row that names no control, a control of another kind or no parameter is reported by name.
#include "editor/params/ParamBinder.h"

#include "editor/params/TableRows.h"
#include "support/EditorRig.h"

#include <QLabel>
#include <QSlider>
#include <gtest/gtest.h>

using namespace kv90;
using namespace kv90::test;

TEST(EditorBindings, EveryBoundRowOfTheWindowFindsItsControl) {
    EditorRig rig;
    auto* binder = rig.Find<ParamBinder>("paramBinder");
    ASSERT_NE(binder, nullptr);
    EXPECT_TRUE(binder->Unbound().isEmpty()) << "bound rows without their control:\n"
                                             << binder->Unbound().join("\n").toStdString();
    // The binder's own view of the tables agrees: nothing bound is left out.
    const Bindings found = FindBindings(WindowTables(), *rig.window);
    EXPECT_TRUE(found.unbound.isEmpty());
    EXPECT_FALSE(found.params.empty());
}

TEST(EditorBindings, AMisspeltOrMistypedRowIsNamed) {
    QWidget root;
    auto* slider = new QSlider(&root);
    slider->setObjectName("isGainInC");
    auto* label = new QLabel(&root);
    label->setObjectName("cvdGainInC");

    PageTable table;
    table.controls = {
        rows::Bound(rows::Fader("isGainInC", "s", 0, 0, 0, 100, 5), "InC.gain"),
        rows::Bound(rows::Fader("isGainlnC", "s", 0, 0, 0, 100, 5), "InC.gain"), // misspelt
        rows::Bound(rows::Value("cvdGainInC", "s", 0, 0), "InC.gain"),           // a label
        rows::Bound(rows::Fader("isGainInC", "s", 0, 0, 0, 100, 5), "InC.gian"), // no parameter
        rows::Capped(rows::Bound(rows::Fader("isGainInC", "s", 0, 0, 0, 100, 5), "InC.gain"),
                     "InC.limt"), // no cap
    };
    const Bindings b = FindBindings({table}, root);
    ASSERT_EQ(b.unbound.size(), 4) << b.unbound.join("\n").toStdString();
    EXPECT_TRUE(b.unbound[0].startsWith("isGainlnC (InC.gain): no such control"));
    EXPECT_TRUE(b.unbound[1].startsWith("cvdGainInC (InC.gain): not a control of its row's kind"));
    EXPECT_TRUE(b.unbound[2].startsWith("isGainInC (InC.gian): no such parameter"));
    EXPECT_TRUE(b.unbound[3].contains("InC.limt"));
    // The one sound row is bound.
    ASSERT_EQ(b.params.size(), 1u);
    ASSERT_EQ(b.params[0].controls.size(), 1u);
    EXPECT_EQ(b.params[0].controls[0].widget, slider);
}
