// Meshes baked ahead (as the packer does) and taken by the surfaces at load:
// the stored tile gives the same mesh, stale or missing entries bake on load
// with a log line, damaged lists are refused.
#include "engine/nav/NavBake.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavTypes.h"
#include "engine/render/Engine.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using engine::BakedSurface;
using engine::NavMeshSurface;

// Ground with a wall, on a child node of the root.
const char* const bakeScene = R"({"scene": "Field", "roots": [{"name": "World", "children": [{"name": "Ground",
    "components": [{"type": "NavMeshSurface", "fields": {"agentRadius": 0.3, "cellSize": 0.2, "boxes": [
        {"min": [-10, -0.1, -15], "max": [10, 0, 15]},
        {"min": [-10, 0, -0.5], "max": [6, 1, 0.5], "obstacle": true}]}}]}]}]})";

// Stands in for the packed data: Bake writes lists into the map, and surfaces loaded into the
// world read them back through the static source set here.
struct NavBakeTest : testing::Test {
    engine::World world;
    std::map<std::string, std::string> stored; // scene path -> baked list

    NavBakeTest()
    {
        engine::RegisterEngineTypes();
        engine::RegisterNavTypes();
        // The source belongs to the class, not to one surface, and has to be set before a scene is
        // loaded. A path without an entry gives nullopt, which sends the surface to baking on
        // load.
        NavMeshSurface::SetBakedMeshSource([this](const std::string& scene) -> std::optional<std::string> {
            auto it = stored.find(scene);
            return it == stored.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
    }
    // The source holds this fixture's address, so it is removed before the map goes.
    ~NavBakeTest() override { NavMeshSurface::SetBakedMeshSource(nullptr); }

    // Expects the surface on the first child of the first root, as bakeScene has it; other layouts
    // need their own lookup.
    NavMeshSurface* Load(const std::string& text, const std::string& path)
    {
        engine::Scene* scene = engine::LoadSceneFromText(world, text, path, path);
        EXPECT_NE(scene, nullptr);
        return scene ? scene->Roots().front()->GetChild(0)->GetComponent<NavMeshSurface>() : nullptr;
    }
    // Works from the parsed JSON alone, without loading the scene into the world. A failed ASSERT
    // leaves only this helper, so the calling test carries on with nothing stored.
    void Bake(const std::string& text, const std::string& path)
    {
        std::vector<BakedSurface> surfaces;
        std::string error;
        ASSERT_TRUE(engine::BakeSceneSurfaces(nlohmann::json::parse(text), path, surfaces, error)) << error;
        ASSERT_EQ(surfaces.size(), 1u);
        EXPECT_EQ(surfaces[0].nodePath, "World/Ground");
        stored[path] = engine::WriteBakedSurfaces(surfaces);
    }
};

TEST_F(NavBakeTest, StoredTileGivesTheBakedMesh)
{
    Bake(bakeScene, "Scenes/Field");
    engine::LogCapture log;
    NavMeshSurface* baked = Load(bakeScene, "Scenes/Field");
    // The lookup goes by path, so the same text under another path finds no entry. The log line
    // still says 'Field', the name given inside the text.
    NavMeshSurface* onLoad = Load(bakeScene, "Scenes/Other"); // nothing stored for it
    ASSERT_TRUE(baked && onLoad);
    EXPECT_TRUE(baked->UsedBakedMesh());
    EXPECT_FALSE(onLoad->UsedBakedMesh());
    EXPECT_TRUE(
        log.Contains("NavMeshSurface on 'World/Ground' in scene 'Field': no baked navigation mesh, baking on load"))
        << "the fallback says so";
    const engine::NavMesh& a = baked->World()->Mesh();
    const engine::NavMesh& b = onLoad->World()->Mesh();
    ASSERT_TRUE(a.IsValid() && b.IsValid());
    EXPECT_EQ(a.PolygonCount(), b.PolygonCount());
    EXPECT_EQ(a.BoundsMin(), b.BoundsMin());
    EXPECT_EQ(a.BoundsMax(), b.BoundsMax());
    EXPECT_EQ(a.TileBytes(), b.TileBytes());
    // Exactly zero, as no bake ran for the stored mesh.
    EXPECT_EQ(a.BakeSeconds(), 0.0);
    // The loaded mesh answers path queries like the baked one: round the wall through the gap.
    engine::NavPath pa, pb;
    ASSERT_TRUE(baked->World()->CalculatePath({ -5, 0, -5 }, { -5, 0, 5 }, pa));
    ASSERT_TRUE(onLoad->World()->CalculatePath({ -5, 0, -5 }, { -5, 0, 5 }, pb));
    EXPECT_EQ(pa.Status(), engine::NavPathStatus::Complete);
    EXPECT_NEAR(pa.Length(), pb.Length(), 1e-4f);
    // The straight line is 10 m long. Round the wall's end at x = 6 it is about 11.9 + 1 + 11.9 =
    // 24.8, so a length above 20 means the path really takes the detour.
    EXPECT_GT(pa.Length(), 20.0f);
}

TEST_F(NavBakeTest, ChangedBoxesMakeTheStoredTileStale)
{
    Bake(bakeScene, "Scenes/Field");
    std::string moved = bakeScene;
    // Makes the wall one metre longer with text of the same length, 11 characters. The path stays
    // the same, so the entry is found but no longer fits the boxes. The search text has to match
    // bakeScene exactly, or replace throws.
    moved.replace(moved.find("[6, 1, 0.5]"), 11, "[7, 1, 0.5]");
    engine::LogCapture log;
    NavMeshSurface* surface = Load(moved, "Scenes/Field");
    ASSERT_NE(surface, nullptr);
    EXPECT_FALSE(surface->UsedBakedMesh());
    EXPECT_TRUE(log.Contains("baked navigation mesh is stale, baking on load"));
    EXPECT_TRUE(surface->World()->Mesh().IsValid());
}

TEST_F(NavBakeTest, DamagedListsAndTilesAreRefused)
{
    Bake(bakeScene, "Scenes/Field");
    const std::string good = stored["Scenes/Field"];
    std::vector<BakedSurface> out;
    std::string error;
    // Damages the list in two ways: first the end is missing, then the first four bytes are wrong
    // while the length stays right.
    EXPECT_FALSE(engine::ReadBakedSurfaces(good.substr(0, good.size() - 10), out, error));
    EXPECT_NE(error.find("cut short"), std::string::npos) << error;
    EXPECT_FALSE(engine::ReadBakedSurfaces("XXXX" + good.substr(4), out, error));
    // The intact list is read last, so that out holds a good surface for the next step.
    ASSERT_TRUE(engine::ReadBakedSurfaces(good, out, error)) << error;

    // A tile with its header damaged: logged, and the surface bakes after all.
    out[0].tile[0] ^= 0x55;
    stored["Scenes/Field"] = engine::WriteBakedSurfaces(out);
    engine::LogCapture log;
    NavMeshSurface* surface = Load(bakeScene, "Scenes/Field");
    ASSERT_NE(surface, nullptr);
    EXPECT_FALSE(surface->UsedBakedMesh());
    EXPECT_TRUE(log.Contains("the stored tile is not a Detour tile of this version"));
    EXPECT_TRUE(surface->World()->Mesh().IsValid());

    // Bad box data fails the bake with the scene and node named.
    std::vector<BakedSurface> none;
    // "min" has two numbers instead of three. This text gives the scene no name, so the message
    // uses the "Bad" passed in.
    EXPECT_FALSE(engine::BakeSceneSurfaces(nlohmann::json::parse(R"({"roots": [{"name": "G", "components": [
        {"type": "NavMeshSurface", "fields": {"boxes": [{"min": [0, 0]}]}}]}]})"),
        "Bad", none, error));
    EXPECT_NE(error.find("NavMeshSurface on 'G' in scene 'Bad'"), std::string::npos) << error;
}

} // namespace
