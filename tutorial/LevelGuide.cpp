/*
 * Runs a tutorial as a queue of steps. Execute takes the front step and passes it to the handler
 * for its kind, which calls an operation at once, waits for a press on a cloned button, or starts
 * a drag routine on the game controller. A finished or skipped step goes to StepDone, which runs
 * the next one if the step is straight-next and otherwise leaves the queue until Execute is called
 * again. The guide must be owned by a shared_ptr, because the button listener and the routine
 * reach it through weak_from_this.
 */
#include "tutorial/LevelGuide.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "tutorial/GuideFinger.h"
#include "tutorial/GuideTip.h"
#include "ui/framework/GameControllerApi.h"
#include "ui/popups/UnitUnlockPage.h"

#include <functional>

namespace {

const char* const kPreparePage = "PreparePage";
const char* const kGameController = "GameController";

void HideGuideOverlay()
{
    if (GuideFinger* finger = GuideFinger::Instance())
        finger->Hide();
    if (GuideTip* tip = GuideTip::I())
        tip->Hide();
}

void ShowGuideTip(const GuideData& item)
{
    if (item.tipName.empty())
        return;
    if (GuideTip* tip = GuideTip::I())
        tip->Tip(item.tipName);
    else
        engine::LogError("Guide " + item.Describe() + ": no tip panel to show '" + item.tipName + "'");
}

// Condition of the wait in executeDragUnit. A popup that is inactive or being destroyed counts as
// closed, and so does a missing world, so the wait ends whichever way the popup goes away.
bool UnlockPopupOpen()
{
    engine::World* world = engine::World::Current();
    if (!world)
        return false;
    for (UnitUnlockPage* page : world->FindObjectsOfType<UnitUnlockPage>())
        if (!page->IsDestroying() && !page->GetNode()->IsDestroying() && page->GetNode()->ActiveInHierarchy())
            return true;
    return false;
}

// Checks the parents too, so that a component whose ancestor node is being destroyed is not chosen
// as a step's target.
bool IsGoingAway(const engine::Component& c)
{
    if (c.IsDestroying() || c.IsDestroyed())
        return true;
    for (engine::Node* n = c.GetNode(); n; n = n->GetParent())
        if (n->IsDestroying())
            return true;
    return false;
}

} // namespace

std::shared_ptr<LevelGuide> LevelGuide::GetGuide1()
{
    auto g = std::make_shared<LevelGuide>();
    auto& q = g->guideDatas;
    q.push_back(GuideData::SendMessage(kPreparePage, "ShowBattleBtn", true));
    q.push_back(GuideData::Button(kPreparePage, "btnBattle", "StartBattle", false));
    // The battle button above is not straight-next, so the guide halts after that press. This step
    // runs at the next outside call of Execute, and the rest then follow one another up to the
    // last button.
    q.push_back(GuideData::SendMessage(kPreparePage, "ShowRemoteBtn", true));
    q.push_back(GuideData::Button(kPreparePage, "btns/btnRemote", "", true));
    q.push_back(GuideData::SendMessage(kPreparePage, "AllHide", true));
    q.push_back(GuideData::SendMessage(kGameController, "ShowDragArrow", true));
    q.push_back(GuideData::DragUnit(2, 12, "DragTowardsHere", true));
    q.push_back(GuideData::SendMessage(kGameController, "HideDragArrow", true));
    q.push_back(GuideData::SendMessage(kPreparePage, "ShowBattleBtn", true));
    q.push_back(GuideData::Button(kPreparePage, "btnBattle", "StartBattle", false));
    return g;
}

