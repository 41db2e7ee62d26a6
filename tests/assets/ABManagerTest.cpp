/*
 * Checks how assets travel from bundle files to the game: the fixture writes small bundles into a
 * temporary data folder, and the tests ask ABManager and GameAsset for them by name. Counters of
 * opened bundles and decoded assets show what came from a cache and what was read again, and a log
 * capture shows which failures are reported and how often. The manager, the built-in pack, the
 * load report and the GameAsset cache outlive a single test, so they have to be reset around each
 * one. The last test leaves the fixture aside and runs the same calls on the bundles of the build.
 */
#include "assets/ABManager.h"

#include "assets/GameAsset.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/LoadReport.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Reflection.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelRenderer.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::AssetKind;

namespace {

// Empty components for the templates below to name. UnknownPage is neither registered nor the name
// of an asset, so a lookup by its type finds nothing.
struct TestPage : engine::Component { };
struct TestUnit : engine::Component { };
struct OtherComp : engine::Component { };
struct UnknownPage : engine::Component { };

// The length is passed because the data holds zero bytes, at which a string built from a plain C
// pointer would end. The icon tests expect a picture 2 pixels wide and 1 high from it.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x08\x06\x00"
    "\x00\x00\xf4\x22\x7f\x8a\x00\x00\x00\x0e\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x42\x0d\x00\x0f\x7a\x03"
    "\x7e\x77\xe9\x7f\x97\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    71);
// Sixteen header bytes and 28 zero bytes, 44 in all. Here too the length is given because of the
// zeros inside the literal.
const std::string kWav = std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(28, '\0');

// Gives the JSON of a single node without children and with at most one component:
// Template("SelectArea", "") has an empty component list, Template("unit", "TestUnit") has one
// entry of that type. The names go in unescaped, so they must not contain quotes or backslashes.
std::string Template(const std::string& name, const std::string& component)
{
    std::string components = component.empty() ? "[]" : "[{\"type\":\"" + component + "\"}]";
    return "{\"name\":\"" + name + "\",\"components\":" + components + ",\"children\":[]}";
}

// Each test gets its own set of bundle files and a manager that has opened none of them. A test
// that replaces a file does so before the bundle is first asked for, or resets the built-in pack
// afterwards.
class ABManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Templates name their components by text, so the types are registered under exactly the
        // strings used in the JSON below.
        engine::RegisterType<TestPage>("TestPage");
        engine::RegisterType<TestUnit>("TestUnit");
        engine::RegisterType<OtherComp>("OtherComp");
        engine::SetLogToStderr(false);
        dir = fs::temp_directory_path() / ("mf_abmanager_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Two entries serve the error tests: RewardPage carries OtherComp where a test asks for
        // TestPage, and Broken is JSON that stops in the middle. The template named TestPage is
        // there for the lookup by type name.
        Bundle("ui",
            { { "BattlePage", AssetKind::Template, Template("BattlePage", "TestPage") },
                { "SetPage", AssetKind::Template, Template("SetPage", "TestPage") },
                { "RewardPage", AssetKind::Template, Template("RewardPage", "OtherComp") },
                { "HpBar", AssetKind::Template, Template("HpBar", "TestPage") },
                { "HurtNumber", AssetKind::Template, Template("HurtNumber", "TestPage") },
                { "TestPage", AssetKind::Template, Template("TestPage", "TestPage") },
                { "Broken", AssetKind::Template, "{\"name\":" } });
        Bundle("unit", { { "unit", AssetKind::Template, Template("unit", "TestUnit") } });
        Bundle("gizmo", { { "SelectArea", AssetKind::Template, Template("SelectArea", "") } });
        Bundle("config", { { "level", AssetKind::Text, "[{\"Id\":1}]" }, { "arms", AssetKind::Text, "[]" } });
        Bundle("audio", { { "click", AssetKind::AudioClip, kWav } });
        Bundle("projectile", { { "Arrow", AssetKind::Template, Template("Arrow", "") } });
        // Bad starts like a PNG and goes on with junk, which makes an icon that is present in the
        // bundle but cannot be decoded.
        Bundle("uniticon", { { "Icon_1001", AssetKind::Sprite, kPng }, { "Bad", AssetKind::Sprite, "\x89PNG junk" } });
        Bundle("model",
            { { "Knight", AssetKind::Model,
                R"({"joints":[{"name":"Hips","position":[0,1,0]},{"name":"Head","parent":"Hips"}],"parts":[]})" } });
        Bundle("builtin",
            { { "DamageMat", AssetKind::Material, R"({"shader":"additive","color":[1,0,0,0]})" },
                { "UIGray", AssetKind::Material, R"({"shader":"ui","color":[0.5,0.5,0.5,1]})" },
                { "UI/UGUITip", AssetKind::Template, Template("UGUITip", "") } });
        previousDataDir = engine::DataDir();
        engine::SetDataDir(dir.string());
        Fresh();
    }
    void TearDown() override
    {
        // What was opened from the temporary folder is dropped first, before the old data folder
        // returns and the files are deleted.
        Fresh();
        engine::SetDataDir(previousDataDir);
        engine::SetLogToStderr(true);
        fs::remove_all(dir);
    }
    // Drops every cache that would carry over between tests. Without it a bundle opened by one
    // test would still be open in the next, and the open and decode counts would no longer add up.
    static void Fresh()
    {
        ABManager::ResetForTests();
        engine::ResetBuiltinResources();
        engine::LoadReport::Clear();
        GameAsset::ClearCache();
    }
    // Builds a bundle from the items and writes it under its name, replacing an older file. The
    // stream is a temporary, so it is flushed and closed at the end of the statement and the file
    // is complete on return. ASSERT_TRUE leaves only this method when the build fails; the calling
    // test runs on without the new file.
    void Bundle(const std::string& name, std::vector<engine::BundleItem> items)
    {
        std::string bytes, error;
        ASSERT_TRUE(engine::BuildBundle(std::move(items), bytes, &error)) << error;
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // Runs fn and returns the message of the GameException it throws, or a fixed text when it
    // throws none, so that one string comparison covers both outcomes. An exception of another
    // type passes through and fails the test.
    static std::string RaisedBy(const std::function<void()>& fn)
    {
        try {
            fn();
        } catch (const GameException& e) {
            return e.what();
        }
        return "(nothing raised)";
    }

    fs::path dir;
    std::string previousDataDir;
    // Constructed with the fixture and so before SetUp: a message logged while the bundles are
    // being prepared also breaks the tests that expect an empty log.
    engine::LogCapture log;
};

TEST_F(ABManagerTest, EachBundleOpensOnceFromItsFileAndEachTemplateLoadsOnce)
{
    ABManager& ab = ABManager::I();
    // The open count runs on through the whole process, so only its growth from here on says
    // anything about this test.
    int opened = engine::AssetBundle::OpenCount();
    TestPage* page = ab.BattlePagePrefab<TestPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ab.BattlePagePrefab<TestPage>(), page);
    EXPECT_EQ(engine::AssetBundle::OpenCount(), opened + 1);
    // The template was asked for twice and decoded once; the second call got the same pointer from
    // the cache.
    EXPECT_EQ(ab.ABUI()->DecodeCount(), 1);
    EXPECT_EQ(page->GetNode()->GetName(), "BattlePage");

