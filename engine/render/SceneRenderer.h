#pragma once
// SceneRenderer: turns the world into the frame's DrawList. The host calls
// Build after World::Step and hands the list to the GL renderer:
//
//   engine::DrawList list;                       // kept across frames
//   engine::SceneRenderer::Build(world, list);   // each frame
//   renderer.Render(list);
//
// Build clears the list, then fills:
//   camera   from Camera::main() (view, projection, clear colour); the
//            default CameraData when there is no enabled camera;
//   items    one per active, enabled MeshRenderer with a mesh and a material;
//   effects  the live particles of active, enabled ParticleSystems and the
//            ribbons of active, enabled TrailRenderers;
// walking every loaded scene in load order, roots and children in sibling
// order, components in node order; inactive subtrees are skipped. Then the
// added collectors run in the order they were added (UI canvases: the UI
// collector appends its canvases there).
//
// Pointers in the list borrow from the components: build, render, and only
// then run the next frame.
#include "engine/render/Render.h"

#include <functional>

namespace engine {

class World;

class SceneRenderer {
public:
    using Collector = std::function<void(World& world, DrawList& list)>;

    static void Build(World& world, DrawList& list);
    // Sets list.camera from Camera::main() (the default CameraData when none).
    static void FillCamera(DrawList& list);

    // Returns a handle for RemoveCollector.
    static int AddCollector(Collector collector);
    static void RemoveCollector(int handle);
};

} // namespace engine
