/*
 * Fills cloned nodes from a caller's data through a stored render callback that receives an index
 * and a node. SetContent stores the callback, and RefreshItem, RefreshAllItem and AddItem call it
 * again later, skipping rendering while it is empty. An item's index is its position in itemList,
 * so deletions renumber what follows.
 */
#include "ui/widgets/ItemList.h"

#include "base/TryCreateItems.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <string>

bool ItemList::Ready(const char* operation) const
{
    if (content && itemTemplate)
        return true;
    engine::LogError(std::string("ItemList.") + operation + " on '" + (GetNode() ? GetNode()->GetPath() : "?")
        + "': content or template is not set");
    return false;
}

void ItemList::SetContent(int count, RenderAction render)
{
    // Stored before the check, so even a failed SetContent replaces the callback that later
    // refreshes use.
    renderAction = std::move(render);
    if (!Ready("SetContent"))
        return;
    itemTemplate->SetActive(false);
    TryCreateItems(content.Get(), itemTemplate.Get(), itemList, count);
    for (int i = 0; i < count; ++i) {
        engine::Node* item = itemList[size_t(i)];
        item->SetActive(true);
        if (renderAction)
            renderAction(i, item);
    }
}

void ItemList::RefreshItem(int index)
{
    if (index < 0 || index >= int(itemList.size())) {
        engine::LogError("ItemList.RefreshItem: no item " + std::to_string(index));
        return;
    }
    if (renderAction)
        renderAction(index, itemList[size_t(index)]);
}

void ItemList::DeleteItem(int index)
{
    if (index < 0 || index >= int(itemList.size())) {
        engine::LogError("ItemList.DeleteItem: no item " + std::to_string(index));
        return;
    }
    engine::Destroy(itemList[size_t(index)]);
    // Later items move down one place: after deleting 1 from 0, 1, 2, the old item 2 has index 1,
    // and it is not rendered again here.
    itemList.erase(itemList.begin() + index);
}

void ItemList::RefreshAllItem()
{
    if (!renderAction)
        return;
    for (size_t i = 0; i < itemList.size(); ++i)
        renderAction(int(i), itemList[i]);
}

void ItemList::AddItem(int count)
{
    if (!Ready("AddItem"))
        return;
    for (int k = 0; k < count; ++k) {
        engine::Node* item = engine::Instantiate(*itemTemplate.Get(), content.Get());
        item->SetActive(true);
        itemList.push_back(item);
        // With 3 entries before the call, the first added item renders as index 3.
        if (renderAction)
            renderAction(int(itemList.size()) - 1, item);
    }
}
