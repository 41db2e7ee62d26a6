#pragma once
// Prepares item widgets for a list: hides every item already in `list`, then
// clones `templ` under `parent` until the list holds `count` items. Existing
// items are never removed; new copies keep the template's visibility and the
// caller shows the items it uses.
#include "engine/core/Node.h"
#include "engine/core/World.h"

#include <vector>

template <class T> void TryCreateItems(engine::Node* parent, T* templ, std::vector<T*>& list, int count)
{
    for (T* item : list)
        if (item)
            item->GetNode()->SetActive(false);
    while (static_cast<int>(list.size()) < count) {
        engine::Node* copy = engine::Instantiate(*templ->GetNode(), parent);
        list.push_back(copy->GetComponent<T>());
    }
}

inline void TryCreateItems(engine::Node* parent, engine::Node* templ, std::vector<engine::Node*>& list, int count)
{
    for (engine::Node* item : list)
        if (item)
            item->SetActive(false);
    while (static_cast<int>(list.size()) < count)
        list.push_back(engine::Instantiate(*templ, parent));
}
