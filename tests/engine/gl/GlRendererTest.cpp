// Renders through a real window (run under xvfb-run); skipped without a display.
#include "engine/gl/GlRenderer.h"

#include "engine/render/Animation.h"
#include "engine/render/Model.h"
#include "engine/sdl/SdlText.h"
#include "engine/sdl/Window.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

using namespace engine;

namespace {

// Reads the whole file as raw bytes, so the same helper serves the JSON models and the font. A
// file that can't be opened gives an empty string and no error; the caller notices only when it
// parses the text.
std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Generated model content, as the model generator writes it for the bundles.
std::filesystem::path GeneratedModels()
{
    // lexically_normal folds the ".." in the text of the path alone: <data>/../generated/model
    // becomes generated/model beside the data folder, without asking the disk whether it exists.
    return (std::filesystem::path(MF_TEST_DATA_DIR) / ".." / "generated" / "model").lexically_normal();
}

// Draw items take the addresses of the meshes held here, so a loaded model has to stay alive and
// in place from the moment it is added to a draw list until the list is rendered.
struct LoadedModel {
    ModelAsset asset;
    std::vector<ModelMesh> meshes;
    std::shared_ptr<AnimatorController> controller;
};

// Loads in the order the references run: the asset names its controller, and the controller's
// clips are then fetched by name through the callback. The checks are EXPECT because a function
// that returns a value can't use ASSERT; after a failure the half-filled model is still returned.
LoadedModel LoadModel(const std::string& name)
{
    LoadedModel m;
    std::string error;
    auto root = GeneratedModels();
    EXPECT_TRUE(ParseModel(name, ReadAll(root / (name + ".model.json")), m.asset, error)) << error;
    m.meshes = BuildModelMeshes(m.asset);
    m.controller = std::make_shared<AnimatorController>();
    EXPECT_TRUE(ParseAnimatorController(
        m.asset.controller, ReadAll(root / (m.asset.controller + ".controller.json")), *m.controller, error))
        << error;
    EXPECT_TRUE(ResolveClips(
        *m.controller,
        [&](const std::string& clip) -> std::shared_ptr<const AnimationClip> {
            // Each clip is parsed into an object of its own, and a clip that fails to parse is
            // handed back as null.
            auto c = std::make_shared<AnimationClip>();
            std::string e;
            if (!ParseAnimationClip(clip, ReadAll(root / (clip + ".anim.json")), *c, e))
                return nullptr;
            return c;
        },
        error))
        << error;
    return m;
}

// Opens a real window and GL context for each test and points a default camera at the field. Tests
// fill the list, render it and read pixels back. The list keeps plain pointers to meshes,
// materials and images, so a test's locals have to live until its last Render of that list.
class GlRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but gtest still calls TearDown, so
        // Shutdown and Close also run on a renderer and window that were never opened.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY (run under xvfb-run -a)";
        std::string error;
        WindowConfig config;
        config.vsync = 0;
        ASSERT_TRUE(window.Open(config, error)) << error;
        // The window has to be open first: the GL functions are looked up through SDL, which needs
        // the context that comes with the window.
        ASSERT_TRUE(renderer.Init(&SdlWindow::GetProcAddress, error)) << error;
        // The sizes come from the opened window and not from the config, so the sample points
        // worked out from them match the picture that is read back.
        width = window.DrawableWidth();
        height = window.DrawableHeight();
        list.camera.view = Matrix4x4::LookAt({ 0, 8.5f, -12.5f }, { 0, 1.0f, 0.5f });
        list.camera.projection = Matrix4x4::Perspective(40, float(width) / float(height), 0.3f, 100);
    }
    void TearDown() override
    {
        // GL objects can be deleted only while their context exists, so the renderer goes before
        // the window.
        renderer.Shutdown();
        window.Close();
    }
    // Reads back the whole frame for a single pixel, so loops over many pixels call ReadPixels
    // once themselves. Rows count from the top here, while UI quads count from the bottom: a quad
    // at y = 10 to 60 is found at height - 30.
    Color PixelAt(int x, int yFromTop)
    {
        Image img;
        EXPECT_TRUE(renderer.ReadPixels(img));
        return img.GetPixel(x, yFromTop);
    }

    SdlWindow window;
    GlRenderer renderer;
    DrawList list;
    int width = 0, height = 0;
};

