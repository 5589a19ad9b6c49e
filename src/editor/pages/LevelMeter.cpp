/*
 * Places a level bar at the left edge and nine scale labels to its right. The constructor creates
 * them and fixes the width; resizeEvent spreads the labels over whatever height the layout gives.
 */
#include "editor/pages/LevelMeter.h"

#include "widgets/LProgressBar.h"

#include <QLabel>

namespace kv90 {

namespace {
constexpr int kBarWidth = 14;
constexpr int kLabelWidth = 26;
} // namespace

LevelMeter::LevelMeter(const QString& barName, const QString& labelSuffix, bool zeroWithPlus,
                       QWidget* parent)
    : QWidget(parent) {
    bar_ = new LProgressBar(this);
    bar_->setObjectName(barName);
    bar_->SetThirdNum(7);
    bar_->SetMax(kPositions);
    // Names and texts are paired by position, from the top label down, so the two lists must stay
    // in the same order.
    const char* names[] = {"lbClip", "lb12",  "lb5",   "lb0",  "lbN5",
                           "lbN15",  "lbN25", "lbN40", "lbN60"};
    const char* texts[] = {"Clip", "+12", "+5", zeroWithPlus ? "+0" : "0", "-5", "-15",
                           "-25",  "-40", "-60"};
    for (int i = 0; i < 9; ++i) {
        auto* label = new QLabel(texts[i], this);
        label->setObjectName(QString(names[i]) + labelSuffix);
        label->setProperty("scaleLabel", true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        labels_[size_t(i)] = label;
    }
    // 14 for the bar, 26 for the labels and the gap of 4 that resizeEvent leaves between them.
    setMinimumSize(kBarWidth + kLabelWidth + 4, 120);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void LevelMeter::resizeEvent(QResizeEvent*) {
    const int h = height();
    bar_->setGeometry(0, 0, kBarWidth, h);
    // The labels sit at the blocks' thresholds: Clip at the top, -60 at the bottom block.
    const int lh = labels_[0]->sizeHint().height();
    for (int i = 0; i < 9; ++i) {
        // Centres a label in one of nine equal parts of the height. At a height of 181 the first
        // centre is 180 * 1 / 18 = 10 and the last 180 * 17 / 18 = 170. The clamp keeps the outer
        // labels inside the widget and needs the height to be at least that of a label.
        const int centre = (h - 1) * (2 * i + 1) / 18;
        labels_[size_t(i)]->setGeometry(kBarWidth + 4, std::clamp(centre - lh / 2, 0, h - lh),
                                        kLabelWidth, lh);
    }
}

} // namespace kv90
