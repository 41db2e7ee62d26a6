/*
 * Supplies an OnOpen that ignores its argument and a child lookup that answers null for a null
 * start node.
 */
#include "ui/framework/BasePage.h"

void BasePage::OnOpen(const std::any&)
{
}

engine::Node* BasePage::GetChild(const std::string& path) const
{
    return GetChild(GetNode(), path);
}

engine::Node* BasePage::GetChild(engine::Node* from, const std::string& path)
{
    return from ? from->Find(path) : nullptr;
}
