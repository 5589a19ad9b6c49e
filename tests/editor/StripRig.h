// An editor window linked in-process to a simulated box, for the strip controls: it records
// the parameter commands as they reach the box, waits until the link is quiet, and drives
// controls as a user does (clicks, keys, drags, typed entries) on the page that shows them.
#pragma once

#include "editor/EditorSession.h"
#include "editor/MainWindow.h"
#include "sim/SimParams.h"
#include "support/EditorRig.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionSlider>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace kv90::test {

inline Bytes FrameOf(const LCmd& command) {
    return EncodeFrame(command, FrameMode::Framed);
}

// The link's intervals for the strip tests: fast, without the level requests, so the frames
// the box receives are the edits' alone and no meter reply overtakes them.
inline LinkTimings QuietTimings() {
    LinkTimings t = FastTimings();
    t.levelRequest = 3600 * 1000;
    return t;
}

class StripRig {
  public:
    StripRig() : rig(&box, Language::English, QuietTimings()) {
        linked = rig.Link();
        rig.window->activateWindow();
        active = QTest::qWaitForWindowActive(rig.window.get(), 2000);
        rig.channels.log.onTransmit = [this](const Bytes& frame) {
            if (frame.size() > 5 && SimParams::IsParameterCode(frame[5])) received.push_back(frame);
        };
        Settle();
        received.clear();
    }

    MainWindow& Window() { return *rig.window; }
    LUnitControl& Model() { return rig.window->Session().Model(); }
    template <class T = QWidget> T* Find(const QString& name) const {
        T* w = rig.Find<T>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    // Until every frame sent has reached the box and been answered.
    void Settle() {
        WaitFor([this] { return rig.channels.last && rig.channels.last->Idle(); }, 3000);
    }
    // The parameter commands the box received since the last call.
    std::vector<Bytes> Take() {
        Settle();
        std::vector<Bytes> frames;
        frames.swap(received);
        return frames;
    }
    bool ImagesEqual() {
        Settle();
        const auto a = box.Image().Bytes();
        const auto b = Model().image.Bytes();
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

    // Shows the page that holds `w` (floating buttons: a page they are placed on), laid out.
    void ShowPageOf(QWidget* w) {
        if (!w) return;
        const int before = Window().CurrentPage();
        PageHolding(w);
        if (Window().CurrentPage() != before) QCoreApplication::processEvents();
    }
    void PageHolding(QWidget* w) {
        MainWindow& win = Window();
        const QString name = w->objectName();
        if (name.startsWith("vrbMicA")) return win.ShowPage(win.CurrentPage() == 1 ? 1 : 0);
        if (name.startsWith("vrbHiMode") || name == "vrbMicEqBypass")
            return win.ShowPage(win.CurrentPage() >= 3 && win.CurrentPage() <= 6 &&
                                        win.CurrentPage() != 5
                                    ? win.CurrentPage()
                                    : 3);
        for (int page = 0; page < kPageCount; ++page)
            if (win.ParamGroup(page)->isAncestorOf(w)) return win.ShowPage(page);
    }

    void Click(const QString& name) {
        auto* b = Find<QAbstractButton>(name);
        ShowPageOf(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Clears an edit, types `text` and presses Enter.
    void Type(const QString& name, const QString& text) {
        auto* e = Find<QLineEdit>(name);
        ShowPageOf(e);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    void Move(const QString& name, int value) {
        auto* s = Find<QSlider>(name);
        ShowPageOf(s);
        s->setValue(value);
    }
    // Holds `key` down for `count` auto-repeated steps, then lets it go.
    void HoldKey(const QString& name, Qt::Key key, int count) {
        auto* s = Find<QSlider>(name);
        ShowPageOf(s);
        for (int i = 0; i < count; ++i)
            QTest::keyEvent(QTest::Press, s, key, Qt::NoModifier);
        QTest::keyEvent(QTest::Release, s, key, Qt::NoModifier);
    }
    // Grabs the handle, moves it through `values` and lets go.
    void Drag(const QString& name, const std::vector<int>& values) {
        auto* s = Find<QSlider>(name);
        ShowPageOf(s);
        const QPoint at = HandleCentre(s);
        QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, at);
        for (int v : values)
            s->setSliderPosition(v);
        QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, at);
    }

    static QPoint HandleCentre(QSlider* s) {
        QStyleOptionSlider opt;
        opt.initFrom(s);
        opt.orientation = s->orientation();
        opt.minimum = s->minimum();
        opt.maximum = s->maximum();
        opt.sliderPosition = opt.sliderValue = s->value();
        opt.singleStep = s->singleStep();
        opt.pageStep = s->pageStep();
        opt.upsideDown =
            s->orientation() == Qt::Horizontal ? s->invertedAppearance() : !s->invertedAppearance();
        opt.subControls = QStyle::SC_All;
        return s->style()
            ->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s)
            .center();
    }

    SimBox box;
    EditorRig rig;
    bool linked = false;
    bool active = false; // the window has the keyboard
    std::vector<Bytes> received;
};

// What a control shows: a slider's or counter's position, a text, or a button's state.
struct Shown {
    const char* name;
    QVariant expected;
};

inline void ExpectShown(StripRig& r, const Shown& s) {
    auto* w = r.Find<QWidget>(s.name);
    if (!w) return;
    if (auto* slider = qobject_cast<QSlider*>(w)) {
        EXPECT_EQ(slider->value(), s.expected.toInt()) << s.name;
    } else if (auto* counter = qobject_cast<QSpinBox*>(w)) {
        EXPECT_EQ(counter->value(), s.expected.toInt()) << s.name;
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        EXPECT_EQ(edit->text(), s.expected.toString()) << s.name;
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        EXPECT_EQ(label->text(), s.expected.toString()) << s.name;
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (s.expected.typeId() == QMetaType::Bool) {
            EXPECT_EQ(button->isChecked(), s.expected.toBool()) << s.name;
        } else {
            EXPECT_EQ(button->text(), s.expected.toString()) << s.name;
        }
    }
}

} // namespace kv90::test
