// What a Plot hands its curves and markers to: the response plot control in the editor,
// nothing (or a recorder) in the command-line tool and the tests.
#pragma once

#include <cstdint>

namespace kv90 {

// Marker shapes on the response plot.
enum class BlockKind : int {
    NumberedSquare = 0,
    NumberedCircle = 1,
    LowPass = 2,  // square labelled "LPF"
    HighPass = 3, // square labelled "HPF"
    Low = 4,      // circles labelled "L", "M", "H"
    Mid = 5,
    High = 6,
};

// Colours are 0x00BBGGRR values.
class PlotSink {
  public:
    virtual ~PlotSink() = default;
    // Adds plot `id` with x = 0 .. n-1 or replaces its points; returns whether it existed.
    virtual bool FFTDraw(const double* y, int n, int id, uint32_t colour, int style) = 0;
    virtual void DrawBlock(double y, double x, uint32_t colour, int n, bool hidden,
                           BlockKind kind) = 0;
    virtual void SetBlockParameter(int n, double frequency, double gain, double q,
                                   int typeCode) = 0;
    virtual void DrawParam(int t, double gain, double x, float frequency, double q,
                           uint32_t colour) = 0;
    virtual void DrawCurveFill(int t, const double* values, int count) = 0;
    virtual void SetCurveDisplay(bool on) = 0;
    // Which marker the overlay belongs to (-1: none), so a reader of the plot can tell the
    // selected band.
    virtual void SetOverlaySlot(int slot) { (void)slot; }
};

} // namespace kv90