    // The other page templates come from the same open bundle.
    EXPECT_EQ(ab.SettingPagePrefab<TestPage>()->GetNode()->GetName(), "SetPage");
    EXPECT_EQ(ab.HPBarControllerPrefab<TestPage>()->GetNode()->GetName(), "HpBar");
    EXPECT_EQ(ab.HurtNumCtrlPrefab<TestPage>()->GetNode()->GetName(), "HurtNumber");
    EXPECT_EQ(ab.RewardPagePrefab<OtherComp>()->GetNode()->GetName(), "RewardPage");
    EXPECT_EQ(engine::AssetBundle::OpenCount(), opened + 1);
    // Five different templates by now: BattlePage, SetPage, HpBar, HurtNumber and RewardPage.
    EXPECT_EQ(ab.ABUI()->DecodeCount(), 5);

    using Accessor = ABManager::Bundle (ABManager::*)();
    // Pointers to the accessors let one loop check that each opens the file of its own name and
    // hands out the same bundle on a second call.
    const std::pair<Accessor, const char*> bundles[] = {
        { &ABManager::ABUI, "ui" },
        { &ABManager::ABUnit, "unit" },
        { &ABManager::ABGizmo, "gizmo" },
        { &ABManager::ABConfig, "config" },
        { &ABManager::ABAudio, "audio" },
        { &ABManager::ABProjectile, "projectile" },
        { &ABManager::ABUnitIcon, "uniticon" },
        { &ABManager::ABModel, "model" },
    };
    for (const auto& [accessor, name] : bundles) {
        ABManager::Bundle first = (ab.*accessor)();
        ASSERT_TRUE(first) << name;
        EXPECT_EQ(first->Name(), name);
        EXPECT_EQ((ab.*accessor)(), first) << name;
    }
    // The ui bundle was open before the loop, so the loop adds seven: 1 + 7 = 8.
    EXPECT_EQ(engine::AssetBundle::OpenCount(), opened + 8);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ABManagerTest, MissingTemplateOrComponentRaisesTheStopError)
{
    ABManager& ab = ABManager::I();
    EXPECT_EQ(RaisedBy([&] { ab.LoadComponent<TestPage>(ab.ABUI(), "Nope"); }),
        "ET stop running because Cannot found asset 'Nope'");
    // The template itself loads here, but it carries OtherComp, so the message names the component
    // as well as the asset.
    EXPECT_EQ(RaisedBy([&] { ab.RewardPagePrefab<TestPage>(); }),
        "ET stop running because Cannot found component 'TestPage' in asset 'RewardPage'");
    // A damaged template is reported by the bundle and then missing here.
    EXPECT_EQ(RaisedBy([&] { ab.LoadComponent<TestPage>(ab.ABUI(), "Broken"); }),
        "ET stop running because Cannot found asset 'Broken'");
    EXPECT_TRUE(log.Contains("'Broken'"));
    // No bundle at all: the asking operation fails the same way.
    EXPECT_EQ(RaisedBy([&] { ab.LoadComponent<TestPage>(nullptr, "BattlePage"); }),
        "ET stop running because Cannot found asset 'BattlePage'");
}