// Poses ten soldiers and a dragon, adds ground, effects and UI, renders one frame and judges it by
// colour statistics, since exact pixels would be too brittle for a shaded scene.
TEST_F(GlRendererTest, DrawsAnimatedSoldiersOnTheFieldAndWritesAScreenshot)
{
    // One model stands for the whole set: if Melee_01 is there and another model is missing, the
    // test fails in LoadModel and is not skipped.
    if (!std::filesystem::exists(GeneratedModels() / "Melee_01.model.json"))
        GTEST_SKIP() << "models not generated";
    const char* names[] = { "Melee_01", "Melee_05", "Melee_10", "Melee_15", "Melee_20", "Remote_01", "Remote_04",
        "Remote_08", "Remote_12", "Remote_20" };
    // Filled completely before any mesh address is taken, because a growing vector would move its
    // elements.
    std::vector<LoadedModel> models;
    for (const char* n : names)
        models.push_back(LoadModel(n));
    LoadedModel dragon = LoadModel("Dragon");

    Mesh ground = MakePlane({ 40, 40 }, Color::FromHex(0x6fae4f));
    Mesh lane = MakePlane({ 6, 0.12f }, Color::FromHex(0xe8e0c0));
    Material lit;
    std::vector<Material> materials;
    std::vector<std::unique_ptr<AnimatorPlayer>> players;
    std::vector<std::unique_ptr<ModelPoser>> posers;
    std::vector<Matrix4x4> worlds;
    const char* states[] = { "Idle", "Walk", "Atk", "Idle", "Atk", "Idle", "Walk", "Atk", "Atk", "Idle" };
    for (std::size_t i = 0; i < models.size(); ++i) {
        // Players and posers sit behind unique_ptr so that their addresses hold while the vectors
        // grow: each poser is built on a reference to its player.
        players.push_back(std::make_unique<AnimatorPlayer>(models[i].controller));
        posers.push_back(std::make_unique<ModelPoser>(models[i].asset, *players.back()));
        // The order matters: Play picks the state and its starting point, Update(0) applies it
        // without letting time pass, and only then can the poser work out the skin from the
        // player.
        players.back()->Play(states[i], 0.35f);
        players.back()->Update(0);
        posers.back()->Update();
        // Two rows of five: i % 5 runs from 0 to 4, giving x = -2.8, -1.4, 0, 1.4 and 2.8. The
        // camera stands at z = -12.5, so the second five, at z = -1.2, are the nearer row.
        float x = (float(i % 5) - 2.0f) * 1.4f;
        float z = i < 5 ? 1.2f : -1.2f;
        // The yaw fans out by 12 degrees per column, from 156 over 180 in the middle to 204.
        worlds.push_back(
            Matrix4x4::TRS({ x, 0, z }, Quaternion::Euler(0, 180 + (float(i % 5) - 2) * 12, 0), Vector3::One()));
    }
    AnimatorPlayer dragonPlayer(dragon.controller);
    ModelPoser dragonPoser(dragon.asset, dragonPlayer);
    // No Play call here: the dragon runs from whatever state its controller starts in, 0.2 further
    // on.
    dragonPlayer.Update(0.2f);
    dragonPoser.Update();
    Material glow;
    glow.shader = ShaderKind::Unlit;

    list.AddItem(&ground, &lit, Matrix4x4::Identity());
    // Lifted slightly above the ground plane; at the same height the two would fight for the same
    // depth values and flicker into each other.
    list.AddItem(&lane, &lit, Matrix4x4::Translate({ 0, 0.005f, 0 }));
    auto addModel = [&](const LoadedModel& m, const ModelPoser& poser, const Matrix4x4& world) {
        for (const ModelMesh& mm : m.meshes) {
            // Material index 0 of a model draws lit; every other index shares the unlit glow
            // material.
            DrawItem3D& it = list.AddItem(&mm.mesh, mm.material == 0 ? &lit : &glow, world);
            // Only the pointer is stored, so the poser may be neither updated nor destroyed before
            // Render has used its matrices.
            it.skin = poser.Skin().data();
            it.skinCount = int(poser.Skin().size());
            it.castShadow = true;
        }
    };
    for (std::size_t i = 0; i < models.size(); ++i)
        addModel(models[i], *posers[i], worlds[i]);
    addModel(
        dragon, dragonPoser, Matrix4x4::TRS({ -1.5f, 4.2f, 4 }, Quaternion::Euler(10, 200, 0), Vector3::One() * 0.8f));
    list.AddBillboard({ 2.5f, 1.2f, 0 }, { 0.6f, 0.6f }, Color { 1, 0.8f, 0.3f, 0.8f }, nullptr, BlendMode::Additive);

    // HP bars over the front row.
    UiCanvas& ui = list.AddCanvas();
    for (std::size_t i = 0; i < models.size(); ++i) {
        // Projects a point 2.3 above the soldier's feet by hand. Dividing by w gives -1 to 1, and
        // * 0.5 + 0.5 turns that into 0 to 1 of the screen: -1 lands on pixel 0, 0 on the middle.
        // y is not flipped, as the UI also counts from the bottom.
        Vector4 clip = list.camera.projection
            * (list.camera.view * Vector4 { worlds[i].GetPosition() + Vector3 { 0, 2.3f, 0 }, 1 });
        float sx = (clip.x / clip.w * 0.5f + 0.5f) * float(width), sy = (clip.y / clip.w * 0.5f + 0.5f) * float(height);
        ui.quads.push_back(UiQuad::Make({ sx - 30, sy, 60, 9 }, Color { 0.1f, 0.1f, 0.1f, 0.8f }));
        // The fill sits one pixel inside the 60 x 9 backing, so a full bar would be 58 wide. The
        // shares rise with i: 0.3 gives 17.4 pixels for the first soldier, 0.93 gives about 54 for
        // the last.
        ui.quads.push_back(UiQuad::Make({ sx - 29, sy + 1, 58 * (0.3f + 0.07f * float(i)), 7 },
            i < 5 ? Color::FromHex(0xe04040) : Color::FromHex(0x40c040)));
    }
    // Top strip and a title.
    ui.quads.push_back(UiQuad::Make({ 0, float(height) - 70, float(width), 70 }, Color { 0.08f, 0.1f, 0.2f, 0.7f }));
    SdlFontRasteriser fonts;
    // Declared outside the block below because the canvas is given its address and Render reads it
    // later.
    Image title;
    const char* fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // The title is optional: on a machine without this font the scene is drawn without it, and the
    // checks below don't depend on it.
    if (std::filesystem::exists(fontPath)) {
        std::string error;
        ASSERT_TRUE(fonts.LoadFont("title", std::make_shared<std::string>(ReadAll(fontPath)), 34, error)) << error;
        ASSERT_TRUE(fonts.Render("title", "Mergefront  Lv.12", Color::FromHex(0xffe070), title));
        ui.AddImage(&title, { float(width - title.Width()) * 0.5f, float(height) - 55 });
    }

    renderer.Render(list, width, height);
    std::string error;
    const std::string shot = "render_soldiers.png";
    ASSERT_TRUE(renderer.SaveScreenshot(shot, error)) << error;
    EXPECT_GT(std::filesystem::file_size(shot), 10000u);
    // A lower bound of 12: ten soldiers, the ground and the lane. The dragon, the billboard and
    // the UI are left out of the sum.
    EXPECT_GE(renderer.Stats().drawCalls, int(models.size()) + 2);

    Image img;
    ASSERT_TRUE(renderer.ReadPixels(img));
    std::set<std::uint32_t> colours;
    int skyPixels = 0, groundPixels = 0;
    // Takes every third pixel both ways, about one in nine, so the limits below count samples and
    // not pixels.
    for (int y = 0; y < img.Height(); y += 3)
        for (int x = 0; x < img.Width(); x += 3) {
            Color c = img.GetPixel(x, y);
            // Keeps the upper four bits of three channels and drops the fourth, so near shades
            // count as one colour: 0x61 and 0x6f both become 0x60.
            colours.insert(c.ToRgba8() & 0xf0f0f0u);
            if (std::fabs(c.b - list.camera.clearColor.b) < 0.02f && std::fabs(c.r - list.camera.clearColor.r) < 0.02f)
                ++skyPixels;
            // The ground colour has green at 0.68 against 0.44 red and 0.31 blue, so it still
            // passes this margin of 0.1 when shading darkens it somewhat.
            if (c.g > c.r + 0.1f && c.g > c.b + 0.1f)
                ++groundPixels;
        }
    EXPECT_GT(colours.size(), 150u) << "a shaded scene, not a flat fill";
    EXPECT_GT(groundPixels, 1000);
    // The soldiers stand in the middle of the picture: it is not plain ground there.
    int soldierPixels = 0;
    // A band 160 pixels high across the middle half of the width, sampled at every second pixel.
    // Whatever isn't clearly green counts, so the lane adds to the soldiers here.
    for (int y = height / 2 - 80; y < height / 2 + 80; y += 2)
        for (int x = width / 4; x < width * 3 / 4; x += 2) {
            Color c = img.GetPixel(x, y);
            if (!(c.g > c.r + 0.1f && c.g > c.b + 0.1f))
                ++soldierPixels;
        }
    EXPECT_GT(soldierPixels, 800);
}

