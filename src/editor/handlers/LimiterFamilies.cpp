/*
 * Keeps three limiters in step between the model, hidden spin boxes and typed edits. The
 * constructor looks the widgets up by name, and from then on button clicks, timer ticks and typed
 * entries all end in Apply, which raises the value to the bounded gain, stores it and shows it.
 * Changes coming from the model take the other way, through Refresh or ParamChanged to
 * ShowLimiter, and write nothing back. An entry still open in an edit is taken before a step, so
 * that the step counts from what the user typed.
 */
#include "editor/handlers/LimiterFamilies.h"

#include "editor/EditorContext.h"
#include "editor/dialogs/InformationDialog.h"
#include "editor/texts/Texts.h"
#include "model/LUnitControl.h"
#include "model/ValueScales.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>

namespace kv90 {

namespace {

constexpr int kRepeatMs = 200;
constexpr int kLimitMax = 100;

QString Text(int v) {
    return QString::fromStdString(LevelText(v));
}

} // namespace

LimiterFamilies::LimiterFamilies(EditorContext& editor) : ControlFamily(editor) {
    LUnitControl& m = Model();
    struct Names {
        int tag;
        ChannelIndex channel;
        std::vector<QString> counters, edits, adds, subs; // the page's first
        std::function<int()> gain;
    };
    // Entry k fills limiters_[k], so the entries must match the array in number. The music limiter
    // is bounded by a gain, the other two by a volume.
    const Names names[] = {
        {0,
         ChannelIndex::InA,
         {"udMicLimit", "udMicLimitBackup1", "udMicLimitBackup2"},
         {"cvdMicLimit", "cvdMicLimitBackup1", "cvdMicLimitBackup2"},
         {"rzbMicLimitAdd", "rzbMicLimitAddBackup1", "rzbMicLimitAddBackup2"},
         {"rzbMicLimitSub", "rzbMicLimitSubBackup1", "rzbMicLimitSubBackup2"},
         [&m] { return m.GetVolume(ChannelIndex::InA); }},
        {2,
         ChannelIndex::InC,
         {"udLimitInC", "udLimitBackupInC"},
         {"cvdLimitInC", "cvdLimitBackupInC"},
         {"rzsLimitAddInC", "rzsLimitAddBackupInC"},
         {"rzsLimitSubInC", "rzsLimitSubBackupInC"},
         [&m] { return m.GetGain(ChannelIndex::InC); }},
        {7,
         ChannelIndex::Out5,
         {"udLimitOut5", "udLimitBackupOut5"},
         {"cvdLimitOut5", "cvdLimitBackupOut5"},
         {"rzsLimitAddOut5", "rzsLimitAddBackupOut5"},
         {"rzsLimitSubOut5", "rzsLimitSubBackupOut5"},
         [&m] { return m.GetVolume(ChannelIndex::Out5); }},
    };
    up_ = new QTimer(this);
    up_->setObjectName("tmLimitUp");
    up_->setInterval(kRepeatMs);
    down_ = new QTimer(this);
    down_->setObjectName("tmLimitDown");
    down_->setInterval(kRepeatMs);
    for (size_t k = 0; k < limiters_.size(); ++k) {
        // The click handlers below keep a reference to this element. That holds because limiters_
        // is a fixed array inside the object and its elements do not move.
        Limiter& l = limiters_[k];
        const Names& n = names[k];
        l.tag = n.tag;
        l.channel = n.channel;
        l.gain = n.gain;
        for (const QString& c : n.counters)
            if (auto* counter = Find<QSpinBox>(c)) l.counters.push_back(counter);
        for (const QString& e : n.edits)
            if (auto* edit = Find<QLineEdit>(e)) {
                l.edits.push_back(edit);
                edit->installEventFilter(this);
            }
        l.pageAdd = Find<QPushButton>(n.adds[0]);
        l.pageSub = Find<QPushButton>(n.subs[0]);
        // Page buttons and their mirrors are wired alike. Qt emits clicked after released, so a
        // button let go after 500 ms has stepped three times: ticks at 200 and 400 ms, then the
        // click itself. A short press gives just the click.
        for (int delta : {1, -1})
            for (const QString& b : delta > 0 ? n.adds : n.subs) {
                auto* button = Find<QPushButton>(b);
                if (!button) continue;
                connect(button, &QPushButton::pressed, this,
                        [this, button, delta] { Held(button, delta, true); });
                connect(button, &QPushButton::released, this,
                        [this, button, delta] { Held(button, delta, false); });
                connect(button, &QPushButton::clicked, this, [this, &l, delta] {
                    // The focus goes to the link button, as on the box's own editors.
                    TakeOpenEntry();
                    if (auto* link = Find<QWidget>("rzbMenuLink")) link->setFocus();
                    Step(l, delta);
                });
            }
    }
    // Each tick is one click of the held limiter's page button; the focus stays with the
    // button held (taking it away would let the button go).
    for (QTimer* timer : {up_, down_})
        connect(timer, &QTimer::timeout, this, [this, timer] {
            // A tag that matches no limiter, such as the initial -1, makes the tick do nothing,
            // and so does a limiter whose page button was not found.
            Limiter* l = ByTag(heldButtonTag_);
            if (!l || !(timer == up_ ? l->pageAdd : l->pageSub)) return;
            TakeOpenEntry();
            Step(*l, timer == up_ ? 1 : -1);
        });
    editor.Refresh().Add(RefreshFrame::kMicrophones, [this] { Refresh(); });
}

LimiterFamilies::Limiter* LimiterFamilies::ByTag(int tag) {
    for (Limiter& l : limiters_)
        if (l.tag == tag) return &l;
    return nullptr;
}

// Both timers share heldButtonTag_: delta picks the timer, the button's tag property picks the
// limiter that the ticks will step.
void LimiterFamilies::Held(QPushButton* button, int delta, bool down) {
    QTimer* timer = delta > 0 ? up_ : down_;
    if (down) {
        heldButtonTag_ = button->property("tag").toInt();
        timer->start();
    } else {
        timer->stop();
    }
}

// With 50 stored and 70 typed but not yet confirmed, a click on + first stores 70 here and then
// steps to 71. Without this the step would start at 50 and overwrite the entry. If no line edit
// has the focus, the cast gives null, which matches no edit.
void LimiterFamilies::TakeOpenEntry() {
    auto* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    for (Limiter& l : limiters_)
        for (QLineEdit* e : l.edits)
            if (e == focused && e->text() != Text(Model().GetLimit(l.channel))) Typed(l, e);
}

// Counts from the first counter, which is the page's own if that was found. At 100 a + stays at
// 100; with a gain of 40 and the limiter at 40, a - asks for 39 and Apply brings it back to 40.
void LimiterFamilies::Step(Limiter& limiter, int delta) {
    if (limiter.counters.empty()) return;
    const int position = std::clamp(limiter.counters[0]->value() + delta, 0, kLimitMax);
    Apply(limiter, position);
}

// Spaces around the number are ignored and 250 becomes 100. An empty edit quietly returns to the
// stored value, while text such as 12.5, or a number too large for an int, also brings up a
// message.
void LimiterFamilies::Typed(Limiter& limiter, QLineEdit* edit) {
    const QString text = edit->text().trimmed();
    const int stored = Model().GetLimit(limiter.channel);
    if (text.isEmpty()) {
        ShowLimiter(limiter, stored);
        return;
    }
    bool whole = false;
    const int typed = text.toInt(&whole, 10);
    if (!whole) {
        // The stored text goes back before the message appears, so if the edit then loses the
        // focus, eventFilter finds nothing to take.
        ShowLimiter(limiter, stored);
        Editor().Information().ShowText(GetTexts().Text("SID_INFO_NOT_INTEGER").arg(text));
        return;
    }
    Apply(limiter, std::clamp(typed, 0, kLimitMax));
}

void LimiterFamilies::Apply(Limiter& limiter, int position) {
    // The floor: a limiter never goes below the gain it bounds.
    position = std::max(position, limiter.gain());
    // From here on the raised position counts: typing 20 under a gain of 35 stores 35, and the
    // edits change from 20 to 35 as well.
    Model().SetLimit(limiter.channel, position);
    ShowLimiter(limiter, position);
}

void LimiterFamilies::ShowLimiter(const Limiter& limiter, int value) {
    for (QSpinBox* c : limiter.counters) {
        // Blocked so that showing a value does not emit valueChanged as if the counter had been
        // operated.
        const QSignalBlocker block(c);
        c->setValue(value);
    }
    const QString text = Text(value);
    for (QLineEdit* e : limiter.edits)
        e->setText(text);
}

// Enter takes the entry even when it is unchanged, and returning true keeps the key from the edit
// and from anything behind it. A focus loss returns false, because the edit must still handle that
// event itself.
bool LimiterFamilies::eventFilter(QObject* watched, QEvent* event) {
    if (!Alive()) return false;
    const bool enter = event->type() == QEvent::KeyPress &&
                       (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
    if (!enter && event->type() != QEvent::FocusOut) return false;
    for (Limiter& l : limiters_)
        for (QLineEdit* e : l.edits) {
            if (e != watched) continue;
            // Leaving an edit whose text is what it shows takes nothing.
            if (enter || e->text() != Text(Model().GetLimit(l.channel))) Typed(l, e);
            return enter;
        }
    return false;
}

void LimiterFamilies::Refresh() {
    for (const Limiter& l : limiters_)
        ShowLimiter(l, Model().GetLimit(l.channel));
}

// Shows what the model holds without applying the floor, which belongs to Apply alone.
void LimiterFamilies::ParamChanged(const ParamKey& key) {
    if (key.family != ParamFamily::Limit) return;
    for (const Limiter& l : limiters_)
        if (ToInt(l.channel) == key.channel) ShowLimiter(l, Model().GetLimit(l.channel));
}

} // namespace kv90