TEST_F(ABManagerTest, AMissingBundleIsReportedOnceAndRetriedQuietlyOncePerSceneLoad)
{
    // Moved aside rather than deleted, so that the same file can come and go during the test.
    fs::rename(dir / "unit", dir / "unit.away");
    ABManager& ab = ABManager::I();
    int opened = engine::AssetBundle::OpenCount();
    // The error names 'unit' and not 'Melee_01', because one template called unit serves every
    // unit name.
    EXPECT_EQ(RaisedBy([&] { ab.LoadUnitPrefab<TestUnit>("Melee_01"); }),
        "ET stop running because Cannot found asset 'unit'");
    EXPECT_EQ(log.Count("bundle 'unit'"), 1);
    EXPECT_TRUE(engine::LoadReport::Contains("bundle 'unit'"));
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(ab.ABUnit());
    EXPECT_EQ(log.Count("bundle 'unit'"), 1) << "one message, however often the bundle is asked for";

    // Back in place: found at the next scene load, not before.
    fs::rename(dir / "unit.away", dir / "unit");
    EXPECT_FALSE(ab.ABUnit());
    engine::World world;
    auto loadScene = [&] { engine::LoadSceneFromText(world, R"({"scene": "Next"})", "next", "Next"); };
    loadScene();
    // Taken away again between the scene load and the next request. The request still fails, which
    // shows that a scene load only permits another try and does not open the bundle itself.
    fs::rename(dir / "unit", dir / "unit.away");
    EXPECT_FALSE(ab.ABUnit()) << "the one retry of this scene load fails quietly";
    EXPECT_FALSE(ab.ABUnit());
    EXPECT_EQ(log.Count("bundle 'unit'"), 1);
    fs::rename(dir / "unit.away", dir / "unit");
    loadScene();
    // Still no successful open: failed tries do not count, and the second scene load alone opens
    // nothing. The LoadUnitPrefab call below is what adds one.
    EXPECT_EQ(engine::AssetBundle::OpenCount(), opened);
    TestUnit* unit = ab.LoadUnitPrefab<TestUnit>("Melee_01");
    EXPECT_EQ(engine::AssetBundle::OpenCount(), opened + 1);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(ab.LoadUnitPrefab<TestUnit>("Remote_07"), unit) << "the unit name is not used";
    EXPECT_EQ(ab.LoadUnitPrefab<TestUnit>(""), unit);
}