std::shared_ptr<LevelGuide> LevelGuide::GetGuide2()
{
    auto g = std::make_shared<LevelGuide>();
    auto& q = g->guideDatas;
    q.push_back(GuideData::SendMessage(kPreparePage, "ShowMeleeBtn", true));
    q.push_back(GuideData::Button(kPreparePage, "btns/btnMelee", "", true));
    q.push_back(GuideData::SendMessage(kPreparePage, "AllHide", true));
    q.push_back(GuideData::SendMessage(kGameController, "ShowMergeArrow", true));
    // The destination is the same cell that the drag of GetGuide1 ends on.
    q.push_back(GuideData::MergeUnit(11, 12, "DragToMerge", true));
    q.push_back(GuideData::SendMessage(kGameController, "HideMergeArrow", true));
    q.push_back(GuideData::SendMessage(kPreparePage, "ShowBattleBtn", true));
    q.push_back(GuideData::Button(kPreparePage, "btnBattle", "StartBattle", false));
    return g;
}

void LevelGuide::Execute()
{
    // Runs even with an empty queue, so a call after the last step still clears the finger and the
    // tip.
    HideGuideOverlay();
    if (guideDatas.empty())
        return;
    // Copied and popped before the handler runs, because a handler can re-enter Execute through
    // StepDone before it returns. A step still queued would then run again, and a reference to it
    // would not survive the pop.
    GuideData item = guideDatas.front();
    guideDatas.pop_front();
    switch (item.Type) {
    case GuideData::GuideType::SendMessage:
        ExecuteSendMessage(item);
        break;
    case GuideData::GuideType::Button:
        ExecuteButton(item);
        break;
    case GuideData::GuideType::DragUnit:
    case GuideData::GuideType::MergeUnit:
        ExecuteDragUnit(item);
        break;
    default:
        Skip(item, "unknown step kind");
        break;
    }
}

// Hides the overlay because the button and drag handlers show their tip before they check their
// targets. It ends like a finished step, so a straight-next chain carries on past a step that
// could not run.
void LevelGuide::Skip(const GuideData& item, const std::string& reason)
{
    engine::LogError("Guide " + item.Describe() + " skipped: " + reason);
    HideGuideOverlay();
    StepDone(item);
}

void LevelGuide::StepDone(const GuideData& item)
{
    if (item.isStraightNext)
        Execute();
}

// Searches depth first, testing a node before its children; an inactive or dying node cuts off its
// whole subtree. The first match wins, so with two active components of one type the order of
// scenes, roots and children decides. Names must be equal: a base type's name does not find a
// derived component.
engine::Component* LevelGuide::FindActiveComponent(const std::string& typeName)
{
    engine::World* world = engine::World::Current();
    if (!world)
        return nullptr;
    std::function<engine::Component*(engine::Node&)> search = [&](engine::Node& n) -> engine::Component* {
        if (!n.ActiveInHierarchy() || n.IsDestroying())
            return nullptr;
        for (auto& c : n.Components())
            if (c->IsEnabled() && !IsGoingAway(*c) && c->TypeName() == typeName)
                return c.get();
        for (int i = 0; i < n.ChildCount(); ++i)
            if (engine::Component* found = search(*n.GetChild(i)))
                return found;
        return nullptr;
    };
    for (auto& scene : world->Scenes())
        for (auto& root : scene->Roots())
            if (engine::Component* found = search(*root))
                return found;
    return nullptr;
}

void LevelGuide::ExecuteSendMessage(const GuideData& item)
{
    engine::Component* target = FindActiveComponent(item.messageType);
    if (!target)
        return Skip(item, "no active component '" + item.messageType + "'");
    // The operation is looked up in the registry before the call by name, so an unregistered name
    // becomes a logged skip.
    const engine::TypeInfo* info = engine::TypeRegistry::Instance().Find(target->TypeName());
    if (!info || !info->FindMethod(item.messageFuncName))
        return Skip(item, "'" + item.messageType + "' has no operation '" + item.messageFuncName + "'");
    target->GetNode()->CallMethod(item.messageFuncName);
    StepDone(item);
}

