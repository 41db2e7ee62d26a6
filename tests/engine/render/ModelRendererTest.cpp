/*
 * Follows a model from its JSON description to skinned, animated renderers in a world. Instances
 * are made in code or by a ModelRenderer component in a template; either way joints become child
 * nodes, each used material becomes a MeshRenderer, and an Animator moves the joints. Meshes live
 * in a cache shared by instances, while materials belong to each instance. Joints are posed when
 * something is drawn, not when the world steps. The providers for models and controllers are
 * global, so the fixture sets them before each test and clears them afterwards.
 */
#include "engine/render/ModelRenderer.h"

#include "engine/assets/BundleAssets.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/render/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistration.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// A chain of three joints with two parts, each in its own material, so an instance gets two
// renderers. Joint indices follow the order listed here, which makes ArmL number 2. At rest the
// offsets add up to (0.3, 1.9, 0) for ArmL.
constexpr const char* soldierJson = R"({
  "controller": "Soldier",
  "materials": [{"name": "body", "color": "#ffffff"}, {"name": "steel", "color": "#8090a0"}],
  "joints": [{"name": "Hips", "position": [0, 1, 0]},
             {"name": "Body", "parent": "Hips", "position": [0, 0.5, 0]},
             {"name": "ArmL", "parent": "Body", "position": [0.3, 0.4, 0]}],
  "parts": [{"joint": "Body", "shape": "box", "size": [0.5, 0.8, 0.3]},
            {"joint": "ArmL", "shape": "box", "size": [0.1, 0.6, 0.1], "material": "steel"}]
})";

// The arm swings forward by 1 over one second.
constexpr const char* swingJson = R"({"length": 1, "tracks": [{"path": "Hips/Body/ArmL",
  "property": "position", "keys": [[0, 0.3, 0.4, 0], [1, 0.3, 0.4, 1]]}]})";

// Parses the model, clip and controller from text and serves them by name. The fixture holds one
// reference to the model, which matters to the test that counts references.
class ModelRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterEngineTypes();
        RegisterRenderTypes();
        std::string error;
        auto m = std::make_shared<ModelAsset>();
        ASSERT_TRUE(ParseModel("Melee_01", soldierJson, *m, error)) << error;
        // The model is filled in through a non-const pointer and then kept as const, as the same
        // object, so instances cannot change the shared asset through it.
        model = m;
        SetModelProvider([this](const std::string& name) { return name == "Melee_01" ? model : nullptr; });

        auto clip = std::make_shared<AnimationClip>();
        ASSERT_TRUE(ParseAnimationClip("Swing", swingJson, *clip, error)) << error;
        auto c = std::make_shared<AnimatorController>();
        ASSERT_TRUE(ParseAnimatorController(
            "Soldier", R"({"states": [{"name": "Atk", "clip": "Swing", "loop": false}]})", *c, error))
            << error;
        // A parsed controller only names its clips; this step attaches the real ones. The callback
        // can ignore the name because there is a single clip.
        ASSERT_TRUE(ResolveClips(
            *c, [&](const std::string&) { return clip; }, error))
            << error;
        controller = c;
        Animator::SetControllerProvider(
            [this](const std::string& name) { return name == "Soldier" ? controller : nullptr; });
    }
    void TearDown() override
    {
        // Both providers hold the fixture's this pointer and must not outlive it.
        SetModelProvider(nullptr);
        Animator::SetControllerProvider(nullptr);
    }

    World world;
    std::shared_ptr<const ModelAsset> model;
    std::shared_ptr<const AnimatorController> controller;
};

