/*
 * Exercises how a mesh renderer gets, owns and submits its materials. The fixture serves two
 * shared materials by name through a global provider. The tests then edit a renderer's own
 * material list and read back what AppendTo writes into a DrawList. Cloned nodes and nodes loaded
 * from JSON go through the same checks, and unknown asset names are expected in the log. The
 * provider has to be set before a renderer looks up its names.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/render/RenderRegistration.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// A shared "Body" material and a shared additive "DamageMat", as the asset
// layer would hand them out.
class MeshRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterRenderTypes();
        body = std::make_shared<Material>();
        body->name = "Body";
        body->color = Color { 0.2f, 0.4f, 0.6f, 1 };
        flash = std::make_shared<Material>();
        flash->name = "DamageMat";
        flash->shader = ShaderKind::AdditiveFlash;
        flash->color = Color { 1, 0.3f, 0.25f, 0 };
        SetMaterialProvider([this](const std::string& name) -> std::shared_ptr<const Material> {
            if (name == "Body")
                return body;
            if (name == "DamageMat")
                return flash;
            // Null means the name is unknown. The template test below depends on this for its
            // 'Missing' material.
            return nullptr;
        });
    }
    // The provider is global and its lambda holds the fixture's this pointer, so it must be
    // removed before the fixture is destroyed.
    void TearDown() override { SetMaterialProvider(nullptr); }

    MeshRenderer* MakeRenderer(Node* parent = nullptr)
    {
        Node* n = world.CreateNode("Soldier", parent);
        auto* r = n->AddComponent<MeshRenderer>();
        r->mesh = "Cube";
        // Only names are stored here; the renderer looks them up through the provider, so the
        // tests can ask for materials straight away.
        r->materialNames = { "Body" };
        return r;
    }

    World world;
    std::shared_ptr<Material> body, flash;
};

TEST_F(MeshRendererTest, EditingARenderersMaterialLeavesTheSharedOneAlone)
{
    MeshRenderer* a = MakeRenderer();
    MeshRenderer* b = MakeRenderer();
    ASSERT_EQ(a->MaterialCount(), 1);
    a->GetMaterial(0)->color = Color::Red();
    EXPECT_EQ(body->color, (Color { 0.2f, 0.4f, 0.6f, 1 })) << "the provider's material is untouched";
    EXPECT_EQ(b->GetMaterial(0)->color, body->color) << "another renderer keeps its own copy";

    // A clone owns a copy of what its source had, including the edit.
    Node* copy = world.Instantiate(*a->GetNode());
    auto* c = copy->GetComponent<MeshRenderer>();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->MaterialCount(), 1);
    EXPECT_EQ(c->GetMaterial(0)->color, Color::Red());
    // This compares which mesh object is held, not its contents: a clone copies its materials but
    // goes on using the same mesh.
    EXPECT_EQ(c->GetMesh(), a->GetMesh()) << "the mesh is shared";
    c->GetMaterial(0)->color = Color::Green();
    EXPECT_EQ(a->GetMaterial(0)->color, Color::Red());
}

TEST_F(MeshRendererTest, FlashMaterialIsAppendedAsASecondPassAndRemoved)
{
    MeshRenderer* r = MakeRenderer();
    Material unitFlash = *FindMaterial("DamageMat"); // the unit's own copy
    // The shared material has alpha 0, so 0.8 lets the checks below tell the unit's copy from the
    // shared one.
    unitFlash.color.a = 0.8f;

    // SetMaterials replaces the whole list, so the base material has to be passed again in front
    // of the flash.
    r->SetMaterials({ r->GetMaterials()[0], unitFlash });
    DrawList list;
    ASSERT_TRUE(r->AppendTo(list));
    ASSERT_EQ(list.items.size(), 1u);
    const DrawItem3D& on = list.items[0];
    ASSERT_EQ(on.materialCount, 2);
    EXPECT_EQ(on.materials[0]->name, "Body");
    EXPECT_EQ(on.materials[1]->shader, ShaderKind::AdditiveFlash);
    EXPECT_FLOAT_EQ(on.materials[1]->color.a, 0.8f);
    EXPECT_FLOAT_EQ(flash->color.a, 0.0f) << "the shared damage material keeps its look";

    // A second hit rebuilds the same two entries: no stacking.
    r->SetMaterials({ r->GetMaterials()[0], unitFlash });
    EXPECT_EQ(r->MaterialCount(), 2);

    r->SetMaterials({ r->GetMaterials()[0] });
    // AppendTo adds to whatever the list holds. Without this Clear, items[0] would still be the
    // two-material item from the first call.
    list.Clear();
    ASSERT_TRUE(r->AppendTo(list));
    EXPECT_EQ(list.items[0].materialCount, 1);
    EXPECT_EQ(list.items[0].materials[0]->name, "Body");
}

TEST_F(MeshRendererTest, DrawsWithItsNodesMatrixTintAndAnimatedAlpha)
{
    MeshRenderer* r = MakeRenderer();
    r->GetNode()->SetPosition({ 1, 2, 3 });
    r->color = Color { 1, 0.5f, 1, 1 };
    r->SetAnimatedAlpha(0.25f);
    DrawList list;
    ASSERT_TRUE(r->AppendTo(list));
    EXPECT_EQ(list.items[0].world, r->GetNode()->LocalToWorld());
    // No bones were given to this renderer, so the item carries no skin and is placed by the world
    // matrix alone.
    EXPECT_EQ(list.items[0].skin, nullptr);
    // The animated alpha touches only the tint's alpha: red, green and blue stay 1, 0.5, 1 while
    // alpha goes from 1 to 0.25.
    EXPECT_EQ(list.items[0].tint, (Color { 1, 0.5f, 1, 0.25f }));

    // Nothing to draw without a mesh or without materials.
    r->SetMaterials({});
    EXPECT_FALSE(r->AppendTo(list));
    // The one item left is from the first AppendTo; a call that returns false adds nothing.
    EXPECT_EQ(list.items.size(), 1u);
}

TEST_F(MeshRendererTest, TemplateDataResolvesAssetsAndReportsUnknownNames)
{
    // The capture has to exist before the template is loaded and instantiated, or the messages
    // would be missed.
    LogCapture log;
    auto tree = LoadTreeFromText(R"({"name": "Ground", "components": [{"type": "MeshRenderer",
        "fields": {"mesh": "Plane", "materials": ["Body", "Missing"], "castShadow": false}}]})",
        "Ground.template.json");
    Node* ground = world.Instantiate(*tree);
    auto* r = ground->GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->GetMesh(), nullptr);
    EXPECT_EQ(r->GetMesh()->name, "Plane");
    // An unknown name is left out and the rest of the list is kept: two names go in, one material
    // comes out.
    ASSERT_EQ(r->MaterialCount(), 1);
    EXPECT_TRUE(log.Contains("node 'Ground': MeshRenderer.materials: unknown material 'Missing'"));

    auto bad = LoadTreeFromText(R"({"name": "Rock", "components": [{"type": "MeshRenderer",
        "fields": {"mesh": "NoSuchMesh", "materials": ["Body"]}}]})",
        "Rock.template.json");
    Node* rock = world.Instantiate(*bad);
    EXPECT_TRUE(log.Contains("node 'Rock': MeshRenderer.mesh: unknown mesh 'NoSuchMesh'"));
    DrawList list;
    // The 'Body' material did resolve here, so the missing mesh is enough on its own to stop the
    // draw.
    EXPECT_FALSE(rock->GetComponent<MeshRenderer>()->AppendTo(list));
}

} // namespace
