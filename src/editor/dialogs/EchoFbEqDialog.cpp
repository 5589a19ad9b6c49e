/*
 * Builds one column per filter from a constant table: a frequency slider, a text field and a slope
 * list. A moved slider rewrites its field and then sends, while a changed slope only sends. Both
 * routes end in Send, which reads slider and slope list afresh, so the widgets themselves hold the
 * current settings.
 */
#include "editor/dialogs/EchoFbEqDialog.h"

#include "editor/dialogs/DialogParts.h"
#include "model/LUnitControl.h"
#include "model/ValueScales.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

namespace kv90 {

namespace {
struct Filter {
    const char* caption;
    int design;
    const char* designText; // the field keeps it until the slider first moves
    int designSlope;
    int lowCut; // tells the box a low cut (1) from a high cut (0)
};
// The row order is the filter number: it indexes the three widget arrays and is passed to the
// model.
constexpr std::array<Filter, 3> kFilters = {{
    {"低切", 23, "33.5Hz", 1, 1},
    {"高切", 286, "14.5KHz", 1, 0},
    {"後高切", 273, "10.8Hz", 0, 0},
}};
// The position in this list is the slope value sent, so choosing "BW-12" sends 3.
constexpr const char* kSlopes[] = {"BYPASS", "BW -6", "BL  -6", "BW-12", "BL -12", "LR -12"};
} // namespace

EchoFbEqDialog::EchoFbEqDialog(LUnitControl& model, QWidget* parent)
    : QDialog(parent), model_(model) {
    setObjectName("fmEchoFbEq");
    setWindowTitle(QString::fromUtf8("回聲回授均衡設定"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    for (int n = 0; n < 3; ++n) {
        const Filter& f = kFilters[size_t(n)];
        // Object names count from 1, so filter 0 owns isEchoEqFreq1.
        const QString digit = QString::number(n + 1);
        auto* slider =
            MakeSlider("isEchoEqFreq" + digit, kFreqIndexMin, kFreqIndexMax, 15, f.design);
        slider->setProperty("tag", n);
        auto* field = MakeValueBox("cvdEchoEqFreq" + digit, 80);
        field->setText(f.designText);
        auto* slope = new QComboBox;
        slope->setObjectName("rzcEchoEqType" + digit);
        slope->setProperty("tag", n);
        for (const char* s : kSlopes)
            slope->addItem(s);
        slope->setCurrentIndex(f.designSlope);
        sliders_[size_t(n)] = slider;
        fields_[size_t(n)] = field;
        slopes_[size_t(n)] = slope;
        // Connected only after the start values are in place, so building the dialog sends nothing
        // and the design text stays in the field.
        connect(slider, &QSlider::valueChanged, this,
                [this, n](int position) { FrequencyChanged(n, position); });
        connect(slope, &QComboBox::currentIndexChanged, this, [this, n] { Send(n); });

        auto* frequency = new QGroupBox(QString::fromUtf8("頻率"));
        auto* inner = new QVBoxLayout(frequency);
        inner->addWidget(SliderColumn(nullptr, slider, field, 180));
        auto* group = new QGroupBox(QString::fromUtf8(f.caption));
        auto* column = new QVBoxLayout(group);
        column->addWidget(frequency, 1);
        column->addWidget(slope);
        layout->addWidget(group);
    }
}

void EchoFbEqDialog::FrequencyChanged(int filter, int position) {
    fields_[size_t(filter)]->setText(
        QString::fromStdString(FreqText(position, FreqStyle::EchoFeedback)));
    Send(filter);
}

// Frequency and slope go out together whichever of them changed: setting filter 1 to "LR -12"
// sends 1, 0, the slider's present position and 5.
void EchoFbEqDialog::Send(int filter) {
    const Filter& f = kFilters[size_t(filter)];
    model_.SendEchoFeedbackFilter(filter, f.lowCut, sliders_[size_t(filter)]->value(),
                                  slopes_[size_t(filter)]->currentIndex());
}

} // namespace kv90