TEST_F(ModelRendererTest, JointsAreAddressableByPathAndTheAnimatorMovesAPart)
{
    Node* unit = world.CreateNode("Unit");
    // The offset of 10 separates world space from model space in the skin check at the end.
    unit->SetPosition({ 10, 0, 0 });
    Node* m = CreateModelInstance(model, unit);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetName(), "Melee_01");
    EXPECT_EQ(m->GetParent(), unit);
    // The path starts below the instance node, so the model's own name is not part of it.
    Node* arm = m->Find("Hips/Body/ArmL");
    ASSERT_NE(arm, nullptr);
    EXPECT_NE(m->Find("Hips/Body"), nullptr);

    // One skinned renderer per material, bones in joint order.
    auto renderers = m->GetComponents<MeshRenderer>();
    ASSERT_EQ(renderers.size(), 2u);
    for (auto* r : renderers) {
        ASSERT_EQ(r->GetBones().size(), 3u);
        // Vertices refer to bones by joint index, so slot 2 must be the third joint of the model.
        EXPECT_EQ(r->GetBones()[2].Get(), arm);
        EXPECT_TRUE(r->castShadow);
    }
    EXPECT_EQ(renderers[1]->GetMaterial(0)->name, "steel");

    auto* animator = m->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_TRUE(animator->HasController());
    ASSERT_TRUE(animator->Play("Atk"));
    EXPECT_TRUE(animator->PosesOnDraw());
    const Vector3 armBefore = arm->GetLocalPosition();
    // Five steps of 0.1 bring the one-second clip to its middle.
    for (int i = 0; i < 5; ++i)
        world.Step(0.1f);
    // Nobody drew the model: the clock ran, the joints were left alone.
    EXPECT_NEAR(animator->CurrentNormalizedTime() * animator->CurrentLength(), 0.5f, 1e-5f);
    EXPECT_EQ(arm->GetLocalPosition(), armBefore);

    // Drawing poses first; the draw item's skin places the arm part with the arm joint.
    DrawList list;
    // The second renderer draws the steel part, which hangs on the arm. AppendTo applies the
    // pending pose before it fills the item, so the arm's z goes from 0 to 0.5, halfway to the
    // last key.
    ASSERT_TRUE(renderers[1]->AppendTo(list));
    EXPECT_NEAR(arm->GetLocalPosition().z, 0.5f, 1e-4f);
    const DrawItem3D& item = list.items[0];
    ASSERT_EQ(item.skinCount, 3);
    // Mapping the joint's origin gives the joint's world position. x is 10 + 0.3, y is 1 + 0.5 +
    // 0.4 = 1.9, and z is the animated 0.5.
    Vector3 armWorld = item.skin[2].MultiplyPoint3x4({ 0, 0, 0 });
    EXPECT_NEAR(armWorld.x, 10.3f, 1e-4f);
    EXPECT_NEAR(armWorld.y, 1.9f, 1e-4f);
    EXPECT_NEAR(armWorld.z, 0.5f, 1e-4f);
}

TEST_F(ModelRendererTest, InstancesShareMeshesAndOwnTheirMaterials)
{
    Node* a = CreateModelInstance("Melee_01", nullptr);
    Node* b = CreateModelInstance(*model, nullptr); // the provider's own asset: shared meshes too
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    auto ra = a->GetComponents<MeshRenderer>(), rb = b->GetComponents<MeshRenderer>();
    ASSERT_EQ(ra.size(), 2u);
    ASSERT_EQ(rb.size(), 2u);
    EXPECT_EQ(ra[0]->GetMesh(), rb[0]->GetMesh());
    ra[0]->GetMaterial(0)->color = Color::Red();
    EXPECT_EQ(rb[0]->GetMaterial(0)->color, Color::White());
    // Not even the asset's own material changes, so instances made later still start white.
    EXPECT_EQ(model->materials[0].color, Color::White());

    // A model that is not the provider's gets meshes of its own.
    ModelAsset loose = *model;
    Node* c = CreateModelInstance(loose, nullptr);
    EXPECT_NE(c->GetComponents<MeshRenderer>()[0]->GetMesh(), ra[0]->GetMesh());
    EXPECT_NE(c->Find("Hips/Body/ArmL"), nullptr);

    LogCapture log;
    EXPECT_EQ(CreateModelInstance("Nope", nullptr), nullptr);
    EXPECT_TRUE(log.Contains("Cannot instantiate model 'Nope'"));
}

TEST_F(ModelRendererTest, MeshesStayWhileAnInstanceDrawsThemAndGoWhenNoneIsLeft)
{
    // The mesh cache outlives a single test, so unused entries must go first or the count of 1
    // expected below would be wrong.
    ReleaseUnusedModelMeshes(); // what earlier tests left
    Node* a = CreateModelInstance(model, nullptr);
    ASSERT_NE(a, nullptr);
    const Mesh* drawn = a->GetComponents<MeshRenderer>()[0]->GetMesh().get();
    // At this point the fixture and the cache each hold the asset. The provider lambda captures
    // the fixture and not the pointer, so it adds no reference.
    const long held = model.use_count();
    EXPECT_EQ(ReleaseUnusedModelMeshes(), 0u);
    EXPECT_EQ(model.use_count(), held) << "the cache still holds the asset of drawn meshes";
    EXPECT_EQ((*GetModelMeshes(model))[0].mesh.get(), drawn);

    DestroyImmediate(a);
    // Destroyed nodes are freed before the release, so that the instance's renderers no longer
    // hold the meshes.
    world.FreeDestroyed();
    // The result counts models, not meshes: this model has two meshes and gives 1.
    EXPECT_EQ(ReleaseUnusedModelMeshes(), 1u);
    EXPECT_EQ(model.use_count(), held - 1) << "only the test's own hold is left";

    // Asked again, the meshes are built anew, alike.
    auto again = GetModelMeshes(model);
    ASSERT_EQ(again->size(), 2u);
    EXPECT_EQ((*again)[0].mesh->VertexCount(), BuildModelMeshes(*model)[0].mesh.VertexCount());
    Node* b = CreateModelInstance(model, nullptr);
    EXPECT_EQ(b->GetComponents<MeshRenderer>()[0]->GetMesh().get(), (*again)[0].mesh.get());
}