// Puts a clone in place of the real button for one press. The original is hidden but keeps its
// handlers, and the clone's single listener forwards the press to them before the step ends.
void LevelGuide::ExecuteButton(const GuideData& item)
{
    ShowGuideTip(item);
    engine::Component* page = FindActiveComponent(item.pageType);
    if (!page)
        return Skip(item, "no active component '" + item.pageType + "'");
    engine::Node* pageNode = page->GetNode();
    engine::Node* btnNode = pageNode->Find(item.btnPath);
    engine::Button* btn = btnNode ? btnNode->GetComponent<engine::Button>() : nullptr;
    engine::RectTransform* btnRect = btnNode ? btnNode->GetComponent<engine::RectTransform>() : nullptr;
    if (!btn || !btnRect)
        return Skip(item, "'" + item.pageType + "' has no button at '" + item.btnPath + "'");

    // Where the page's button is now, laid out, before it is hidden.
    engine::Canvas::ForceUpdateCanvases();
    const engine::Vector3 worldPos = btnNode->GetPosition();
    const engine::Vector2 size = btnRect->Size();
    btnNode->SetActive(false);

    // The clone is the page's last child, so it draws above the page's other
    // widgets (the page's own shade included). It keeps the button's size
    // although its parent differs.
    engine::Node* clone = engine::Instantiate(*btnNode, pageNode);
    clone->SetAsLastSibling();
    if (auto* rt = clone->GetComponent<engine::RectTransform>()) {
        // With both anchors on one point sizeDelta is the size itself, so stretch anchors copied
        // from the button have no effect.
        rt->anchorMin = rt->anchorMax = { 0.5f, 0.5f };
        rt->sizeDelta = size;
        // The saved world position is turned into page coordinates, then made relative to the
        // anchor point: local (120, -300) with reference (0, -50) gives an anchored position of
        // (120, -250).
        const engine::Vector3 local = pageNode->InverseTransformPoint(worldPos);
        const engine::Vector2 ref = rt->AnchorReference();
        rt->SetAnchoredPosition({ local.x - ref.x, local.y - ref.y });
        rt->LayoutSubtree();
    }
    auto* cloneBtn = clone->GetComponent<engine::Button>();
    // Drops whatever handlers the clone copied; otherwise one press could run them both on the
    // clone and through the original.
    cloneBtn->onClickCalls.clear();
    cloneBtn->onClick.RemoveAllListeners();
    // The press comes later, when the guide, the button or the clone may be gone, so each is held
    // without ownership and tested on use.
    std::weak_ptr<LevelGuide> self = weak_from_this();
    engine::Ref<engine::Button> original(btn);
    engine::Ref<engine::Node> cloneRef(clone);
    cloneBtn->onClick.AddListener([self, original, cloneRef, item]() {
        if (engine::Button* b = original.Get()) {
            for (const auto& call : b->onClickCalls)
                call.Invoke();
            b->onClick.Invoke();
        }
        if (engine::Node* c = cloneRef.Get())
            engine::DestroyImmediate(c);
        HideGuideOverlay();
        if (auto guide = self.lock())
            guide->StepDone(item);
    });
    clone->SetActive(true);

    if (GuideFinger* finger = GuideFinger::Instance())
        finger->Show(clone->GetComponent<engine::RectTransform>());
    else
        engine::LogError("Guide " + item.Describe() + ": no finger to point at the button");
}

void LevelGuide::ExecuteDragUnit(const GuideData& item)
{
    ShowGuideTip(item);
    GameControllerApi* controller = GameControllerApi::I();
    if (!controller)
        return Skip(item, "no game controller to run the drag");
    controller->StartGuideRoutine(executeDragUnit(item));
}

// The step is taken by value because the routine can outlive the local copy in Execute that the
// caller refers to.
engine::Routine LevelGuide::executeDragUnit(GuideData item)
{
    // Keeps the guide alive while its routine runs on the controller.
    std::shared_ptr<LevelGuide> keep = weak_from_this().lock();
    // The controller is looked up again when the routine runs; if there is none, the drag is left
    // out and the step still counts as done.
    if (GameControllerApi* controller = GameControllerApi::I())
        co_await controller->GuideDragUnit(item);
    HideGuideOverlay();
    // A merge may open the new-grade popup: the rest of the guide (its tip,
    // the finger, the cloned battle button) waits until the player closed it.
    if (UnlockPopupOpen())
        co_await engine::WaitWhile { &UnlockPopupOpen };
    StepDone(item);
}
