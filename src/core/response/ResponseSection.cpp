/*
 * Turns a filter design into biquad coefficients, and those into a dB curve over the grid.
 * Coefficients picks the formula for the type and scales it so the leading denominator term is 1.
 * Compute evaluates numerator and denominator with the grid's shared sines and cosines and takes
 * the logarithms in bulk. ComputeCurvePointByPoint starts from the same coefficients but does its
 * own trigonometry, so comparing the two tests the evaluation, not the design formulas.
 */
#include "response/ResponseSection.h"

#include "response/VectorLog.h"

#include <cmath>
#include <numbers>

namespace kv90 {

bool ResponseSection::Coefficients(BiquadCoefficients& out) const {
    // The tangent cancels the frequency warping of the bilinear transform, so the corner lands
    // exactly at freq: 24000 Hz gives K = tan(pi/4) = 1. freq must stay above 0 and below 48000,
    // where the angle reaches pi/2.
    const double K = std::tan(std::numbers::pi * freq / 96000.0);
    const double K2 = K * K;
    // V is at least 1 for either sign: +6 dB and -6 dB both give about 1.995. The sign selects the
    // branch instead, and a cut is the boost with numerator and denominator swapped, so the two
    // curves mirror each other.
    const double V = gain >= 0 ? std::pow(10.0, 0.05 * gain) : std::pow(10.0, -0.05 * gain);
    const double sV = std::sqrt(V);
    const double C0 = c0;
    const double C1 = c1;
    BiquadCoefficients c;
    double D = 0;
    switch (type) {
    // V scales only the K / q terms, so b1 and a1 are equal and the full gain is reached at freq.
    // q must not be 0 here or in the other designs that divide by it.
    case SectionType::Peak:
        if (gain >= 0) {
            D = 1 + K / q + K2;
            c.b0 = (1 + V * K / q + K2) / D;
            c.b1 = 2 * (K2 - 1) / D;
            c.b2 = (1 - V * K / q + K2) / D;
            c.a1 = c.b1;
            c.a2 = (1 - K / q + K2) / D;
        } else {
            D = 1 + V * K / q + K2;
            c.b0 = (1 + K / q + K2) / D;
            c.b1 = 2 * (K2 - 1) / D;
            c.b2 = (1 - K / q + K2) / D;
            c.a1 = c.b1;
            c.a2 = (1 - V * K / q + K2) / D;
        }
        break;
    // V scales the K2 terms, which decide the low end: for a boost the ratio at 0 Hz is 4 * V * K2
    // / (4 * K2) = V, and at 48000 Hz it is 4 / 4 = 1.
    case SectionType::LowShelf:
        if (gain >= 0) {
            D = 1 + K / q + K2;
            c.b0 = (1 + sV * K / q + V * K2) / D;
            c.b1 = 2 * (V * K2 - 1) / D;
            c.b2 = (1 - sV * K / q + V * K2) / D;
            c.a1 = 2 * (K2 - 1) / D;
            c.a2 = (1 - K / q + K2) / D;
        } else {
            D = 1 + sV * K / q + V * K2;
            c.b0 = (1 + K / q + K2) / D;
            c.b1 = 2 * (K2 - 1) / D;
            c.b2 = (1 - K / q + K2) / D;
            c.a1 = 2 * (V * K2 - 1) / D;
            c.a2 = (1 - sV * K / q + V * K2) / D;
        }
        break;
    case SectionType::HighShelf:
        if (gain >= 0) {
            D = 1 + K / q + K2;
            c.b0 = (V + sV * K / q + K2) / D;
            c.b1 = 2 * (K2 - V) / D;
            c.b2 = (V - sV * K / q + K2) / D;
            c.a1 = 2 * (K2 - 1) / D;
            c.a2 = (1 - K / q + K2) / D;
        } else {
            // D1 equals V * D2, so a1 and a2 come out as they would over D1, and the section stays
            // the inverse of the boost.
            const double rV = std::sqrt(1 / V);
            const double D1 = V + sV * K / q + K2;
            const double D2 = 1 + rV * K / q + K2 / V;
            c.b0 = (1 + K / q + K2) / D1;
            c.b1 = 2 * (K2 - 1) / D1;
            c.b2 = (1 - K / q + K2) / D1;
            c.a1 = 2 * (K2 / V - 1) / D2;
            c.a2 = (1 - rV * K / q + K2 / V) / D2;
        }
        break;
    // The numerator is (1 - z^-1)^2 / D, which is zero at 0 Hz. The magnitude at freq equals q, so
    // q = 0.4 gives about -8 dB there.
    case SectionType::HighPassQ:
        D = 1 + K / q + K2;
        c.b0 = 1 / D;
        c.b1 = -2 / D;
        c.b2 = 1 / D;
        c.a1 = 2 * (K2 - 1) / D;
        c.a2 = (1 - K / q + K2) / D;
        break;
    case SectionType::LowPassQ:
        D = 1 + K / q + K2;
        c.b0 = K2 / D;
        c.b1 = 2 * K2 / D;
        c.b2 = K2 / D;
        c.a1 = 2 * (K2 - 1) / D;
        c.a2 = (1 - K / q + K2) / D;
        break;
    case SectionType::BandPass:
        D = q + K + q * K2;
        c.b0 = 2 * K / D;
        c.b1 = 0;
        c.b2 = -2 * K / D;
        c.a1 = 2 * q * (K2 - 1) / D;
        c.a2 = (q - K + q * K2) / D;
        break;
    // The numerator is the denominator reversed, with its sign flipped, so the magnitude is 1
    // apart from rounding; only the phase changes, which the curve does not show.
    case SectionType::AllPass1:
        D = 1 + K;
        c.b0 = (1 - K) / D;
        c.b1 = -1;
        c.b2 = 0;
        c.a1 = -c.b0;
        c.a2 = 0;
        break;
    case SectionType::LowPass1:
        D = 1 + K;
        c.b0 = c.b1 = K / D;
        c.b2 = 0;
        c.a1 = (K - 1) / D;
        c.a2 = 0;
        break;
    case SectionType::HighPass1:
        D = 1 + K;
        c.b0 = -1 / D;
        c.b1 = 1 / D;
        c.b2 = 0;
        c.a1 = (K - 1) / D;
        c.a2 = 0;
        break;
    // Keeps the default coefficients, b0 = 1 and the rest 0, which pass the signal unchanged.
    case SectionType::Flat:
        break;
    // c0 is a divisor here and must not be 0; c0 = 1 gives the same filter as LowPass1.
    case SectionType::LowPass1C:
        D = K / C0 + 1;
        c.b0 = c.b1 = (K / C0) / D;
        c.b2 = 0;
        c.a1 = (K / C0 - 1) / D;
        c.a2 = 0;
        break;
    // c0 stands where LowPassQ has 1 / q: 1.4142 acts as a q of 0.7071, about -3 dB at freq.
    case SectionType::LowPass2C:
        D = C0 * K + 1 + K2;
        c.b0 = K2 / D;
        c.b1 = 2 * K2 / D;
        c.b2 = K2 / D;
        c.a1 = 2 * (K2 - 1) / D;
        c.a2 = (1 - C0 * K + K2) / D;
        break;
    case SectionType::LowPass2CC:
        D = (C0 / C1) * K + 1 + K2 / C1;
        c.b0 = (K2 / C1) / D;
        c.b1 = 2 * (K2 / C1) / D;
        c.b2 = (K2 / C1) / D;
        c.a1 = 2 * (K2 / C1 - 1) / D;
        c.a2 = (1 - (C0 / C1) * K + K2 / C1) / D;
        break;
    // The high-pass designs with c0 and c1 replace s by 1 / s in the low-pass prototype, so the
    // coefficients multiply powers of K and do not divide.
    case SectionType::HighPass1C:
        D = C0 * K + 1;
        c.b0 = 1 / D;
        c.b1 = -1 / D;
        c.b2 = 0;
        c.a1 = (C0 * K - 1) / D;
        c.a2 = 0;
        break;
    case SectionType::HighPass2C:
        D = C0 * K + 1 + K2;
        c.b0 = 1 / D;
        c.b1 = -2 / D;
        c.b2 = 1 / D;
        c.a1 = 2 * (K2 - 1) / D;
        c.a2 = (1 - C0 * K + K2) / D;
        break;
    case SectionType::HighPass2CC:
        D = C0 * K + 1 + C1 * K2;
        c.b0 = 1 / D;
        c.b1 = -2 / D;
        c.b2 = 1 / D;
        c.a1 = 2 * (C1 * K2 - 1) / D;
        c.a2 = (1 - C0 * K + C1 * K2) / D;
        break;
    case SectionType::AllPass2:
        D = 1 + K / q + K2;
        c.b0 = (1 - K / q + K2) / D;
        c.b1 = (2 * K2 - 2) / D;
        c.b2 = (1 + K / q + K2) / D;
        c.a1 = c.b1;
        c.a2 = c.b0;
        break;
    default:
        // out is left untouched, so the caller must test the result before using it.
        return false;
    }
    out = c;
    return true;
}

namespace {
// -10 log10(x) as a multiple of ln(x), the cheaper logarithm.
constexpr double kMinusTenOverLn10 = -10.0 / std::numbers::ln10;
} // namespace

void ResponseSection::Compute() {
    BiquadCoefficients c;
    if (type == SectionType::Flat || !Coefficients(c)) {
        curve.fill(0.0);
        return;
    }
    const ResponseGrid& g = ResponseGrid::Instance();
    const double* cos1 = g.Cos1().data();
    const double* sin1 = g.Sin1().data();
    const double* cos2 = g.Cos2().data();
    const double* sin2 = g.Sin2().data();
    // Same sums, in the same order, as the point-by-point form; 20 log10(|N| / |A|) is taken
    // as 10 log10(|N|^2 / |A|^2) so a point costs one logarithm and no square root. The
    // ratios, their logarithms and the scaling are separate passes over the curve: each is a
    // straight loop over arrays that runs several points at a time.
    for (int i = 0; i < kGridPoints; ++i) {
        // Equal numerator and denominator coefficients, as a peak or shelf has at 0 dB, give a
        // ratio of exactly 1 and a logarithm of 0; Plot::SetSection relies on this to recognise a
        // flat band.
        const double nRe = c.b0 + c.b1 * cos1[i] + c.b2 * cos2[i];
        const double nIm = c.b1 * sin1[i] + c.b2 * sin2[i];
        const double aRe = 1.0 + c.a1 * cos1[i] + c.a2 * cos2[i];
        const double aIm = c.a1 * sin1[i] + c.a2 * sin2[i];
        // The ratio is denominator over numerator, hence the negative scale below: |N| at half of
        // |A| gives 4, ln 4 = 1.386, and -6.02 dB.
        curve[i] = (aRe * aRe + aIm * aIm) / (nRe * nRe + nIm * nIm);
    }
    // Working in place is allowed because NaturalLogs reads each block before writing it.
    NaturalLogs(curve.data(), curve.data(), kGridPoints);
    for (double& v : curve)
        v *= kMinusTenOverLn10;
}

void ComputeCurvePointByPoint(const ResponseSection& section, ResponseGrid::Column& curve) {
    BiquadCoefficients c;
    if (!section.Coefficients(c)) {
        curve.fill(0.0);
        return;
    }
    const double b[3] = {c.b0, c.b1, c.b2};
    const double a[3] = {1.0, c.a1, c.a2};
    std::array<double, kGridPoints> omega;
    for (int i = 0; i < kGridPoints; ++i)
        omega[i] = std::numbers::pi * ResponseGrid::FrequencyOf(i) / kGridTopHz;
    for (int i = 0; i < kGridPoints; ++i) {
        const double w = omega[i];
        double nRe = b[0], nIm = 0, aRe = a[0], aIm = 0;
        // k starts at 1 because the undelayed terms are already in the starting values.
        for (int k = 1; k <= 2; ++k) {
            nRe += b[k] * std::cos(-k * w);
            nIm += b[k] * std::sin(-k * w);
            aRe += a[k] * std::cos(-k * w);
            aIm += a[k] * std::sin(-k * w);
        }
        const double magA = std::sqrt(aRe * aRe + aIm * aIm);
        const double magN = std::sqrt(nRe * nRe + nIm * nIm);
        curve[i] = -20.0 * std::log10(magA / magN);
    }
}

} // namespace kv90
