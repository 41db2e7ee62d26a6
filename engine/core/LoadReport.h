#pragma once
// The run's record of things that failed to load (bundles, assets, skill
// bodies, ...), each kept once in the order first seen. Loaders add to it
// when they give up on something; Add tells whether the thing is new, so the
// caller logs its error once per thing however often it is asked for. Hosts
// read it at the end of a run (the battle sandbox fails when it is not
// empty). Main thread only.
#include <string>
#include <vector>

namespace engine {

class LoadReport {
public:
    // Records `what` (for example "bundle 'model'" or "model 'Melee_01'" in
    // "model"); true when it was not recorded yet.
    static bool Add(const std::string& what);
    static bool Contains(const std::string& what);
    static const std::vector<std::string>& Entries();
    // "a; b; c" (at most `maxItems`, then "and N more").
    static std::string Summary(std::size_t maxItems = 8);
    static void Clear();
};

} // namespace engine
