// Frame benchmark of the platform layer (run under xvfb-run -a with Mesa):
// 100 animated soldier models, 30 HP-bar quads and 10 text labels whose text
// changes every frame, for 600 frames. Prints median and worst frame time
// and splits the CPU time between our code (animation, posing, draw list,
// text, renderer preparation) and GL calls (submission, buffer swap).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/Animation.h"
#include "engine/render/Model.h"
#include "engine/gl/GlRenderer.h"
#include "engine/sdl/SdlText.h"
#include "engine/sdl/Window.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

struct Kind {
    ModelAsset asset;
    std::vector<ModelMesh> meshes;
    std::shared_ptr<AnimatorController> controller;
};

struct Unit {
    const Kind* kind;
    std::unique_ptr<AnimatorPlayer> player;
    std::unique_ptr<ModelPoser> poser;
    Matrix4x4 world;
    float nextSwitch;
};

struct Series {
    std::vector<double> v;
    double Median() const {
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[s.size() / 2];
    }
    double Worst() const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
    double Mean() const {
        double t = 0;
        for (double x : v) t += x;
        return v.empty() ? 0 : t / double(v.size());
    }
};

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_render: no DISPLAY; run it as: xvfb-run -a %s\n", argv[0]);
        return 1;
    }
    // bench_render [frames] [--no-shadows]
    int frames = 600;
    bool shadows = true;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--no-shadows") shadows = false;
        else frames = std::max(10, std::atoi(argv[i]));
    }
    const std::filesystem::path root = (std::filesystem::path(MF_TEST_DATA_DIR) / ".." / "generated" / "model").lexically_normal();
    if (!std::filesystem::exists(root / "Melee_01.model.json")) {
        std::fprintf(stderr, "bench_render: generate the models first (build target mf_gen_models)\n");
        return 1;
    }

    std::vector<std::unique_ptr<Kind>> kinds;
    std::string error;
    for (int type = 0; type < 2; ++type)
        for (int g = 1; g <= 20; ++g) {
            char name[32];
            std::snprintf(name, sizeof name, "%s_%02d", type ? "Remote" : "Melee", g);
            auto k = std::make_unique<Kind>();
            if (!ParseModel(name, ReadAll(root / (std::string(name) + ".model.json")), k->asset, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            k->meshes = BuildModelMeshes(k->asset);
            k->controller = std::make_shared<AnimatorController>();
            const std::string& cn = k->asset.controller;
            if (!ParseAnimatorController(cn, ReadAll(root / (cn + ".controller.json")), *k->controller, error) ||
                !ResolveClips(*k->controller,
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

    SdlFontRasteriser fonts;
    const char* fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    bool haveFont = std::filesystem::exists(fontPath) &&
                    fonts.LoadFont("label", std::make_shared<std::string>(ReadAll(fontPath)), 22, error);
    if (!haveFont) std::fprintf(stderr, "bench_render: no font (%s), labels skipped\n", fontPath);

    const char* states[] = {"Idle", "Walk", "Atk", "Idle", "Walk"};
    std::vector<Unit> units;
    for (int i = 0; i < 100; ++i) {
        Unit u;
        u.kind = kinds[std::size_t(i * 7 % 40)].get();
        u.player = std::make_unique<AnimatorPlayer>(u.kind->controller);
        u.poser = std::make_unique<ModelPoser>(u.kind->asset, *u.player);
        u.player->Play(states[i % 5], float(i % 10) * 0.1f);
        float x = float(i % 10) * 1.3f - 5.85f, z = float(i / 10) * 1.6f - 8.0f;
        u.world = Matrix4x4::TRS({x, 0, z}, Quaternion::Euler(0, i < 50 ? 0.0f : 180.0f, 0), Vector3::One());
        u.nextSwitch = 0.5f + float(i % 13) * 0.2f;
        units.push_back(std::move(u));
    }
    Mesh ground = MakePlane({40, 40}, Color::FromHex(0x7cb35a));
    Material lit, glow;
    glow.shader = ShaderKind::Unlit;
    Material flash;
    flash.shader = ShaderKind::AdditiveFlash;
    flash.color = {1, 0.3f, 0.25f, 0.6f};
    std::vector<Image> labels(10);

    DrawList list;
    list.camera.view = Matrix4x4::LookAt({0, 15, -15.7f}, {0, 0, 0});
    list.camera.projection = Matrix4x4::Perspective(45, float(width) / float(height), 0.3f, 100);

    Series total, scene, text, prepare, glCalls, swap, ourSide;
    const float dt = 1.0f / 60.0f;
    float time = 0;
    FrameInput input;
    for (int f = 0; f < frames + 30; ++f) {  // 30 warm-up frames
        auto t0 = Clock::now();
        window.PumpEvents(input);
        time += dt;

        // Scene side: animation, posing, draw list.
        list.Clear();
        list.AddItem(&ground, &lit, Matrix4x4::Identity());
        for (std::size_t i = 0; i < units.size(); ++i) {
            Unit& u = units[i];
            if (time >= u.nextSwitch) {
                u.player->CrossFade(states[(i + std::size_t(time * 3)) % 5], 0.25f);
                u.nextSwitch = time + 1.0f + float(i % 7) * 0.3f;
            }
            u.player->Update(dt);
            u.poser->Update();
            bool flashing = (f + int(i)) % 50 < 5;
            for (const ModelMesh& mm : u.kind->meshes) {
                DrawItem3D& it = list.AddItem(&mm.mesh, mm.material == 0 ? &lit : &glow, u.world);
                if (flashing && mm.material == 0) {
                    it.materials[1] = &flash;
                    it.materialCount = 2;
                }
                it.skin = u.poser->Skin().data();
                it.skinCount = int(u.poser->Skin().size());
                it.castShadow = shadows;
            }
        }
        UiCanvas& bars = list.AddCanvas();
        for (int b = 0; b < 30; ++b) {
            const Unit& u = units[std::size_t(b * 3)];
            Vector4 c = list.camera.projection * (list.camera.view * Vector4{u.world.GetPosition() + Vector3{0, 2.3f, 0}, 1});
            float sx = (c.x / c.w * 0.5f + 0.5f) * float(width), sy = (c.y / c.w * 0.5f + 0.5f) * float(height);
            float hp = 0.5f + 0.5f * std::sin(time + float(b));
            bars.quads.push_back(UiQuad::Make({sx - 25, sy, 50 * hp, 6}, b % 2 ? Color::FromHex(0xe04040) : Color::FromHex(0x40c040)));
        }
        auto t1 = Clock::now();

        // Text labels: new text every frame.
        UiCanvas& hud = list.AddCanvas();
        if (haveFont) {
            for (int l = 0; l < 10; ++l) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "$%d.%02dK", (f * 37 + l * 1013) % 1000, (f + l) % 100);
                fonts.Render("label", buf, Color::FromHex(0xffe070), labels[std::size_t(l)]);
                hud.AddImage(&labels[std::size_t(l)], {20.0f + float(l % 2) * 260, float(height) - 40 - float(l / 2) * 34});
            }
        }
        auto t2 = Clock::now();
        renderer.Render(list, width, height);
        auto t3 = Clock::now();
        window.SwapBuffers();
        auto t4 = Clock::now();

        if (f < 30) continue;
        const RenderStats& s = renderer.Stats();
        total.v.push_back(Ms(t0, t4));
        scene.v.push_back(Ms(t0, t1));
        text.v.push_back(Ms(t1, t2));
        prepare.v.push_back(s.prepareMs);
        glCalls.v.push_back(Ms(t2, t3) - s.prepareMs);
        swap.v.push_back(Ms(t3, t4));
        ourSide.v.push_back(Ms(t0, t2) + s.prepareMs);
    }

    const RenderStats& s = renderer.Stats();
    std::printf("bench_render: %d frames, %dx%d, shadows %s, %s\n", frames, width, height, shadows ? "on" : "off",
                renderer.DeviceName().c_str());
    std::printf("  per frame: %d items, %d draw calls, %d UI quads\n", s.items, s.drawCalls, s.uiQuads);
    std::printf("  frame total      median %7.3f ms  worst %7.3f ms\n", total.Median(), total.Worst());
    std::printf("  our side         median %7.3f ms  worst %7.3f ms  mean %7.3f ms\n", ourSide.Median(), ourSide.Worst(), ourSide.Mean());
    std::printf("    scene (anim, pose, draw list) median %7.3f ms\n", scene.Median());
    std::printf("    text labels (SDL_ttf)         median %7.3f ms\n", text.Median());
    std::printf("    renderer preparation          median %7.3f ms\n", prepare.Median());
    std::printf("  GL calls         median %7.3f ms  worst %7.3f ms\n", glCalls.Median(), glCalls.Worst());
    std::printf("  buffer swap      median %7.3f ms  worst %7.3f ms\n", swap.Median(), swap.Worst());
    return 0;
}
