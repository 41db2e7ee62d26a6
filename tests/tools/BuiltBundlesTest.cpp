// Checks the bundles the build produced in MF_TEST_DATA_DIR against the
// tables in content/config: every asset the game names must be there.
#include "engine/assets/Bundle.h"
#include "engine/core/Log.h"
#include "engine/render/Animation.h"
#include "engine/render/Model.h"
#include "tools/lib/GameNames.h"
#include "tools/lib/Packer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using engine::AssetKind;

namespace {

// Returns null when the bundle does not open. An ASSERT cannot be used in a function that returns
// a value, so the failure is only recorded here and each caller has to test the pointer before
// using it.
std::shared_ptr<engine::BundleFile> OpenBuilt(const std::string& name)
{
    auto opened = engine::BundleFile::Open(std::string(MF_TEST_DATA_DIR) + "/" + name);
    EXPECT_TRUE(opened) << opened.error;
    return opened.bundle;
}

TEST(BuiltBundlesTest, EveryShippedBundleOpensAndEveryAssetPassesItsChecksum)
{
    // Starts capturing before the first bundle is opened, so a line logged while opening or
    // reading any of them fails the test at the end.
    engine::LogCapture log;
    for (const std::string& name : tools::ShippedBundles()) {
        SCOPED_TRACE(name);
        auto bundle = OpenBuilt(name);
        // The failure is already recorded, so the loop moves on and still checks the remaining
        // bundles.
        if (!bundle)
            continue;
        for (const engine::BundleEntry& e : bundle->Entries())
            EXPECT_TRUE(bundle->Read(e.name, e.kind)) << e.name;
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST(BuiltBundlesTest, EveryIconAndSoundTheTablesNameIsInItsBundle)
{
    std::string config = std::string(MF_SOURCE_DIR) + "/content/config";
    std::vector<tools::UnitNames> units;
    tools::LevelIconNames levels;
    bool fallback = false;
    std::string error;
    ASSERT_TRUE(tools::ReadUnitNames(config + "/arms.json", units, fallback, error)) << error;
    ASSERT_TRUE(tools::ReadLevelIconNames(config + "/level.json", levels, fallback, error)) << error;
    auto icons = OpenBuilt("uniticon");
    auto audio = OpenBuilt("audio");
    ASSERT_TRUE(icons && audio);
    for (const tools::UnitNames& u : units) {
        SCOPED_TRACE(u.id);
        EXPECT_TRUE(icons->Contains(u.icon, AssetKind::Sprite)) << u.icon;
        EXPECT_TRUE(icons->Contains(u.lockIcon, AssetKind::Sprite)) << u.lockIcon;
        // A unit may have no sound, which the reader gives as an empty name; the icons have no
        // such exception and must be present.
        if (!u.atkSound.empty()) {
            EXPECT_TRUE(audio->Contains(u.atkSound, AssetKind::AudioClip)) << u.atkSound;
        }
        if (!u.deathSound.empty()) {
            EXPECT_TRUE(audio->Contains(u.deathSound, AssetKind::AudioClip)) << u.deathSound;
        }
    }
    // Small and big level icons share the bundle of the unit icons.
    for (const auto* list : { &levels.small, &levels.big })
        for (const std::string& name : *list)
            EXPECT_TRUE(icons->Contains(name, AssetKind::Sprite)) << name;
    // No table names these sounds, so the list is kept by hand and has to follow any change to
    // them.
    for (const char* sound : { "click", "Merge", "gold", "victory", "fail" })
        EXPECT_TRUE(audio->Contains(sound, AssetKind::AudioClip)) << sound;
}

TEST(BuiltBundlesTest, UiFontTablesAndBuiltInResourcesArePacked)
{
    auto ui = OpenBuilt("ui");
    auto config = OpenBuilt("config");
    auto builtin = OpenBuilt("builtin");
    ASSERT_TRUE(ui && config && builtin);
    EXPECT_TRUE(ui->Contains("Font/DejaVuSans", AssetKind::Font));
    EXPECT_TRUE(ui->Contains("Sprites/White", AssetKind::Sprite));
    EXPECT_TRUE(config->Contains("level.json", AssetKind::Text));
    EXPECT_TRUE(config->Contains("arms.json", AssetKind::Text));
    EXPECT_TRUE(builtin->Contains("DamageMat", AssetKind::Material));
    EXPECT_TRUE(builtin->Contains("UIGray", AssetKind::Material));
    EXPECT_TRUE(builtin->Contains("UI/UGUITip", AssetKind::Template));
}

TEST(BuiltBundlesTest, BattleScenesCarryTheirBakedNavigationMeshes)
{
    auto scene = OpenBuilt("scene");
    ASSERT_TRUE(scene);
    // A mesh is stored under its scene's path, told apart by the asset kind. The list is fixed, so
    // a new scene with a mesh is checked only once it is added.
    for (const char* name : { "BattleScene1", "BattleScene2", "BattleScene3", "BattleArena" }) {
        const std::string path = std::string("Customs/Scenes/BattleScene/") + name;
        EXPECT_TRUE(scene->Contains(path, AssetKind::NavMesh)) << path;
    }
    EXPECT_FALSE(scene->Contains("Customs/Scenes/BattleScene/BattleSandbox", AssetKind::NavMesh)) << "no surface there";
}

} // namespace

namespace {

// The unit template's attack lengths time a fight whose model did not load;
// they must be the lengths the models' own "Atk" states have, or the fight
// would change with its cosmetic assets.
TEST(BuiltBundlesTest, UnitTemplateAttackLengthsAreTheModelsAtkLengths)
{
    auto unit = OpenBuilt("unit");
    auto models = OpenBuilt("model");
    auto config = OpenBuilt("config");
    ASSERT_TRUE(unit && models && config);
    nlohmann::json templ = nlohmann::json::parse(unit->Read("unit", AssetKind::Template).value());
    // Indexed by the "Type" of a unit record: 1 for melee, 2 for ranged. Slot 0 stays unused.
    float lengths[3] = { 0, 0, 0 };
    for (const auto& c : templ["components"])
        if (c["type"] == "UnitController") {
            lengths[1] = c["fields"]["meleeAtkLength"].get<float>();
            lengths[2] = c["fields"]["remoteAtkLength"].get<float>();
        }
    // A length still at zero means that no UnitController was found or that its field is unset;
    // comparing against it would blame the models instead.
    ASSERT_GT(lengths[1], 0);
    ASSERT_GT(lengths[2], 0);
    // Asked for without an extension, while the test above uses "arms.json"; both spellings have
    // to find the table.
    nlohmann::json arms = nlohmann::json::parse(config->Read("arms", AssetKind::Text).value());
    int checked = 0;
    // Follows each record from its prefab to the model, from there to the controller the model
    // names, and on to that controller's "Atk" state.
    for (const auto& record : arms) {
        std::string prefab = record["Prefab"].get<std::string>();
        int type = record["Type"].get<int>();
        SCOPED_TRACE(prefab);
        // Stops the test rather than only recording a failure, because type is the index into
        // lengths further down.
        ASSERT_TRUE(type == 1 || type == 2);
        engine::ModelAsset model;
        std::string error;
        ASSERT_TRUE(engine::ParseModel(prefab, models->Read(prefab, AssetKind::Model).value(), model, error)) << error;
        engine::AnimatorController controller;
        auto text = models->Read(model.controller, AssetKind::AnimatorController);
        ASSERT_TRUE(text) << model.controller;
        ASSERT_TRUE(engine::ParseAnimatorController(model.controller, *text, controller, error)) << error;
        int atk = controller.FindState("Atk");
        // A negative index means that the controller has no such state, and the lookups below
        // would read outside the array.
        ASSERT_GE(atk, 0);
        float length = controller.states[std::size_t(atk)].length;
        // A state without a positive length of its own lasts as long as its clip, so the clip is
        // loaded only in that case.
        if (length <= 0) {
            engine::AnimationClip clip;
            ASSERT_TRUE(engine::ParseAnimationClip(controller.states[std::size_t(atk)].clipName,
                models->Read(controller.states[std::size_t(atk)].clipName, AssetKind::AnimationClip).value(), clip,
                error))
                << error;
            length = clip.length;
        }
        EXPECT_FLOAT_EQ(length, lengths[type]);
        ++checked;
    }
    // With an empty table the loop would check nothing and the test would still pass.
    EXPECT_GT(checked, 0);
}

} // namespace
