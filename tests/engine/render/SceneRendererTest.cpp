/*
 * Checks how SceneRenderer::Build turns a World into a DrawList: mesh items in scene and sibling
 * order, the camera's matrices, quads from particles and trails, and last the registered
 * collectors. The fixture names each mesh after its node, so a draw order can be compared as a
 * list of names. Tests change the world and build into the same list again, which shows that it is
 * refilled and not appended to. Collectors and the Display size are shared by the whole process,
 * so a test that changes them puts them back.
 */
#include "engine/render/SceneRenderer.h"

#include "engine/core/Camera.h"
#include "engine/core/Display.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// GoogleTest makes a new fixture for each test, so each starts with an empty world of its own.
class SceneRendererTest : public ::testing::Test {
protected:
    // A renderer with a mesh of its own, so that items can be told apart.
    MeshRenderer* Add(const std::string& name, Node* parent = nullptr)
    {
        // Without a parent the node becomes a root of the scene that is active at the time, which
        // the ordering test uses to fill two scenes.
        Node* n = world.CreateNode(name, parent);
        auto* r = n->AddComponent<MeshRenderer>();
        auto mesh = std::make_shared<Mesh>(MakeBox(Vector3::One()));
        mesh->name = name;
        r->SetMesh(mesh);
        r->SetMaterials({ Material {} });
        return r;
    }
    // Reads the names in list order. Every item must have a mesh.
    std::vector<std::string> Drawn(const DrawList& list)
    {
        std::vector<std::string> out;
        for (auto& item : list.items)
            out.push_back(item.mesh->name);
        return out;
    }
    World world;
};

TEST_F(SceneRendererTest, CollectsActiveEnabledRenderersInSceneAndSiblingOrder)
{
    MeshRenderer* a = Add("A");
    Add("A1", a->GetNode());
    Add("A2", a->GetNode());
    // Inactive itself, while UnderHidden below is active under an inactive parent and Disabled has
    // only its renderer turned off: three separate reasons to be left out.
    Add("Hidden", a->GetNode())->GetNode()->SetActive(false);
    Node* group = world.CreateNode("Group");
    group->SetActive(false);
    Add("UnderHidden", group);
    Add("Disabled")->SetEnabled(false);
    Scene* second = world.CreateScene("Battle");
    world.SetActiveScene(second);
    Add("B");
    // Back to the first scene, so C is created after B but belongs before it: scenes are drawn in
    // their own order, not in order of creation.
    world.SetActiveScene(world.Scenes().front().get());
    Add("C");
    // The children are A1, A2 and Hidden at this point, so index 1 is A2.
    a->GetNode()->GetChild(1)->SetAsFirstSibling(); // A2 before A1

    DrawList list;
    SceneRenderer::Build(world, list);
    EXPECT_EQ(Drawn(list), (std::vector<std::string> { "A", "A2", "A1", "C", "B" }));

    group->SetActive(true);
    SceneRenderer::Build(world, list);
    EXPECT_EQ(Drawn(list), (std::vector<std::string> { "A", "A2", "A1", "UnderHidden", "C", "B" }))
        << "the list is rebuilt each frame";
}

TEST_F(SceneRendererTest, TheCameraDrawsTheLeftHandedWorldUnmirrored)
{
    // +x right, +y up, +z away from the camera: from a camera behind the
    // scene, a point at larger x is drawn further right, and the screen ray
    // through a drawn point finds it again. Tried at rest and turned.
    const int width = Display::width, height = Display::height;
    // Screen points depend on the display's size, so it is fixed here to a portrait 540 by 960 and
    // restored at the end for the other tests.
    Display::width = 540;
    Display::height = 960;
    Node* cn = world.CreateNode("Main Camera");
    cn->SetTag("MainCamera");
    auto* cam = cn->AddComponent<Camera>();
    for (Vector3 euler : { Vector3 { 0, 0, 0 }, Vector3 { 50, 0, 0 }, Vector3 { 30, 25, 0 } }) {
        cn->SetPosition({ 0, 12, -9 });
        cn->SetEulerAngles(euler);
        // A point on the view axis, 20 units out, which must therefore come back with a depth of
        // 20 in z.
        const Vector3 ahead = cn->GetPosition() + cn->Forward() * 20;
        const Vector3 centre = cam->WorldToScreenPoint(ahead);
        const Vector3 right = cam->WorldToScreenPoint(ahead + cn->Right() * 2);
        const Vector3 up = cam->WorldToScreenPoint(ahead + cn->Up() * 2);
        // The margin of 10 pixels makes sure that the order comes from the offset of 2 units and
        // not from rounding.
        EXPECT_GT(right.x, centre.x + 10) << "mirrored along x at " << euler.x << "," << euler.y;
        EXPECT_GT(up.y, centre.y + 10);
        EXPECT_NEAR(centre.z, 20, 1e-3f);
        Ray ray = cam->ScreenPointToRay(right);
        const Vector3 target = ahead + cn->Right() * 2;
        // Walks along the ray as far as the target is from the ray's origin and must arrive at it.
        // This ties ScreenPointToRay to WorldToScreenPoint as its inverse.
        EXPECT_LT((ray.GetPoint((target - ray.origin).Length()) - target).Length(), 1e-2f);
    }
    DrawList list;
    SceneRenderer::Build(world, list);
    EXPECT_EQ(list.camera.view, cam->ViewMatrix());
    // Both are directions of length 1, so a dot product above 0.99 means they are within about 8
    // degrees. The camera still has the last pose of the loop, turned on two axes.
    EXPECT_GT(Dot(list.camera.Right(), cn->Right()), 0.99f) << "billboards read left to right";
    Display::width = width;
    Display::height = height;
}