// Renders the same item twice, first with one material and then with a second on top, and compares
// the centre pixel.
TEST_F(GlRendererTest, SecondMaterialOverlaysTheFirst)
{
    Mesh box = MakeBox({ 2, 2, 2 }, Color::White());
    Material base;
    base.color = Color { 0.3f, 0.3f, 0.3f, 1 };
    Material flash;
    flash.shader = ShaderKind::AdditiveFlash;
    flash.color = Color { 1, 0.2f, 0.2f, 0.8f };
    // Looks straight at one face of the box, so the centre pixel lies well inside a flat, evenly
    // lit area.
    list.camera.view = Matrix4x4::LookAt({ 0, 0, 6 }, { 0, 0, 0 });
    // The reference is used again after the first Render; that works because nothing is added to
    // the list in between.
    DrawItem3D& it = list.AddItem(&box, &base, Matrix4x4::Identity());
    renderer.Render(list, width, height);
    Color plain = PixelAt(width / 2, height / 2);
    it.materials[1] = &flash;
    // The count has to grow with the slot: AddItem took the base material, and this makes the
    // second entry part of the item.
    it.materialCount = 2;
    renderer.Render(list, width, height);
    Color flashed = PixelAt(width / 2, height / 2);
    EXPECT_GT(flashed.r, plain.r + 0.5f);
    // The overlay adds colour times alpha: 0.2 * 0.8 = 0.16 for green. Red would gain 0.8 but is
    // cut off at 1, hence the looser limit of 0.5 above.
    EXPECT_NEAR(flashed.g, plain.g + 0.16f, 0.05f);
    EXPECT_EQ(base.color, (Color { 0.3f, 0.3f, 0.3f, 1 })) << "drawing never writes to a material";
}

