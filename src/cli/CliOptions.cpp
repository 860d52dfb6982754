#include "cli/CliOptions.h"

#include <algorithm>

namespace tessely {

bool ParseCliArgs(int argc, char** argv, int first, const std::vector<std::string>& valued,
                  const std::vector<std::string>& flags, CliArgs& out, std::string& error) {
    bool optionsEnded = false;
    for (int i = first; i < argc; ++i) {
        std::string word = argv[i];
        if (optionsEnded || word.size() < 2 || word.compare(0, 2, "--") != 0) {
            out.positional.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = word.substr(2);
        std::string value;
        bool inlineValue = false;
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            inlineValue = true;
        }
        if (std::find(valued.begin(), valued.end(), name) != valued.end()) {
            if (!inlineValue) {
                if (i + 1 >= argc) {
                    error = "option --" + name + " needs a value";
                    return false;
                }
                value = argv[++i];
            }
            out.options[name] = value;
        } else if (std::find(flags.begin(), flags.end(), name) != flags.end() && !inlineValue) {
            out.options[name] = "1";
        } else {
            error = "unknown option --" + name;
            return false;
        }
    }
    return true;
}

}  // namespace tessely
