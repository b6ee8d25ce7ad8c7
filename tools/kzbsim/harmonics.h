#pragma once
// The simulated instrument's harmonic analysis: the replies to the harmonics
// pass, the distortion queries and the inter-harmonics sweep. Private to the
// simulator; the values come from the generators in kzbsim.h.
#include <optional>
#include <string>

namespace kzbsim {

struct HarmonicsState {
    int passes = 0;           // passes answered so far
    bool sweepRunning = false;
    int sweepPolls = 2;       // "dav?" polls before a sweep reports complete (-1: never)
    int pollsLeft = 0;
    int sweepsRead = 0;
};

// The settings a reply depends on.
struct HarmonicsSettings {
    int mode;           // setting 1
    int harmonicCount;  // setting 101
    bool binary;        // "resolu,binary" in force
};

// The reply (with its line ends) to a lower-case command line of the
// harmonic analysis, or nothing when the command is not one of them.
std::optional<std::string> HarmonicsReply(HarmonicsState& state, const std::string& lower,
                                          const HarmonicsSettings& settings);

}  // namespace kzbsim
