#include "app/BattleSandbox.h"

#include "battle/BattleRunner.h"

#include <cstdio>

BattleSandbox::BattleSandbox() : runner(std::make_unique<BattleRunner>()) {}
BattleSandbox::~BattleSandbox() = default;

bool BattleSandbox::Setup(const BattleSandboxOptions& o)
{
    options = o;
    if (options.fixedDt <= 0)
        options.fixedDt = 1.0f / 60.0f;
    if (options.maxFrames <= 0)
        options.maxFrames = 60LL * 300;
    BattleSetup setup;
    setup.playerFormation = options.playerFormation;
    setup.enemyFormation = options.enemyFormation;
    setup.scene = options.scene;
    setup.fixedDt = options.fixedDt;
    setup.maxFrames = options.maxFrames;
    std::string error;
    if (!runner->Setup(setup, error)) {
        std::fprintf(stderr, "battle sandbox: cannot start: %s\n", error.c_str());
        return false;
    }
    return true;
}

engine::World& BattleSandbox::World() { return runner->World(); }

bool BattleSandbox::Step(float dt, float realDt)
{
    return runner->Step(dt > 0 ? dt : options.fixedDt, realDt);
}

bool BattleSandbox::IsOver() const { return runner->IsOver(); }

int BattleSandbox::Report() const
{
    BattleResult r = runner->Result();
    std::printf("winner: %s\n", r.decided ? r.winner.c_str() : "none");
    // A side without units has nothing left standing: its share is 1.
    std::printf("enemy damage share: %.4f%s\n", static_cast<double>(r.enemyDamageShare),
        r.enemyUnits == 0 ? " (the enemy formation has no units)" : "");
    std::printf("player damage share: %.4f%s\n", static_cast<double>(r.playerDamageShare),
        r.playerUnits == 0 ? " (the player formation has no units)" : "");
    std::printf("frames: %lld\n", r.frames);
    std::printf("game seconds: %.2f (decided at %.2f)\n", r.gameSeconds, r.decidedAtSeconds);
    return r.decided ? 0 : 2;
}

int RunBattleSandbox(const BattleSandboxOptions& o, const BattleFrameCallback& onFrame)
{
    BattleSandbox sandbox;
    if (!sandbox.Setup(o))
        return 1;
    float dt = 0;
    for (bool more = true; more;) {
        more = sandbox.Step(dt);
        // The last frame is shown too.
        if (onFrame && !onFrame(sandbox, dt))
            break;
    }
    int code = sandbox.Report();
    return sandbox.IsOver() ? code : 2;
}