TEST_F(ABManagerTest, PageAssetsAreFoundByTheTypeNameOrAreNone)
{
    ABManager& ab = ABManager::I();
    engine::Node* page = ab.LoadPageAsset<TestPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetName(), "TestPage");
    EXPECT_EQ(ab.LoadPageAsset<TestPage>(), page);
    // An unknown page gives null without a log line or an exception, unlike the prefab accessors,
    // which raise. Callers of LoadPageAsset therefore have to test the result.
    EXPECT_EQ(ab.LoadPageAsset<UnknownPage>(), nullptr);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ABManagerTest, IconsModelsSoundsProjectilesAndTablesLoadByName)
{
    engine::World world;
    world.SetActiveScene(world.CreateScene("Test"));
    engine::Node* holder = world.CreateNode("Unit");
    // Away from the origin on purpose: the model's local position of zero then proves that it sits
    // at its holder and not merely at the centre of the world.
    holder->SetPosition({ 5, 0, 3 });
    ABManager& ab = ABManager::I();

    auto icon = ab.GetUnitIcon("Icon_1001");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Width(), 2);
    EXPECT_EQ(icon->Height(), 1);
    EXPECT_EQ(icon->GetPixel(0, 0).r, 1.0f);

    engine::Node* model = ab.CreateModel("Knight", holder);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetParent(), holder);
    EXPECT_EQ(model->GetLocalPosition(), (engine::Vector3 { 0, 0, 0 }));
    // Head names Hips as its parent in the JSON, so the flat joint list has to become a nested
    // path.
    ASSERT_NE(model->Find("Hips/Head"), nullptr);
    EXPECT_EQ(model->Find("Hips")->GetLocalPosition(), (engine::Vector3 { 0, 1, 0 }));
    EXPECT_NE(ab.CreateModel("Knight", holder), model) << "each call makes a new copy";

    EXPECT_TRUE(ab.LoadAudioClip("click"));
    EXPECT_EQ(ab.LoadAudioClip("click")->name, "click");
    EXPECT_FALSE(ab.LoadAudioClip("boom"));
    EXPECT_NE(ab.LoadProjectile("Arrow"), nullptr);
    EXPECT_EQ(ab.LoadProjectile("Fireball"), nullptr);
    // A table is found with or without the .json ending: both "level.json" and "arms" reach assets
    // stored under the bare name.
    EXPECT_EQ(ab.LoadConfig("level.json").value(), "[{\"Id\":1}]");
    EXPECT_EQ(ab.LoadConfig("arms").value(), "[]");
    EXPECT_FALSE(ab.LoadConfig("shop.json"));
    ASSERT_NE(ab.SelectAreaPrefab(), nullptr);
    EXPECT_EQ(ab.SelectAreaPrefab()->GetName(), "SelectArea");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ABManagerTest, WhatNothingUsesIsReleasedAndLoadsAgainAlike)
{
    // The fixture's Knight has no parts. A model with a box gets a mesh, whose vertex count can be
    // compared before and after the release.
    Bundle("model",
        { { "Archer", AssetKind::Model,
            R"({"joints":[{"name":"Hips","position":[0,1,0]}],"parts":[{"joint":"Hips","shape":"box"}]})" } });
    engine::World world;
    world.SetActiveScene(world.CreateScene("Test"));
    engine::Node* holder = world.CreateNode("Unit");
    ABManager& ab = ABManager::I();
    engine::ReleaseUnusedModelMeshes(); // what earlier tests left

    engine::Node* archer = ab.CreateModel("Archer", holder);
    ASSERT_NE(archer, nullptr);
    const std::size_t vertices = archer->GetComponent<engine::MeshRenderer>()->GetMesh()->VertexCount();
    auto icon = ab.GetUnitIcon("Icon_1001");
    // The returned clip is dropped at the end of this statement, so afterwards nothing outside the
    // bundle's cache refers to it.
    ASSERT_TRUE(ab.LoadAudioClip("click"));
    engine::Node* page = ab.LoadPageAsset<TestPage>();
    // Noted while both assets are loaded. The same count later means an answer from the cache, and
    // one more means the asset was decoded again.
    const int modelDecodes = ab.ABModel()->DecodeCount();
    const int iconDecodes = ab.ABUnitIcon()->DecodeCount();

    // In use: the model on the field, the icon someone shows. The sound
    // nobody plays goes.
    EXPECT_EQ(ab.ReleaseUnused(), 1u);
    EXPECT_EQ(ab.ABAudio()->CachedCount(), 0u);
    ab.CreateModel("Archer", holder);
    EXPECT_EQ(ab.GetUnitIcon("Icon_1001"), icon);
    EXPECT_EQ(ab.ABModel()->DecodeCount(), modelDecodes);

    // Off the field and out of sight: gone, and loaded again the same.
    engine::DestroyImmediate(holder);
    // Every user has to be gone before the release: the destroyed nodes are freed by the world and
    // the test lets go of its own icon. A reference still held would keep the asset loaded, as the
    // icon showed in the first round.
    world.FreeDestroyed();
    icon.reset();
    // The model and the icon make two; the sound already went in the first round.
    EXPECT_EQ(ab.ReleaseUnused(), 2u);
    EXPECT_EQ(ab.ABModel()->CachedCount(), 0u);
    EXPECT_EQ(ab.ABUnitIcon()->CachedCount(), 0u);
    engine::Node* again = ab.CreateModel("Archer", world.CreateNode("Unit"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ab.ABModel()->DecodeCount(), modelDecodes + 1);
    EXPECT_EQ(again->GetComponent<engine::MeshRenderer>()->GetMesh()->VertexCount(), vertices);
    EXPECT_NE(again->Find("Hips"), nullptr);
    icon = ab.GetUnitIcon("Icon_1001");
    ASSERT_TRUE(icon);
    EXPECT_EQ(ab.ABUnitIcon()->DecodeCount(), iconDecodes + 1);
    EXPECT_EQ(icon->Width(), 2);
    EXPECT_EQ(icon->GetPixel(0, 0).r, 1.0f);
    EXPECT_EQ(ab.LoadAudioClip("click")->name, "click");

    // Templates stay for the run: their pointers are handed out raw.
    EXPECT_EQ(ab.LoadPageAsset<TestPage>(), page);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ABManagerTest, MissingIconOrModelIsLoggedAndGivesNone)
{
    engine::World world;
    world.SetActiveScene(world.CreateScene("Test"));
    engine::Node* holder = world.CreateNode("Unit");
    ABManager& ab = ABManager::I();

    EXPECT_FALSE(ab.GetUnitIcon("Icon_9999"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].type, engine::LogType::Error);
    EXPECT_EQ(log.Lines()[0].message, "Load Error:Icon_9999");

    log.Clear();
    // The entry exists, so two messages appear for one request: one from the bundle, which cannot
    // decode it, and one from the manager, which has no icon to give.
    EXPECT_FALSE(ab.GetUnitIcon("Bad")); // damaged: the bundle's error, then ours
    EXPECT_TRUE(log.Contains("'Bad'"));
    EXPECT_TRUE(log.Contains("Load Error:Bad"));

    log.Clear();
    EXPECT_EQ(ab.CreateModel("Dragon_99", holder), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].type, engine::LogType::Error);
    EXPECT_EQ(log.Lines()[0].message, "Dragon_99");
    EXPECT_EQ(holder->ChildCount(), 0);
    EXPECT_EQ(ab.CreateModel("Dragon_99", holder), nullptr);
    EXPECT_FALSE(ab.GetUnitIcon("Icon_9999"));
    // Only the first Dragon_99 message since the last Clear. Icon_9999 was reported before that
    // Clear and still stays quiet, so the manager remembers reported names independently of the
    // log.
    EXPECT_EQ(log.Lines().size(), 1u) << "each missing name is reported once";

    engine::Node* stand = ab.CreatePlaceholderModel(holder);
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(stand->GetParent(), holder);
    EXPECT_EQ(stand->GetName(), "Placeholder");
}

