#include <string>

namespace {

// In one batch with First.cpp, First's call with 1.5 would pick this one.
std::string Describe(double v) {
    return std::to_string(v);
}

} // namespace

std::string Second() {
    return Describe(1.5);
}
