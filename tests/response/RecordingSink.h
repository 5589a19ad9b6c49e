// A plot control stand-in that keeps what a Plot hands over.
#pragma once

#include "response/PlotSink.h"

#include <map>
#include <vector>

namespace kv90::test {

// Stores the arguments of a Plot's drawing calls so that a test can read them afterwards. Curves
// and blocks are kept by id, while the band overlay has a single set of fields that the latest
// call overwrites. Values passed as pointers are copied, so they stay readable after the plot
// changes its buffers.
struct RecordingSink : PlotSink {
    struct Curve {
        std::vector<double> y;
        uint32_t colour = 0;
        int style = 0;
    };
    struct Block {
        double x = 0, y = 0;
        uint32_t colour = 0;
        bool hidden = false;
        BlockKind kind = BlockKind::NumberedSquare;
        double freq = 0, gain = 0, q = 0;
        int typeCode = 0;
    };
    std::map<int, Curve> curves;
    std::map<int, Block> blocks;
    int paramType = -1;
    double paramGain = 0, paramX = 0, paramQ = 0;
    std::vector<double> fill;
    bool overlay = false;

    bool FFTDraw(const double* y, int n, int id, uint32_t colour, int style) override {
        // The lookup has to come before curves[id], which creates the entry. The result tells
        // whether the id was already drawn, and a redraw replaces the points but keeps the first
        // colour and style.
        const bool existed = curves.count(id) != 0;
        Curve& c = curves[id];
        c.y.assign(y, y + n);
        if (!existed) {
            c.colour = colour;
            c.style = style;
        }
        return existed;
    }
    void DrawBlock(double y, double x, uint32_t colour, int n, bool hidden,
                   BlockKind kind) override {
        Block& b = blocks[n];
        b.x = x;
        b.y = y;
        b.colour = colour;
        b.hidden = hidden;
        b.kind = kind;
    }
    void SetBlockParameter(int n, double freq, double gain, double q, int typeCode) override {
        // Indexing creates the block if needed, so this and DrawBlock may come in either order.
        Block& b = blocks[n];
        b.freq = freq;
        b.gain = gain;
        b.q = q;
        b.typeCode = typeCode;
    }
    void DrawParam(int t, double gain, double x, float, double q, uint32_t) override {
        paramType = t;
        paramGain = gain;
        paramX = x;
        paramQ = q;
    }
    void DrawCurveFill(int, const double* values, int count) override {
        fill.assign(values, values + count);
    }
    void SetCurveDisplay(bool on) override { overlay = on; }
};

} // namespace kv90::test
