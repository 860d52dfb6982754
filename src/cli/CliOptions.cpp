/*
 * Splits command-line words into positional words and --name options, checking each option against
 * the lists of valued options and flags the caller allows.
 */
#include "cli/CliOptions.h"

#include <algorithm>
#include <string_view>

namespace tessely {

// Words not starting with "--" (including "-" and "-x") are positional, as is everything after a
// lone "--". A valued option takes "=value" or the next word; a flag is stored as "1" and refuses
// "=". A repeated option keeps its last value.
bool ParseCliArgs(const std::vector<std::string>& words, std::size_t first,
                  const std::vector<std::string>& valued, const std::vector<std::string>& flags,
                  CliArgs& out, std::string& error) {
    bool optionsEnded = false;
    for (std::size_t i = first; i < words.size(); ++i) {
        const std::string& word = words[i];
        // The size test keeps compare from reading a one-character word such as "-" as an option.
        if (optionsEnded || word.size() < 2 || word.compare(0, 2, "--") != 0) {
            out.positional.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        std::string_view rest = std::string_view(word).substr(2);
        auto eq = rest.find('=');
        bool inlineValue = eq != std::string_view::npos;
        std::string name(rest.substr(0, eq));
        std::string value(inlineValue ? rest.substr(eq + 1) : std::string_view());
        if (std::find(valued.begin(), valued.end(), name) != valued.end()) {
            if (!inlineValue) {
                if (i + 1 >= words.size()) {
                    error = "option --" + name + " needs a value";
                    return false;
                }
                // The next word is used as the value even if it starts with "--": "--title --x"
                // gives title "--x".
                value = words[++i];
            }
            out.options[name] = value;
        } else if (std::find(flags.begin(), flags.end(), name) != flags.end() && !inlineValue) {
            // Not `= "1"`: GCC 12 inlines that into a false -Wrestrict warning here.
            out.options.insert_or_assign(name, std::string(1, '1'));
        } else {
            error = "unknown option --" + name;
            return false;
        }
    }
    return true;
}

}  // namespace tessely
