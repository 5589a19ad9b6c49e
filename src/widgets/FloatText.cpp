/*
 * Turns a double into label text by letting snprintf round to the significant digits and then
 * trimming, padding or grouping the characters. FloatText picks the form; its General case falls
 * back to the scientific form of Exponent when the number is too long or too small.
 */
#include "FloatText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kv90 {

namespace {

// value rounded to `precision` significant digits.
double Significant(double value, int precision) {
    char buf[64];
    // The e form has one digit before the point, so N significant digits need N - 1 decimals.
    std::snprintf(buf, sizeof buf, "%.*e", std::clamp(precision, 1, 18) - 1, value);
    return std::strtod(buf, nullptr);
}

QString Exponent(double value, int precision, int digits, bool trim) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", std::clamp(precision, 1, 18) - 1, value);
    QString text = QString::fromLatin1(buf);
    const qsizetype e = text.indexOf('e');
    QString mantissa = text.left(e);
    if (trim && mantissa.contains('.')) {
        while (mantissa.endsWith('0'))
            mantissa.chop(1);
        if (mantissa.endsWith('.')) mantissa.chop(1);
    }
    const int exp = text.mid(e + 1).toInt();
    QString expText = QString::number(std::abs(exp)).rightJustified(std::clamp(digits, 0, 4), '0');
    return mantissa + "E" + (exp < 0 ? "-" : trim ? "" : "+") + expText;
}

} // namespace

QString FloatText(double value, TFloatFormat format, int precision, int digits) {
    if (!std::isfinite(value)) return value > 0 ? "INF" : value < 0 ? "-INF" : "NAN";
    precision = std::clamp(precision, 1, 18);
    switch (format) {
    case TFloatFormat::General: {
        const double r = Significant(value, precision);
        if (r == 0) return "0";
        // Counted on the rounded value: 999.96 at precision 4 becomes 1000 and has four integer
        // digits, not three.
        const int intDigits = int(std::floor(std::log10(std::abs(r)))) + 1;
        if (intDigits > precision || std::abs(r) < 1e-5) return Exponent(value, precision, 0, true);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", std::max(0, precision - intDigits), r);
        QString text = QString::fromLatin1(buf);
        if (text.contains('.')) {
            while (text.endsWith('0'))
                text.chop(1);
            if (text.endsWith('.')) text.chop(1);
        }
        return text;
    }
    case TFloatFormat::Exponent:
        return Exponent(value, precision, digits, false);
    case TFloatFormat::Fixed:
    case TFloatFormat::Number:
    case TFloatFormat::Currency: {
        // The largest double has 309 integer digits; with sign, point and 18 decimals it still
        // fits.
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", std::clamp(digits, 0, 18),
                      Significant(value, precision));
        QString text = QString::fromLatin1(buf);
        if (format != TFloatFormat::Fixed) {
            // Commas go in from the right: 1234567.00 has its point at 7, so they land at 4 and 1.
            // Stopping above `first` avoids a leading comma in 123456 or -123456.
            const qsizetype dot = text.contains('.') ? text.indexOf('.') : text.size();
            const qsizetype first = text.startsWith('-') ? 1 : 0;
            for (qsizetype i = dot - 3; i > first; i -= 3)
                text.insert(i, ',');
        }
        return text;
    }
    }
    return {};
}

} // namespace kv90