// The upload counter starts again with each Render, so 1, 0, 1 over three frames means first
// upload, reuse and upload after a change.
TEST_F(GlRendererTest, ImagesUploadAgainOnlyWhenMarkedChanged)
{
    Image img(4, 4, Color::Red());
    UiCanvas& ui = list.AddCanvas();
    ui.quads.push_back(UiQuad::Make({ 0, 0, float(width), float(height) }, Color::White(), &img));
    renderer.Render(list, width, height);
    EXPECT_GT(PixelAt(10, 10).r, 0.95f);
    EXPECT_EQ(renderer.Stats().textureUploads, 1);
    renderer.Render(list, width, height);
    EXPECT_EQ(renderer.Stats().textureUploads, 0) << "cached";

    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            img.SetPixel(x, y, Color::Blue());
    // Comes after the last SetPixel, so that the next Render uploads the finished picture.
    img.MarkChanged();
    renderer.Render(list, width, height);
    EXPECT_EQ(renderer.Stats().textureUploads, 1);
    Color c = PixelAt(10, 10);
    EXPECT_GT(c.b, 0.95f);
    EXPECT_LT(c.r, 0.05f);
}

// Follows one image through its life: upload, long disuse, a renderer restart and destruction. The
// reads counter shows when the pixels had to be fetched from the source again.
TEST_F(GlRendererTest, AReloadablePictureLivesOnTheGpuOnlyUntilItIsGone)
{
    int reads = 0;
    auto sprite = std::make_shared<Image>(4, 4, Color::Red());
    // Stands in for a decoder and returns the same red pixels. It counts through a reference, so
    // the counter is declared before the image and outlives it.
    sprite->SetPixelSource([&reads](std::vector<std::uint8_t>& out) {
        ++reads;
        out = Image(4, 4, Color::Red()).Pixels();
        return true;
    });
    UiCanvas& ui = list.AddCanvas();
    ui.quads.push_back(UiQuad::Make({ 0, 0, float(width), float(height) }, Color::White(), sprite.get()));
    renderer.Render(list, width, height);
    EXPECT_GT(PixelAt(10, 10).r, 0.95f);
    EXPECT_FALSE(sprite->HasPixels()) << "uploaded: the CPU copy went";
    // Later counts are compared with this one, so other textures the renderer may hold don't
    // matter.
    const std::size_t cached = renderer.CachedTextureCount();

    // Out of sight for longer than unused copies are kept: this one stays,
    // as its pixels would have to be decoded again.
    renderer.evictAfterFrames = 1;
    DrawList empty;
    empty.camera = list.camera;
    // 130 frames span at least two of the checks for unused copies, which come every 60 frames.
    for (int i = 0; i < 130; ++i)
        renderer.Render(empty, width, height);
    EXPECT_EQ(renderer.CachedTextureCount(), cached);
    renderer.Render(list, width, height);
    EXPECT_EQ(renderer.Stats().textureUploads, 0);
    EXPECT_EQ(reads, 0);
    EXPECT_GT(PixelAt(10, 10).r, 0.95f);

    // A new context reads the pixels back from the source.
    renderer.Shutdown();
    std::string error;
    // Init runs a second time on the window that is still open. Shutdown took the GPU copy and the
    // CPU copy was dropped at the first upload, so the source is all that is left.
    ASSERT_TRUE(renderer.Init(&SdlWindow::GetProcAddress, error)) << error;
    renderer.Render(list, width, height);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(renderer.Stats().textureUploads, 1);
    EXPECT_GT(PixelAt(10, 10).r, 0.95f);
    EXPECT_FALSE(sprite->HasPixels());

    // Gone: so is its GPU copy.
    ui.quads.clear();
    // The quads hold a plain pointer to the image, so they are cleared before the last owner lets
    // go.
    sprite.reset();
    // One frame more than the interval of 60, so a check falls within the loop wherever the frame
    // counter stands.
    for (int i = 0; i < 61; ++i)
        renderer.Render(empty, width, height);
    EXPECT_EQ(renderer.CachedTextureCount(), cached - 1);
}

