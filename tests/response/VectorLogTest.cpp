// The curve logarithm against the library's, over the whole range of doubles and at the
// values it must get exactly.
#include "response/VectorLog.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

using namespace kv90;

TEST(VectorLog, WithinTwoUlpOfTheLibraryEverywhere) {
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> exponent(-708, 709);
    std::vector<double> in(20001);
    for (double& v : in)
        v = std::exp(exponent(random));
    // Around 1 (where a section's curve mostly lies) and around the range split at sqrt 2.
    for (int i = 0; i < 2000; ++i) {
        in[size_t(i)] = 1.0 + (i - 1000) * 1e-9;
        in[size_t(2000 + i)] = std::sqrt(2.0) * (1.0 + (i - 1000) * 1e-12);
        in[size_t(4000 + i)] = std::sqrt(0.5) * (1.0 + (i - 1000) * 1e-12);
    }
    std::vector<double> out(in.size());
    NaturalLogs(in.data(), out.data(), int(in.size())); // odd count: a padded last block
    for (size_t i = 0; i < in.size(); ++i) {
        const double expected = std::log(in[i]);
        ASSERT_NEAR(out[i], expected, 2 * DBL_EPSILON * std::abs(expected)) << in[i];
    }
}

TEST(VectorLog, SpecialValuesAsTheLibraryGivesThem) {
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {1.0,  2.0, 0.5,     0.0,    -0.0,    -1.0, inf,
                             -inf, NAN, DBL_MIN, 1e-310, DBL_MAX, 1.0,  4.9e-324};
    const int n = int(std::size(values));
    std::vector<double> out(values, values + n);
    NaturalLogs(out.data(), out.data(), n); // in place
    for (int i = 0; i < n; ++i) {
        const double expected = std::log(values[i]);
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(out[size_t(i)])) << values[i];
        else if (std::isinf(expected))
            EXPECT_EQ(out[size_t(i)], expected) << values[i];
        else
            EXPECT_NEAR(out[size_t(i)], expected, 2 * DBL_EPSILON * std::abs(expected))
                << values[i];
    }
    EXPECT_EQ(out[0], 0.0); // a flat section's ratio of exactly one stays exactly 0 dB
    EXPECT_EQ(out[1], std::log(2.0));
}
