// Frame benchmark of a windowed battle-sized frame through the game's own
// path (run under xvfb-run -a with Mesa): 100 soldier model instances in a
// World (model nodes, joint nodes, skinned MeshRenderers and Animator
// components switching states by CrossFade; walkers move and turn), 30 HP-bar quads and 10 text
// labels whose text changes every frame, for 600 frames. Each frame is
// World::Step (animators, node transforms), SceneRenderer::Build, the labels,
// GlRenderer::Render and the buffer swap. The ground is the generated
// meadow battlefield (ground, hills, sky, props) when the model generator
// has written it. Prints median and worst frame time
// and splits the CPU time between our code (world step, draw list, text,
// renderer preparation) and GL calls (submission, buffer swap).
//
// Goal: our share of the frame <= 1.0 ms (median).
#include "engine/core/Camera.h"
#include "engine/core/Display.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/gl/GlRenderer.h"
#include "engine/render/Animation.h"
#include "engine/render/Animator.h"
#include "engine/render/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/RenderRegistration.h"
#include "engine/render/SceneRenderer.h"
#include "engine/sdl/SdlText.h"
#include "engine/sdl/Window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

// Failure is not reported here: a file that cannot be opened gives an empty string, just as an
// empty file does.
std::string ReadAll(const std::filesystem::path& p)
{
    // Binary mode hands the bytes over unchanged, which the font file needs as it is read through
    // here too.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// One soldier model with its animator controller. The controller is held by pointer because the
// provider set in main hands this same object out by name.
struct Kind {
    std::shared_ptr<ModelAsset> asset;
    std::shared_ptr<AnimatorController> controller;
};

// What the frame loop keeps per soldier. The pointers are not owning, so they hold only while the
// World keeps the node. nextSwitch is compared with the loop's summed time in seconds, and heading
// is in degrees.
struct Unit {
    Node* node;
    Animator* animator;
    float nextSwitch;
    Vector3 home;
    float heading;
};

struct Series {
    std::vector<double> v;
    // Sorts a copy, so v keeps its frame order. With an even count it takes the upper of the two
    // middle values: 600 samples give s[300], the 301st smallest. An empty series gives 0.
    double Median() const
    {
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[s.size() / 2];
    }
    double Worst() const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
    double Mean() const
    {
        double t = 0;
        for (double x : v)
            t += x;
        return v.empty() ? 0 : t / double(v.size());
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_render: no DISPLAY; run it as: xvfb-run -a %s\n", argv[0]);
        return 1;
    }
    // bench_render [frames] [--no-shadows]
    int frames = 600;
    bool shadows = true;
    // Any argument other than --no-shadows is taken as the frame count. atoi turns text that is no
    // number into 0, and max raises that to 10, so there are always samples to print.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--no-shadows")
            shadows = false;
        else
            frames = std::max(10, std::atoi(argv[i]));
    }
    // lexically_normal folds the ".." away by text alone, without touching the disk.
    const std::filesystem::path root
        = (std::filesystem::path(MF_TEST_DATA_DIR) / ".." / "generated" / "model").lexically_normal();
    // One model stands for the whole generated set here; another one missing shows up only when
    // the loop below reads it.
    if (!std::filesystem::exists(root / "Melee_01.model.json")) {
        std::fprintf(stderr, "bench_render: generate the models first (build target mf_gen_models)\n");
        return 1;
    }

    std::vector<std::unique_ptr<Kind>> kinds;
    std::string error;
    // Fills kinds with 40 entries, Melee 01 to 20 and then Remote 01 to 20. Type 0 with g = 3
    // gives "Melee_03". The soldier loop below indexes with % 40 and so relies on exactly this
    // count.
    for (int type = 0; type < 2; ++type)
        for (int g = 1; g <= 20; ++g) {
            char name[32];
            std::snprintf(name, sizeof name, "%s_%02d", type ? "Remote" : "Melee", g);
            auto k = std::make_unique<Kind>();
            k->asset = std::make_shared<ModelAsset>();
            if (!ParseModel(name, ReadAll(root / (std::string(name) + ".model.json")), *k->asset, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            k->controller = std::make_shared<AnimatorController>();
            const std::string& cn = k->asset->controller;
            // The || makes the order certain: clips are resolved only once the controller has
            // parsed. The callback signals a bad clip by returning null. The parser's own message
            // stays in the local e and is dropped, so what gets printed is the text left in error.
            if (!ParseAnimatorController(cn, ReadAll(root / (cn + ".controller.json")), *k->controller, error)
                || !ResolveClips(
                    *k->controller,
                    [&](const std::string& clip) -> std::shared_ptr<const AnimationClip> {
                        auto c = std::make_shared<AnimationClip>();
                        std::string e;
                        return ParseAnimationClip(clip, ReadAll(root / (clip + ".anim.json")), *c, e) ? c : nullptr;
                    },
                    error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            kinds.push_back(std::move(k));
        }

    SdlWindow window;
    WindowConfig config;
    // Without vsync the swap does not wait for the display's refresh, which would otherwise hide
    // the real cost in the frame total.
    config.vsync = 0;
    if (!window.Open(config, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    GlRenderer renderer;
    if (!renderer.Init(&SdlWindow::GetProcAddress, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const int width = window.DrawableWidth(), height = window.DrawableHeight();
    Display::width = width;
    Display::height = height;

    SdlFontRasteriser fonts;
    const char* fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // The file check comes first, so LoadFont is not tried on a missing font. Without a font the
    // run goes on, but the text series then times little more than adding an empty canvas.
    bool haveFont = std::filesystem::exists(fontPath)
        && fonts.LoadFont("label", std::make_shared<std::string>(ReadAll(fontPath)), 22, error);
    if (!haveFont)
        std::fprintf(stderr, "bench_render: no font (%s), labels skipped\n", fontPath);

    RegisterEngineTypes();
    RegisterRenderTypes();
    World world;
    world.CreateScene("Bench");
    // The lambda holds kinds by reference, so it may only be called while main's vector lives. The
    // search returns the first match, so kinds whose controllers carry the same name share one
    // controller object.
    Animator::SetControllerProvider([&](const std::string& name) -> std::shared_ptr<const AnimatorController> {
        for (const auto& k : kinds)
            if (k->controller->name == name)
                return k->controller;
        return nullptr;
    });
    Node* cameraNode = world.CreateNode("Camera");
    cameraNode->AddComponent<Camera>()->fieldOfView = 45;
    cameraNode->SetPosition({ 0, 15, -15.7f });
    // The direction is the camera position negated, so the camera looks straight at the world
    // origin, about 44 degrees downwards.
    cameraNode->SetRotation(Quaternion::LookRotation(Normalize(Vector3 { 0, -15, 15.7f })));
    // The battlefield as a battle scene shows it (ground with hills and sky,
    // edge props with shadows) when the generator wrote it; else a plane.
    int sceneryParts = 0;
    // Each part is optional on its own: a missing file is skipped, but one that is there and does
    // not parse ends the run.
    for (const char* name : { "Scenery/Meadow/Ground", "Scenery/Meadow/Props" }) {
        std::filesystem::path file = root / (std::string(name) + ".model.json");
        if (!std::filesystem::exists(file))
            continue;
        auto asset = std::make_shared<ModelAsset>();
        if (!ParseModel(name, ReadAll(file), *asset, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        sceneryParts += int(asset->parts.size());
        Node* n = CreateModelInstance(std::shared_ptr<const ModelAsset>(asset), world.CreateNode(name));
        // Only the props cast shadows; the ground model, with its hills and sky, is switched off
        // as a caster.
        for (MeshRenderer* r : n->GetComponentsInChildren<MeshRenderer>(true))
            r->castShadow = std::string(name).find("Props") != std::string::npos;
    }
    if (sceneryParts == 0) {
        auto groundMesh = std::make_shared<const Mesh>(MakePlane({ 40, 40 }, Color::FromHex(0x7cb35a)));
        auto* ground = world.CreateNode("Ground")->AddComponent<MeshRenderer>();
        ground->SetMesh(groundMesh);
        ground->SetMaterials({ Material {} });
    } else {
        std::printf("bench_render: battlefield scenery, %d model parts\n", sceneryParts);
    }

    // Idle and Walk are listed twice, so picking by index modulo 5 gives each of them two fifths
    // of the picks and Atk one fifth.
    const char* states[] = { "Idle", "Walk", "Atk", "Idle", "Walk" };
    std::vector<Unit> units;
    Node* army = world.CreateNode("Army");
    for (int i = 0; i < 100; ++i) {
        Unit u;
        // 7 and 40 share no factor, so the index visits all 40 kinds before one repeats: i = 1
        // gives 7, and i = 6 gives 42 % 40 = 2. Neighbours therefore get different models.
        const Kind* kind = kinds[std::size_t(i * 7 % 40)].get();
        u.node = CreateModelInstance(std::shared_ptr<const ModelAsset>(kind->asset), army);
        // A grid of 10 by 10: x runs from -5.85 to 5.85 and z from -8.0 to 6.4. The first five
        // rows have heading 0, the others 180.
        float x = float(i % 10) * 1.3f - 5.85f, z = float(i / 10) * 1.6f - 8.0f;
        u.home = { x, 0, z };
        u.heading = i < 50 ? 0.0f : 180.0f;
        u.node->SetPosition(u.home);
        u.node->SetRotation(Quaternion::Euler(0, u.heading, 0));
        u.animator = u.node->GetComponent<Animator>();
        if (!u.animator) {
            std::fprintf(stderr, "bench_render: model %s has no animator\n", kind->asset->name.c_str());
            return 1;
        }
        u.animator->Play(states[i % 5], float(i % 10) * 0.1f);
        // First switches fall between 0.5 s and 2.9 s, so the cross-fades are spread over many
        // frames instead of piling up in one.
        u.nextSwitch = 0.5f + float(i % 13) * 0.2f;
        units.push_back(u);
    }
    // The HUD canvas takes pointers to these images, so the vector is sized once, outside the
    // loop, and must not grow while a draw list refers to it.
    std::vector<Image> labels(10);
    DrawList list;

    Series total, scene, text, prepare, glCalls, swap, ourSide;
    // Scene time moves by a fixed step whatever a frame really costs, so a slow machine plays
    // through the same states and positions as a fast one.
    const float dt = 1.0f / 60.0f;
    float time = 0;
    FrameInput input;
    // Warm-up frames do the full work and are only left out of the series, which keeps first-use
    // costs out of the figures and still leaves exactly the requested number of samples.
    for (int f = 0; f < frames + 30; ++f) { // 30 warm-up frames
        auto t0 = Clock::now();
        window.PumpEvents(input);
        time += dt;

        // Scene side: the game's frame (animators move the joints), then the draw list.
        for (std::size_t i = 0; i < units.size(); ++i) {
            Unit& u = units[i];
            if (time >= u.nextSwitch) {
                // The pick shifts with time: unit 2 first switches at about 0.9 s, where int(2.7)
                // = 2 gives index 4, Walk. Its next switch follows 1.6 s later. The pick can be
                // the state already playing, since Idle and Walk appear twice.
                u.animator->CrossFade(states[(i + std::size_t(time * 3)) % 5], 0.25f);
                u.nextSwitch = time + 1.0f + float(i % 7) * 0.3f;
            }
            // Walkers move and turn as units do in a battle (their transforms change every frame).
            if (u.animator->IsCurrentState("Walk")) {
                // A walker circles its home at a radius of 0.3 m, one turn in 9 s. Adding 90
                // degrees to the heading turns it along the circle's tangent. Outside Walk the
                // heading and position stay as they were.
                u.heading += 40.0f * dt;
                const float rad = u.heading * 3.14159265f / 180.0f;
                u.node->SetPosition(u.home + Vector3 { 0.3f * std::sin(rad), 0, 0.3f * std::cos(rad) });
                u.node->SetRotation(Quaternion::Euler(0, u.heading + 90.0f, 0));
            }
        }
        // Step has to follow the moves above and precede Build, or the draw list would show the
        // previous frame's poses. Build also fills list.camera, which the bars below project with.
        world.Step(dt);
        SceneRenderer::Build(world, list);
        for (auto& item : list.items)
            item.castShadow = item.castShadow && shadows;
        UiCanvas& bars = list.AddCanvas();
        for (int b = 0; b < 30; ++b) {
            const Unit& u = units[std::size_t(b) * 3];
            // Projects a point 2.3 m above the soldier's position. Dividing by w gives -1 to 1,
            // which is mapped to pixels: 0 lands at half the width. Every third unit gets a bar,
            // up to unit 87.
            Vector4 c = list.camera.projection
                * (list.camera.view * Vector4 { u.node->GetPosition() + Vector3 { 0, 2.3f, 0 }, 1 });
            float sx = (c.x / c.w * 0.5f + 0.5f) * float(width), sy = (c.y / c.w * 0.5f + 0.5f) * float(height);
            float hp = 0.5f + 0.5f * std::sin(time + float(b));
            // The left edge stays at sx - 25 while the width follows hp from 0 to 50 pixels, so a
            // full bar is centred and a falling one shrinks towards the left.
            bars.quads.push_back(
                UiQuad::Make({ sx - 25, sy, 50 * hp, 6 }, b % 2 ? Color::FromHex(0xe04040) : Color::FromHex(0x40c040)));
        }
        auto t1 = Clock::now();

        // Text labels: new text every frame.
        UiCanvas& hud = list.AddCanvas();
        if (haveFont) {
            for (int l = 0; l < 10; ++l) {
                char buf[32];
                // The frame number is in both figures, so no label repeats its text from the frame
                // before: f = 30 and l = 1 give 2123 % 1000 and 31, "$123.31K".
                std::snprintf(buf, sizeof buf, "$%d.%02dK", (f * 37 + l * 1013) % 1000, (f + l) % 100);
                fonts.Render("label", buf, Color::FromHex(0xffe070), labels[std::size_t(l)]);
                hud.AddImage(
                    &labels[std::size_t(l)], { 20.0f + float(l % 2) * 260, float(height) - 40 - float(l / 2) * 34 });
            }
        }
        auto t2 = Clock::now();
        renderer.Render(list, width, height);
        auto t3 = Clock::now();
        window.SwapBuffers();
        auto t4 = Clock::now();

        if (f < 30)
            continue;
        const RenderStats& s = renderer.Stats();
        total.v.push_back(Ms(t0, t4));
        scene.v.push_back(Ms(t0, t1));
        text.v.push_back(Ms(t1, t2));
        prepare.v.push_back(s.prepareMs);
        // Render's time covers both preparation and GL calls, so the renderer's own prepareMs is
        // taken out: 2.0 ms in Render with 0.4 ms of preparation leaves 1.6 ms. ourSide gets that
        // 0.4 ms instead, so ourSide, glCalls and swap add up to total in each frame. Their
        // medians need not add up.
        glCalls.v.push_back(Ms(t2, t3) - s.prepareMs);
        swap.v.push_back(Ms(t3, t4));
        ourSide.v.push_back(Ms(t0, t2) + s.prepareMs);
    }

    // These counts describe the last frame only, while the times below cover all measured frames.
    const RenderStats& s = renderer.Stats();
    std::printf("bench_render: %d frames, %dx%d, shadows %s, %s\n", frames, width, height, shadows ? "on" : "off",
        renderer.DeviceName().c_str());
    std::printf("  per frame: %d items, %d draw calls, %d UI quads\n", s.items, s.drawCalls, s.uiQuads);
    std::printf("  frame total      median %7.3f ms  worst %7.3f ms\n", total.Median(), total.Worst());
    std::printf("  our side         median %7.3f ms  worst %7.3f ms  mean %7.3f ms\n", ourSide.Median(),
        ourSide.Worst(), ourSide.Mean());
    std::printf("    world step + draw list        median %7.3f ms\n", scene.Median());
    std::printf("    text labels (SDL_ttf)         median %7.3f ms\n", text.Median());
    std::printf("    renderer preparation          median %7.3f ms\n", prepare.Median());
    std::printf("  GL calls         median %7.3f ms  worst %7.3f ms\n", glCalls.Median(), glCalls.Worst());
    std::printf("  buffer swap      median %7.3f ms  worst %7.3f ms\n", swap.Median(), swap.Worst());
    // The 1.0 ms goal is not checked: the exit code says only that the run finished.
    return 0;
}