TEST_F(SceneRendererTest, CameraMatricesMatchTheMainCamera)
{
    // Created first and untagged, so a renderer that just took the first camera would fail the
    // checks below.
    Node* other = world.CreateNode("Other");
    other->AddComponent<Camera>();
    Node* cn = world.CreateNode("Main Camera");
    cn->SetTag("MainCamera");
    cn->SetPosition({ 0, 12, -9 });
    cn->SetEulerAngles({ 50, 0, 0 });
    auto* cam = cn->AddComponent<Camera>();
    cam->fieldOfView = 40;
    cam->backgroundColor = Color { 0.1f, 0.2f, 0.3f, 1 };

    DrawList list;
    SceneRenderer::Build(world, list);
    EXPECT_EQ(list.camera.view, cam->ViewMatrix());
    EXPECT_EQ(list.camera.projection, cam->ProjectionMatrix());
    EXPECT_EQ(list.camera.clearColor, cam->backgroundColor);
    // The eye is worked out from the view matrix, so this also checks that the matrix can be
    // turned back into the node's position.
    Vector3 eye = list.camera.Position();
    EXPECT_NEAR(eye.y, 12.0f, 1e-3f);
    EXPECT_NEAR(eye.z, -9.0f, 1e-3f);

    // A point the camera projects to the screen centre lies on its view axis.
    Vector3 ahead = cn->GetPosition() + cn->Forward() * 10;
    // Dividing by w gives normalised coordinates, in which the middle of the screen is 0, 0.
    Vector4 clip = list.camera.projection * (list.camera.view * Vector4 { ahead, 1 });
    EXPECT_NEAR(clip.x / clip.w, 0.0f, 1e-4f);
    EXPECT_NEAR(clip.y / clip.w, 0.0f, 1e-4f);

    // An inactive node takes its camera out of the choice even though it keeps the tag.
    cn->SetActive(false);
    SceneRenderer::Build(world, list);
    EXPECT_EQ(list.camera.view, other->GetComponent<Camera>()->ViewMatrix()) << "else the first camera";
}

TEST_F(SceneRendererTest, EffectsFromParticlesAndTrailsThenCollectors)
{
    Node* fx = world.CreateNode("Effect");
    auto* p = fx->AddComponent<ParticleSystem>();
    // Play is called by hand below, so the burst is emitted once, before Build, without stepping
    // the world.
    p->playOnAwake = false;
    p->burstCount = 5;
    p->Play();
    Node* body = world.CreateNode("Body");
    auto* t = body->AddComponent<TrailRenderer>();
    body->SetPosition({ 0, 0, 0 });
    // Records one point at the origin. The move that follows leaves a gap of one unit between it
    // and the node, which the trail bridges with a single segment.
    t->Advance(0.01f);
    body->SetPosition({ 1, 0, 0 });

    std::vector<std::string> calls;
    // The lambda refers to locals of this test while the collector list outlives it, so it has to
    // be removed by its handle before the test ends.
    int h = SceneRenderer::AddCollector([&](World&, DrawList& list) {
        calls.push_back("ui:" + std::to_string(list.effects.size()));
        list.AddCanvas();
    });
    DrawList list;
    SceneRenderer::Build(world, list);
    EXPECT_EQ(list.effects.size(), 6u) << "five particles and one trail segment";
    // The collector sees all six quads already in the list, so it ran after particles and trails.
    EXPECT_EQ(calls, (std::vector<std::string> { "ui:6" })) << "the collector runs after the scene";
    EXPECT_EQ(list.Canvases().size(), 1u);

    p->SetEnabled(false);
    SceneRenderer::RemoveCollector(h);
    SceneRenderer::Build(world, list);
    // The disabled particle system adds nothing, so only the trail segment is left. The unchanged
    // call count below shows that the removed collector did not run.
    EXPECT_EQ(list.effects.size(), 1u);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(list.Canvases().size(), 0u);
}

} // namespace
