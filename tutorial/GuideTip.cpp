/*
 * Switches prepared tips by node activation: one pass over the panel's direct children turns the
 * requested tip on and the previous one off.
 */
#include "tutorial/GuideTip.h"

#include "engine/core/Node.h"
#include "engine/core/Reflection.h"

void GuideTip::Tip(const std::string& tipName)
{
    engine::Node* panel = GetNode();
    panel->SetActive(true);
    for (int i = 0; i < panel->ChildCount(); ++i) {
        engine::Node* child = panel->GetChild(i);
        child->SetActive(child->GetName() == tipName);
    }
}

void GuideTip::Hide()
{
    GetNode()->SetActive(false);
}

void GuideTip::Register()
{
    engine::RegisterType<GuideTip>("GuideTip").Method("Hide", &GuideTip::Hide);
}
