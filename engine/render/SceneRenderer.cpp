/*
 * Rebuilds the draw list each frame: camera first, then a depth-first walk of the scenes in which
 * components append themselves, then the collectors. The camera must come first because trails
 * read it to face the viewer, and because FillCamera resets the light values that SceneLight
 * writes during the walk.
 */
#include "engine/render/SceneRenderer.h"

#include "engine/core/Camera.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SceneLight.h"
#include "engine/render/TrailRenderer.h"

#include <utility>
#include <vector>

namespace engine {
namespace {
struct CollectorEntry {
    int handle;
    SceneRenderer::Collector fn;
};
std::vector<CollectorEntry>& Collectors()
{
    static std::vector<CollectorEntry> list;
    return list;
}

// Returning early skips the whole subtree. lit is shared by the entire walk across scenes, so the
// first enabled light met wins and later ones are ignored.
void Walk(const Node& node, DrawList& list, bool& lit)
{
    if (!node.ActiveInHierarchy() || node.IsDestroyed())
        return;
    for (const auto& c : node.Components()) {
        Component* comp = c.get();
        if (comp->IsDestroyed() || !comp->IsEnabled())
            continue;
        if (auto* r = dynamic_cast<MeshRenderer*>(comp))
            r->AppendTo(list);
        else if (auto* p = dynamic_cast<ParticleSystem*>(comp))
            p->AppendTo(list);
        else if (auto* t = dynamic_cast<TrailRenderer*>(comp))
            t->AppendTo(list);
        else if (auto* l = dynamic_cast<SceneLight*>(comp); l && !lit) {
            l->ApplyTo(list.camera);
            lit = true;
        }
    }
    for (int i = 0; i < node.ChildCount(); ++i)
        Walk(*node.GetChild(i), list, lit);
}
} // namespace

void SceneRenderer::FillCamera(DrawList& list)
{
    // The list is reused across frames, so without this reset the last frame's camera and light
    // would linger.
    list.camera = CameraData {};
    if (Camera* cam = Camera::main()) {
        list.camera.view = cam->ViewMatrix();
        list.camera.projection = cam->ProjectionMatrix();
        list.camera.clearColor = cam->backgroundColor;
    }
}

void SceneRenderer::Build(World& world, DrawList& list)
{
    list.Clear();
    FillCamera(list);
    bool lit = false;
    for (const auto& scene : world.Scenes())
        for (const auto& root : scene->Roots())
            Walk(*root, list, lit);
    // Copy: a collector may add or remove collectors.
    std::vector<CollectorEntry> run = Collectors();
    // A collector removed during this loop still runs this frame, and one added waits for the next
    // Build.
    for (auto& c : run)
        c.fn(world, list);
}

// Handles count up from 1 and are not reused after removal, so an old handle cannot remove a newer
// collector.
int SceneRenderer::AddCollector(Collector collector)
{
    static int next = 1;
    Collectors().push_back({ next, std::move(collector) });
    return next++;
}

void SceneRenderer::RemoveCollector(int handle)
{
    std::erase_if(Collectors(), [handle](const CollectorEntry& e) { return e.handle == handle; });
}

} // namespace engine
