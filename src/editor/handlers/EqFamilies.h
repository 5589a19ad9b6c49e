// The channel equalisers of the window: band tables, band trackbars and keys, cut filters,
// the plot buttons and band dragging, and their part of the window's refresh.
//
// The window reaches it through EqFamilies::Of() for its partial refreshes (microphone pages,
// effect page). The output-mode buttons refill and enable the outputs themselves, through the
// refresh's output step.
#pragma once

#include "editor/handlers/ControlFamily.h"

#include <initializer_list>
#include <memory>

namespace kv90 {

class EqBands;
class EqButtons;
class EqContext;
class EqCutFilters;
class EqDragging;
class EqResetDialog;

class EqFamilies : public ControlFamily {
    Q_OBJECT
  public:
    explicit EqFamilies(EditorContext& editor);
    ~EqFamilies() override;

    static EqFamilies* Of(EditorContext& editor);

    void ClearBandSelection();
    void SelectFirstBands();
    // The band whose button is down on channel 0..8 (-1: none), and choosing one as its
    // button would, the keyboard left where it is.
    int SelectedBand(int channel) const;
    void SelectBand(int channel, int band);
    // Every band of the channel back to its default (the reset dialog's OK).
    void ResetChannelEq(int channel);
    // Band editors and cut filters of the channels from the model (outputs from the set the
    // output mode chooses), with `refreshing` set for the duration (and then as the caller
    // had it): the model is not written back and nothing is sent.
    void FillChannels(std::initializer_list<int> channels);
    // Curves of the channels rebuilt, band 1 selected, the gain page's mirrors taken anew.
    void RedrawChannels(std::initializer_list<int> channels);
    // Both; inside the whole-window refresh (`refreshing` set) only the fill, since the
    // refresh redraws everything at its end.
    void RefreshChannels(std::initializer_list<int> channels);

    EqResetDialog& ResetDialog() const { return *resetDialog_; }
    // Brings every deferred curve up to date (benchmarks, tests).
    void FlushCurves();

    void ParamChanged(const ParamKey& key) override;
    void ModelReset() override {} // the window's refresh shows everything

  private:
    void Fill(int channel);
    void SetFocusOrder();

    std::unique_ptr<EqContext> context_;
    EqResetDialog* resetDialog_ = nullptr;
    std::unique_ptr<EqBands> bands_;
    std::unique_ptr<EqCutFilters> cuts_;
    std::unique_ptr<EqButtons> buttons_;
    std::unique_ptr<EqDragging> drag_;
};

} // namespace kv90
