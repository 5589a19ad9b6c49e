/*
 * Gives the equaliser handlers one route to the session's model, link and plots, and keeps the
 * nine channels' control pointers. The accessors ask the editor on each call instead of caching,
 * so Alive should be checked first where a signal may arrive during teardown.
 */
#include "editor/handlers/EqContext.h"

#include "editor/EditorContext.h"
#include "editor/EditorSession.h"
#include "widgets/LMyFFTDraw.h"

#include <QLabel>
#include <QLineEdit>

namespace kv90 {

EqContext::EqContext(EditorContext& editor) : editor_(editor) {
    for (int ch = 0; ch < int(channels_.size()); ++ch)
        channels_[size_t(ch)] = EqChannel::Find(editor.Root(), ch);
}

QWidget& EqContext::Root() const {
    return editor_.Root();
}

LUnitControl& EqContext::Model() const {
    return editor_.Session().Model();
}

LinkManager& EqContext::Link() const {
    return editor_.Session().Link();
}

Plot& EqContext::PlotOf(int channel) const {
    return editor_.Session().PlotOf(channel);
}

bool EqContext::Alive() const {
    return editor_.HasSession();
}

bool EqContext::Refreshing() const {
    return editor_.Refresh().Refreshing();
}

int EqContext::ChannelOfPlot(const QObject* plot) const {
    // The null test matters: a null argument would otherwise match the first channel that has no
    // plot.
    for (const EqChannel& c : channels_)
        if (plot && static_cast<const QObject*>(c.plot) == plot) return c.channel;
    return -1;
}

void EqContext::ShowText(QWidget* field, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(field))
        label->setText(text);
}

} // namespace kv90