// The counterpart of the picture test: here an unused GPU copy is evicted even though its mesh is
// still alive, and builds counts how often the geometry had to be made again.
TEST_F(GlRendererTest, AMeshThatCanBeBuiltAgainLivesOnTheGpuOnlyAndIsBuiltAnewAfterAnEviction)
{
    int builds = 0;
    auto box = std::make_shared<Mesh>();
    box->SetGeometrySource([&builds](Mesh& out) {
        ++builds;
        out = MakeBox({ 2, 2, 2 }, Color::White());
    });
    // Leaves the mesh with its source but without geometry, so the first draw has to do the
    // building.
    box->DropGeometry();
    Material red;
    red.shader = ShaderKind::Unlit;
    red.color = Color::Red();
    list.camera.view = Matrix4x4::LookAt({ 0, 0, 6 }, { 0, 0, 0 });
    list.AddItem(box.get(), &red, Matrix4x4::Identity());
    DrawList empty;
    empty.camera = list.camera;
    // Taken before the first draw, so a return to this number later means that the box's copy has
    // gone.
    const std::size_t before = renderer.CachedMeshCount();

    renderer.Render(list, width, height);
    EXPECT_GT(PixelAt(width / 2, height / 2).r, 0.95f);
    EXPECT_EQ(builds, 1) << "built for its first draw";
    EXPECT_EQ(renderer.Stats().meshUploads, 1);
    EXPECT_FALSE(box->HasGeometry()) << "uploaded: the CPU copy went";
    renderer.Render(list, width, height);
    EXPECT_EQ(renderer.Stats().meshUploads, 0);
    EXPECT_EQ(builds, 1);
    EXPECT_GT(PixelAt(width / 2, height / 2).r, 0.95f);

    // Out of sight for longer than unused copies are kept: the GPU copy
    // goes, and the next draw builds and uploads the mesh again.
    renderer.evictAfterFrames = 1;
    for (int i = 0; i < 61; ++i) // unused copies are looked for every 60 frames
        renderer.Render(empty, width, height);
    EXPECT_EQ(renderer.CachedMeshCount(), before);
    renderer.Render(list, width, height);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(renderer.Stats().meshUploads, 1);
    EXPECT_FALSE(box->HasGeometry());
    EXPECT_GT(PixelAt(width / 2, height / 2).r, 0.95f);
}

