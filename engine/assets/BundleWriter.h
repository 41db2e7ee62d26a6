#pragma once
// Builds the bytes of a bundle file (layout in docs/BUNDLES.md). Used by the
// packer and by tests that need bundles of their own. The output depends only
// on the items: entries are sorted by (name, kind), nothing else is stored.
#include "engine/assets/Bundle.h"

#include <string>
#include <vector>

namespace engine {

struct BundleItem {
    std::string name;
    AssetKind kind;
    std::string bytes;
};

// Fills `out` with the bundle holding `items`. Fails (and fills `error`) on an
// empty or over-long name, or two items with the same name and kind.
bool BuildBundle(std::vector<BundleItem> items, std::string& out, std::string* error = nullptr);

} // namespace engine
