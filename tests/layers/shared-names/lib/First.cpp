/*
 * Formats the integer 1 through a file-local helper, giving "1".
 */
#include <string>

namespace {

std::string Describe(int v) {
    return std::to_string(v);
}

} // namespace

std::string First() {
    return Describe(1);
}