TEST_F(ABManagerTest, BattleFeedbackTemplatesOfADamagedUiBundleGiveNoneWithoutRaising)
{
    // 1e400 is beyond the range of a double (about 1.8e308), so parsing the template fails with an
    // overflow. The new bundle also has no HurtNumber, which gives one damaged and one missing
    // template in the same file.
    Bundle("ui", { { "HpBar", AssetKind::Template, "{\"name\": 1e400}" } });
    ABManager& ab = ABManager::I();
    EXPECT_EQ(ab.TryHPBarControllerPrefab<TestPage>(), nullptr);
    EXPECT_EQ(ab.TryHPBarControllerPrefab<TestPage>(), nullptr);
    EXPECT_EQ(ab.TryHurtNumCtrlPrefab<TestPage>(), nullptr);
    EXPECT_EQ(log.Count("'HpBar'"), 1) << "the damaged template, reported once by its bundle";
    EXPECT_TRUE(log.Contains("number overflow"));
    EXPECT_EQ(log.Count("Cannot found asset 'HurtNumber'"), 1);
    // The raising accessors keep raising for the pages that need them.
    EXPECT_EQ(
        RaisedBy([&] { ab.HPBarControllerPrefab<TestPage>(); }), "ET stop running because Cannot found asset 'HpBar'");
}

