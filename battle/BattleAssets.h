#pragma once
// Where battle code gets its assets: the unit template, unit models, skill
// body templates, sounds, the damage material and the HP bar, reward number
// and select-area templates (bundle and asset names as ABManager serves
// them: "unit"/"unit", "model", "projectile", "audio", "builtin"/"DamageMat",
// "ui"/"HpBar", "ui"/"HurtNumber", "gizmo"/"SelectArea").
//
// The game's asset manager installs itself with SetSource; until then (and
// in tests and the battle sandbox) a reader over the bundle files in
// engine::DataDir() serves the same names. Templates are loaded once and
// kept; models, projectiles and clips are read on every request, as the asset
// manager does. Main thread only.
//
// Failures: a missing unit template raises the game error ("Cannot found
// asset 'unit'"); a missing model logs its name and gives null; the others
// give null / none and leave the message to the caller.
#include "engine/Audio.h"
#include "engine/Render.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Node;
struct AnimatorController;
}
class UnitController;
class HPBarController;
class HurtNumberController;

class BattleAssets {
public:
    struct Source {
        std::function<UnitController*(const std::string& unitName)> loadUnitPrefab;
        std::function<const engine::Node*(const std::string& name)> loadProjectile;
        std::function<engine::Node*(const std::string& modelName, engine::Node* parent)> createModel;
        std::function<std::optional<engine::AudioClip>(const std::string& name, std::string& error)> loadAudioClip;
        std::function<std::shared_ptr<const engine::Material>()> damageMat;
        std::function<HPBarController*()> hpBarControllerPrefab;
        std::function<HurtNumberController*()> hurtNumCtrlPrefab;
        std::function<const engine::Node*()> selectAreaPrefab;
    };
    // Replaces the source; an empty function falls back to the bundle reader.
    static void SetSource(Source source);

    static UnitController* LoadUnitPrefab(const std::string& unitName);
    static const engine::Node* LoadProjectile(const std::string& name);
    // A new copy of the model under `parent` at local position zero.
    static engine::Node* CreateModel(const std::string& modelName, engine::Node* parent);
    static std::optional<engine::AudioClip> LoadAudioClip(const std::string& name, std::string& error);
    static std::shared_ptr<const engine::Material> DamageMat();
    static HPBarController* HPBarControllerPrefab();
    static HurtNumberController* HurtNumCtrlPrefab();
    static const engine::Node* SelectAreaPrefab();

    // --- the bundle reader ---
    // A template of a bundle, loaded once and kept; null when missing (logged).
    static const engine::Node* BundleTemplate(const std::string& bundle, const std::string& name);
    // Animator controllers come from the "model" bundle (clips resolved).
    static std::shared_ptr<const engine::AnimatorController> BundleController(const std::string& name);
    // Points the engine's animator controller provider at BundleController.
    static void InstallEngineProviders();
    // Drops the reader's open bundles and caches (tests switch data folders).
    static void ResetCaches();
};
