#include "app/BattleSandbox.h"

#include "battle/BattleRunner.h"

#include <cstdio>

int RunBattleSandbox(const BattleSandboxOptions& o)
{
    if (!o.headless)
        std::printf("battle sandbox: no scene renderer in this build yet; running headless\n");
    BattleSetup setup;
    setup.playerFormation = o.playerFormation;
    setup.enemyFormation = o.enemyFormation;
    setup.scene = o.scene;
    setup.fixedDt = o.fixedDt > 0 ? o.fixedDt : 1.0f / 60.0f;
    setup.maxFrames = o.maxFrames > 0 ? o.maxFrames : 60LL * 300;
    BattleRunner runner;
    std::string error;
    if (!runner.Setup(setup, error)) {
        std::fprintf(stderr, "battle sandbox: cannot start: %s\n", error.c_str());
        return 1;
    }
    BattleResult r = runner.Run();
    std::printf("winner: %s\n", r.decided ? r.winner.c_str() : "none");
    std::printf("enemy damage share: %.4f\n", static_cast<double>(r.enemyDamageShare));
    std::printf("player damage share: %.4f\n", static_cast<double>(r.playerDamageShare));
    std::printf("frames: %lld\n", r.frames);
    std::printf("game seconds: %.2f (decided at %.2f)\n", r.gameSeconds, r.decidedAtSeconds);
    return r.decided ? 0 : 2;
}