TEST_F(ABManagerTest, BuiltInMaterialsComeFromTheBuiltinPack)
{
    ABManager& ab = ABManager::I();
    auto damage = ab.DamageMat();
    ASSERT_TRUE(damage);
    // The material's JSON says "additive", which the loader maps to AdditiveFlash; "ui" maps to Ui
    // in the same way.
    EXPECT_EQ(damage->shader, engine::ShaderKind::AdditiveFlash);
    EXPECT_EQ(ab.DamageMat(), damage);
    ASSERT_TRUE(ab.UIGray());
    EXPECT_EQ(ab.UIGray()->shader, engine::ShaderKind::Ui);
}

TEST_F(ABManagerTest, GameAssetCachesFoundResourcesByPathAndType)
{
    auto tip = GameAsset::GetAsset<engine::Node>("UI/UGUITip");
    ASSERT_TRUE(tip);
    // The asset is found by its full path, while the node keeps the shorter name from its
    // template.
    EXPECT_EQ(tip->GetName(), "UGUITip");
    EXPECT_EQ(GameAsset::GetAsset<engine::Node>("UI/UGUITip"), tip);
    EXPECT_EQ(GameAsset::CacheSize(), 1u);
    // Cached under another type: none, and nothing reloaded.
    EXPECT_FALSE(GameAsset::GetAsset<engine::Material>("UI/UGUITip"));
    EXPECT_EQ(GameAsset::CacheSize(), 1u);
    EXPECT_TRUE(GameAsset::GetAsset<engine::Material>("DamageMat"));
    EXPECT_EQ(GameAsset::CacheSize(), 2u);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ABManagerTest, GameAssetOfAMissingPathLogsEveryTimeAndCachesNothing)
{
    EXPECT_FALSE(GameAsset::GetAsset<engine::Node>("UI/Missing"));
    EXPECT_FALSE(GameAsset::GetAsset<engine::Node>("UI/Missing"));
    EXPECT_EQ(log.Count("UI/Missing"), 2);
    // A failed lookup leaves no entry, so each call searches and logs afresh. The manager's icons
    // and models differ: there a missing name is reported once.
    EXPECT_EQ(GameAsset::CacheSize(), 0u);

    // Appearing later (the next call tries again).
    Bundle("builtin", { { "UI/Missing", AssetKind::Template, Template("Late", "") } });
    // The pack was already opened from the old file, so without this reset the new file would not
    // be looked at.
    engine::ResetBuiltinResources();
    EXPECT_TRUE(GameAsset::GetAsset<engine::Node>("UI/Missing"));
}

