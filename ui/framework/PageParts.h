#pragma once
// PageParts: lookups shared by the game's pages.
//  - Need(root, path, page): the child at `path` below `root`; a missing child
//    is bad template data and raises GameException naming the page and path.
//  - Controller(operation): the installed GameControllerApi, or null after
//    logging "<operation>: no game controller" (page tests without one).
//  - Alive(ref): the component exists and neither it nor its node is being
//    destroyed (answers that arrive after a page closed are dropped).
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "ui/framework/GameControllerApi.h"

#include <string>

class PageParts {
public:
    static engine::Node* Need(engine::Node* root, const std::string& path, const char* page);
    static GameControllerApi* Controller(const char* operation);
    template <class T> static bool Alive(const engine::Ref<T>& ref)
    {
        return ref && !ref->IsDestroying() && ref->GetNode() && !ref->GetNode()->IsDestroying();
    }
};
