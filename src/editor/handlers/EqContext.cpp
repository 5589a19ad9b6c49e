#include "editor/handlers/EqContext.h"

#include "editor/EditorSession.h"
#include "editor/MainWindow.h"
#include "widgets/LMyFFTDraw.h"

#include <QLabel>
#include <QLineEdit>

namespace kv90 {

EqContext::EqContext(MainWindow& window) : window_(window) {
    for (int ch = 0; ch < int(channels_.size()); ++ch)
        channels_[size_t(ch)] = EqChannel::Find(window, ch);
}

LUnitControl& EqContext::Model() const {
    return window_.Session().Model();
}

LinkManager& EqContext::Link() const {
    return window_.Session().Link();
}

Plot& EqContext::PlotOf(int channel) const {
    return window_.Session().PlotOf(channel);
}

bool EqContext::Alive() const {
    return window_.HasSession();
}

bool EqContext::Refreshing() const {
    return window_.IsRefreshing();
}

int EqContext::ChannelOfPlot(const QObject* plot) const {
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
