#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessely {

// Command-line words split into positional arguments and "--name value" options.
struct CliArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;

    std::optional<std::string> Option(const std::string& name) const {
        auto it = options.find(name);
        if (it == options.end()) return std::nullopt;
        return it->second;
    }
};

// Splits words[first...]: options named in valued take the next word as their value
// (or "--name=value"), flags stand alone, and "--" ends the options.
// False with error set on an unknown option or a missing value.
bool ParseCliArgs(const std::vector<std::string>& words, std::size_t first,
                  const std::vector<std::string>& valued, const std::vector<std::string>& flags,
                  CliArgs& out, std::string& error);

}  // namespace tessely
