#pragma once
// The benchmarks' options, all of the form --key=value.
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

// The value of `arg` when it is "--key=value" for this key, else nullptr.
inline const char* option_value(const char* arg, const char* key) {
    const std::string prefix = std::string(key) + "=";
    return std::string(arg).rfind(prefix, 0) == 0 ? arg + prefix.size() : nullptr;
}

// "1,3,4" as numbers.
inline std::vector<std::size_t> parse_list(const std::string& text) {
    std::vector<std::size_t> values;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) values.push_back(std::stoul(item));
    return values;
}

}  // namespace bench
