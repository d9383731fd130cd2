#pragma once
// Numbers as the benchmarks' reports print them.
#include <cstdio>
#include <string>

namespace bench {

// `value` with `decimals` digits after the point.
inline std::string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

}  // namespace bench