// The bundles this build produced: the shipped names load.
TEST(ABManagerBuiltDataTest, ShippedBundlesServeTheNamesTheGameAsksFor)
{
    engine::SetLogToStderr(false);
    // A copy: SetDataDir below replaces what DataDir() refers to.
    const std::string previous = engine::DataDir(); // NOLINT(performance-unnecessary-copy-initialization)
    engine::SetDataDir(MF_TEST_DATA_DIR);
    // This test has no fixture, so it does the resets itself, once after switching to the built
    // data and once before switching back.
    ABManager::ResetForTests();
    engine::ResetBuiltinResources();
    GameAsset::ClearCache();
    {
        // The inner block ends the life of the world, the model copies and the log capture before
        // the manager and the caches below are reset.
        engine::LogCapture log;
        ABManager& ab = ABManager::I();
        auto arms = ab.LoadConfig("arms.json");
        ASSERT_TRUE(arms);
        auto table = nlohmann::json::parse(*arms);
        ASSERT_TRUE(table.is_array() && !table.empty());
        // The asset names are read from the first row of the arms table, so the test follows the
        // data instead of fixed names. A key missing from that row makes at() throw, which fails
        // the test too.
        const auto& first = table[0];
        EXPECT_TRUE(ab.LoadConfig("level.json"));
        EXPECT_TRUE(ab.GetUnitIcon(first.at("Icon").get<std::string>()));
        EXPECT_TRUE(ab.GetUnitIcon(first.at("LockIcon").get<std::string>()));
        EXPECT_TRUE(ab.LoadAudioClip(first.at("AtkSound").get<std::string>()));
        for (const char* sound : { "click", "Merge", "gold", "victory", "fail" })
            EXPECT_TRUE(ab.LoadAudioClip(sound)) << sound;
        EXPECT_TRUE(ab.DamageMat());
        EXPECT_TRUE(ab.UIGray());
        // The notice's template is there; its components belong to the UI
        // layer, which the game's tests load it with.
        ASSERT_TRUE(engine::BuiltinResources());
        EXPECT_TRUE(engine::BuiltinResources()->Contains("UI/UGUITip", engine::AssetKind::Template));

        engine::World world;
        world.SetActiveScene(world.CreateScene("Test"));
        engine::Node* holder = world.CreateNode("Unit");
        EXPECT_NE(ab.CreateModel(first.at("Prefab").get<std::string>(), holder), nullptr);
        // The model's controller loads with its clips (what Animator is given).
        auto model = ab.ABModel()->LoadModel(first.at("Prefab").get<std::string>());
        ASSERT_TRUE(model);
        // A model without a controller passes. With one, each state must have found its clip,
        // since a missing clip would otherwise show only as a state without animation.
        if (!model->controller.empty()) {
            auto controller = ab.ABModel()->LoadAnimatorController(model->controller);
            ASSERT_TRUE(controller) << model->controller;
            for (const auto& state : controller->states)
                EXPECT_TRUE(state.clip) << state.name;
        }
        // Each captured message becomes a failure with its own text, so the result tells which
        // asset did not load cleanly.
        for (const auto& line : log.Lines())
            ADD_FAILURE() << line.message;
    }
    ABManager::ResetForTests();
    engine::ResetBuiltinResources();
    GameAsset::ClearCache();
    engine::SetDataDir(previous);
    engine::SetLogToStderr(true);
}

} // namespace
