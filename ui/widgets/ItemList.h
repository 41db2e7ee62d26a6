#pragma once
// ItemList: a list of item nodes cloned from a hidden template child under
// `content`. Item nodes are reused: SetContent hides them all, clones only
// the missing ones, and shows and renders the first `count`. Nothing is
// destroyed except by DeleteItem.
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"

#include <functional>
#include <vector>

class ItemList : public engine::Component {
public:
    using RenderAction = std::function<void(int index, engine::Node* item)>;

    engine::Ref<engine::Node> content; // set in the template
    engine::Ref<engine::Node> itemTemplate; // the "template" field; stays hidden
    std::vector<engine::Node*> itemList; // creation order
    RenderAction renderAction;

    void SetContent(int count, RenderAction render);
    void RefreshItem(int index);
    void DeleteItem(int index);
    void RefreshAllItem();
    void AddItem(int count);

private:
    bool Ready(const char* operation) const;
};