TEST_F(GlRendererTest, UiClipsGreysAndStacksCanvasesInOrder)
{
    UiCanvas& back = list.AddCanvas();
    // The index returned belongs to this canvas and is passed to its quad below. The back canvas
    // is filled completely before the second one is added.
    int clip = back.AddClip({ 0, 0, float(width) / 2, float(height) });
    // Full-screen red, clipped to the left half (bottom-left origin).
    back.quads.push_back(UiQuad::Make({ 0, 0, float(width), float(height) }, Color::Red(), nullptr, clip));
    UiCanvas& front = list.AddCanvas();
    // A grey-drawn green square on top, low on the screen.
    UiQuad q = UiQuad::Make({ 10, 10, 50, 50 }, Color::Green());
    // Grey drawing weighs the channels by brightness; green counts for 0.587, so pure green comes
    // out as a grey of about 0.587.
    q.gray = true;
    front.quads.push_back(q);
    renderer.Render(list, width, height);

    // A quarter and three quarters of the width lie well away from the clip edge at one half.
    Color left = PixelAt(width / 4, height / 2);
    Color right = PixelAt(width * 3 / 4, height / 2);
    EXPECT_GT(left.r, 0.95f);
    EXPECT_NEAR(right.r, list.camera.clearColor.r, 0.02f) << "outside the clip rect";
    Color grey = PixelAt(30, height - 30); // 30 px above the bottom edge
    // Also proves the stacking: were the red canvas on top, red would be 1 and green 0 here.
    EXPECT_NEAR(grey.r, grey.g, 0.02f);
    EXPECT_NEAR(grey.g, 0.587f, 0.03f);
}

// A plain-colour canvas quad after a plain-colour effect quad: the two are
// drawn with different projections, so the canvas quad must not join the
// effect's batch (it used to, and vanished from the screen).
TEST_F(GlRendererTest, APlainCanvasQuadAfterAPlainEffectQuadStaysOnScreen)
{
    // Drawn near the middle of the view, far from the red quad in the bottom left corner, so the
    // pixel read below belongs to the canvas quad alone.
    list.AddBillboard({ 0, 1, 0 }, { 0.5f, 0.5f }, Color::Blue());
    UiCanvas& canvas = list.AddCanvas();
    canvas.quads.push_back(UiQuad::Make({ 10, 10, 50, 50 }, Color::Red()));
    renderer.Render(list, width, height);
    Color c = PixelAt(30, height - 30);
    EXPECT_GT(c.r, 0.95f);
    EXPECT_LT(c.b, 0.05f);
}

} // namespace