TEST_F(ModelRendererTest, SharedMeshesHoldNoVerticesUntilReadAndThenHoldTheModelsOwn)
{
    ReleaseUnusedModelMeshes(); // what earlier tests left
    Node* a = CreateModelInstance(model, nullptr);
    ASSERT_NE(a, nullptr);
    auto renderers = a->GetComponents<MeshRenderer>();
    // These meshes are built outside the cache with their arrays in memory and serve as the
    // reference. Comparing by index relies on renderers and built meshes having the same order.
    std::vector<ModelMesh> built = BuildModelMeshes(*model);
    ASSERT_EQ(renderers.size(), built.size());
    for (std::size_t i = 0; i < built.size(); ++i) {
        SCOPED_TRACE(i);
        const Mesh& m = *renderers[i]->GetMesh();
        EXPECT_FALSE(m.HasGeometry()) << "nothing drew it";
        EXPECT_TRUE(m.positions.empty());
        // This read runs the source; the joints must come back too, or the skinned vertices would
        // lose their bones.
        const Mesh& g = m.Geometry();
        EXPECT_EQ(g.positions, built[i].mesh.positions);
        EXPECT_EQ(g.normals, built[i].mesh.normals);
        EXPECT_EQ(g.colors, built[i].mesh.colors);
        EXPECT_EQ(g.joints, built[i].mesh.joints);
        EXPECT_EQ(g.indices, built[i].mesh.indices);
        // Succeeds only because the cached mesh still has its source.
        EXPECT_TRUE(m.DropGeometry()) << "it can be built again";
    }
}

TEST_F(ModelRendererTest, BundleInstantiationGoesThroughTheRenderer)
{
    // Here the asset is passed by reference from the bundle side; the result must have the same
    // renderers and Animator as one made directly.
    Node* m = InstantiateModel(*model, world.CreateNode("Unit"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetComponents<MeshRenderer>().size(), 2u);
    EXPECT_NE(m->GetComponent<Animator>(), nullptr);
}

TEST_F(ModelRendererTest, ComponentBuildsTheModelOnceAndCopiesKeepIt)
{
    // Animator listed after the model renderer: it binds to the new joints.
    auto tree = LoadTreeFromText(R"({"name": "Unit", "children": [{"name": "Model", "components": [
        {"type": "ModelRenderer", "fields": {"model": "Melee_01", "castShadow": false}},
        {"type": "Animator"}]}]})",
        "Unit.template.json");
    Node* unit = world.Instantiate(*tree);
    Node* m = unit->Find("Model");
    ASSERT_NE(m, nullptr);
    // The model is already built when Instantiate returns, with no world step in between.
    EXPECT_TRUE(m->GetComponent<ModelRenderer>()->IsBuilt());
    ASSERT_NE(m->Find("Hips/Body/ArmL"), nullptr);
    ASSERT_EQ(m->GetComponents<MeshRenderer>().size(), 2u);
    // The component's castShadow is handed on to the renderers it creates.
    EXPECT_FALSE(m->GetComponents<MeshRenderer>()[0]->castShadow);
    auto* animator = m->GetComponent<Animator>();
    ASSERT_TRUE(animator->HasController()) << "the model's controller is used";
    // The second argument is the normalized start time, so 1.0 begins at the end of the clip.
    // ApplyNow then writes the pose without a draw, and the arm's z is that of the last key, 1.
    animator->Play("Atk", 1.0f);
    animator->ApplyNow();
    EXPECT_NEAR(m->Find("Hips/Body/ArmL")->GetLocalPosition().z, 1.0f, 1e-4f);

    // A copy of the live unit has one set of joints, bound to its own animator.
    Node* copy = world.Instantiate(*unit);
    Node* cm = copy->Find("Model");
    // The live unit already contains its joints, and the clone copies them. Building again would
    // add a second Hips child and two more renderers.
    EXPECT_EQ(cm->ChildCount(), 1);
    auto copies = cm->GetComponents<MeshRenderer>();
    ASSERT_EQ(copies.size(), 2u);
    // A bone still pointing at the original's joint would make the copy move with the wrong unit.
    EXPECT_EQ(copies[0]->GetBones()[2].Get(), cm->Find("Hips/Body/ArmL")) << "bones remapped to the copy";
    ASSERT_TRUE(cm->GetComponent<Animator>()->HasController());

    LogCapture log;
    auto bad = LoadTreeFromText(R"({"name": "Ghost", "components": [{"type": "ModelRenderer",
        "fields": {"model": "Missing"}}]})",
        "Ghost.template.json");
    world.Instantiate(*bad);
    EXPECT_TRUE(log.Contains("node 'Ghost': ModelRenderer.model: unknown model 'Missing'"));
}

} // namespace
