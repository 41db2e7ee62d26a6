#pragma once
// ABManager: the game's eight asset bundles and typed access to their assets.
// Reached through Singleton: ABManager::I(). Every member starts empty and is
// filled on first access; a loader that finds nothing stores nothing. A
// bundle that cannot be opened is reported once (logged and added to
// engine::LoadReport) and tried again silently at most once per scene load
// (engine::SceneLoadCount), not on every access. Bundles and templates are
// kept for the run.
//
// Bundle files lie in engine::DataDir(), named like the bundle ("ui", "unit",
// ...). Templates are owned by their bundle (engine::AssetBundle); the
// pointers handed out stay valid for the run. Clone them with
// engine::Instantiate; never wake or modify them. Models, icons, sounds,
// clips and materials are kept while something uses them: ReleaseUnused
// (called when a level is set up and when a battle scene is in) lets go of
// the rest, and the next request loads them again.
//
// The typed template accessors name classes of higher layers (pages, HP bar,
// unit): they are member templates whose type argument defaults to that
// class, so they compile where the class is complete, e.g.
//   ABManager::I().BattlePagePrefab()->Create();
// Missing templates and components raise GameException (LoadComponent).
// Main thread only.
#include "base/ExceptionTool.h"
#include "base/Singleton.h"
#include "engine/assets/BundleAssets.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class SettingPage;
class BattlePage;
class RewardPage;
class HPBarController;
class HurtNumberController;
class UnitController;

namespace assets_detail {
// "PreparePage" for the class PreparePage (namespaces dropped).
std::string TypeName(const std::type_info& type);
} // namespace assets_detail

class ABManager : public Singleton<ABManager> {
public:
    using Bundle = std::shared_ptr<engine::AssetBundle>;

    // ---- bundles (none while the file cannot be opened) -------------------
    Bundle ABUI() { return Lazy(abUI, "ui"); }
    Bundle ABUnit() { return Lazy(abUnit, "unit"); }
    Bundle ABGizmo() { return Lazy(abGizmo, "gizmo"); }
    Bundle ABConfig() { return Lazy(abConfig, "config"); }
    Bundle ABAudio() { return Lazy(abAudio, "audio"); }
    Bundle ABProjectile() { return Lazy(abProjectile, "projectile"); }
    Bundle ABUnitIcon() { return Lazy(abUnitIcon, "uniticon"); }
    Bundle ABModel() { return Lazy(abModel, "model"); }

    // ---- cached templates and materials -------------------------------------
    template <class T = SettingPage> T* SettingPagePrefab()
    {
        return LazyComponent<T>(settingPagePrefab, &ABManager::ABUI, "SetPage");
    }
    template <class T = BattlePage> T* BattlePagePrefab()
    {
        return LazyComponent<T>(battlePagePrefab, &ABManager::ABUI, "BattlePage");
    }
    template <class T = RewardPage> T* RewardPagePrefab()
    {
        return LazyComponent<T>(rewardPagePrefab, &ABManager::ABUI, "RewardPage");
    }
    template <class T = HPBarController> T* HPBarControllerPrefab()
    {
        return LazyComponent<T>(hpBarControllerPrefab, &ABManager::ABUI, "HpBar");
    }
    template <class T = HurtNumberController> T* HurtNumCtrlPrefab()
    {
        return LazyComponent<T>(hurtNumCtrlPrefab, &ABManager::ABUI, "HurtNumber");
    }
    // The same two without raising: none when the template or its component
    // is missing (reported once). For battle feedback, which is cosmetic: a
    // damaged "ui" bundle must not stop a battle.
    template <class T = HPBarController> T* TryHPBarControllerPrefab()
    {
        return TryLazyComponent<T>(hpBarControllerPrefab, &ABManager::ABUI, "ui", "HpBar");
    }
    template <class T = HurtNumberController> T* TryHurtNumCtrlPrefab()
    {
        return TryLazyComponent<T>(hurtNumCtrlPrefab, &ABManager::ABUI, "ui", "HurtNumber");
    }
    // The select-area template ("SelectArea" in "gizmo"), or none.
    engine::Node* SelectAreaPrefab();
    // Built-in materials "DamageMat" and "UIGray", or none. Copy a material
    // (it is a value) to change it.
    std::shared_ptr<const engine::Material> DamageMat();
    std::shared_ptr<const engine::Material> UIGray();

    // Makes engine::Animator fetch its controllers (by asset name) from the
    // "model" bundle. The host calls this once at start-up, before any scene
    // loads; creating the instance does it too.
    static void InstallProviders();

    // Lets go of every loaded model (with its meshes), icon, sound, clip,
    // controller and material that no scene object, page or sound uses any
    // more, in the eight bundles (the built-in pack's two materials are the
    // members above); templates stay. Closes the font sizes no text used
    // since the last call (engine::UiFonts::ReleaseUnused), then hands the
    // freed heap pages back (engine::ReturnFreeMemory). Returns how many
    // assets went.
    std::size_t ReleaseUnused();

    // ---- operations -------------------------------------------------------------
    // Opens DataDir()/abName; none (error logged with the bundle's problem)
    // when it cannot be opened.
    Bundle LoadAB(const std::string& abName);

    // The component T on the root of template `name` in `ab`. Raises
    // "ET stop running because Cannot found asset '<name>'" when the template
    // (or the bundle) is missing, and "... Cannot found component '<T>' in
    // asset '<name>'" when the template has no T.
    template <class T> T* LoadComponent(const Bundle& ab, const std::string& name);

    // The page template named like the class T ("PreparePage") in "ui", or
    // none. Used by the page framework to open pages.
    template <class T> engine::Node* LoadPageAsset();

    // The UnitController of the single unit template "unit" in "unit".
    // `unitName` is not used: every unit is built from the same template.
    template <class T = UnitController> T* LoadUnitPrefab(const std::string& unitName);

    // A new copy of model `modelName` under `transform` at local position
    // zero. Missing model: logs `modelName` as an error (once per name),
    // returns none.
    engine::Node* CreateModel(const std::string& modelName, engine::Node* transform);
    // A stand-in for a model that failed to load: a plain grey capsule of
    // soldier size named "Placeholder" under `transform`, with no animator.
    engine::Node* CreatePlaceholderModel(engine::Node* transform);
    // Missing icon: logs "Load Error:" + imgName as an error (once per name),
    // returns none.
    std::shared_ptr<const engine::Image> GetUnitIcon(const std::string& imgName);
    // The projectile or skill template, or none (the caller reports it).
    engine::Node* LoadProjectile(const std::string& fireName);
    // The clip, or none (the caller reports it).
    std::shared_ptr<const engine::AudioClip> LoadAudioClip(const std::string& fileName);
    // The text of a table ("level.json", "arms.json"), or none.
    std::optional<std::string> LoadConfig(const std::string& fileName);

private:
    friend class Singleton<ABManager>;
    ABManager() { InstallProviders(); }

    Bundle Lazy(Bundle& member, const char* abName);
    template <class T> T* LazyComponent(engine::Component*& member, Bundle (ABManager::*bundle)(), const char* name)
    {
        if (!member)
            member = LoadComponent<T>((this->*bundle)(), name);
        return dynamic_cast<T*>(member);
    }
    template <class T>
    T* TryLazyComponent(engine::Component*& member, Bundle (ABManager::*bundle)(), const char* abName, const char* name)
    {
        if (!member) {
            Bundle ab = (this->*bundle)();
            std::shared_ptr<engine::Node> tree = ab ? ab->LoadTemplate(name) : nullptr;
            member = tree ? tree->GetComponent<T>() : nullptr;
            // A damaged template has been reported by its bundle already.
            bool damaged = !tree && ab && ab->Contains(name, engine::AssetKind::Template);
            if (!member) {
                std::string type = assets_detail::TypeName(typeid(T));
                std::string where = "bundle '" + std::string(abName) + "': ";
                std::string message = damaged ? std::string()
                    : tree                    ? where + "Cannot found component '" + type + "' in asset '" + name + "'"
                                              : where + "Cannot found asset '" + name + "'";
                ReportMissing("bundle '" + std::string(abName) + "': template '" + name + "' with a " + type, message);
            }
        }
        return dynamic_cast<T*>(member);
    }
    // Records `what` and logs `message` (unless empty) as an error, both only the first time.
    static void ReportMissing(const std::string& what, const std::string& message);

    struct FailedBundle {
        int sceneLoad = -1; // engine::SceneLoadCount() at the last attempt
    };
    std::map<std::string, FailedBundle> failedBundles;

    Bundle abUI, abUnit, abGizmo, abConfig, abAudio, abProjectile, abUnitIcon, abModel;
    engine::Component* settingPagePrefab = nullptr;
    engine::Component* battlePagePrefab = nullptr;
    engine::Component* rewardPagePrefab = nullptr;
    engine::Component* hpBarControllerPrefab = nullptr;
    engine::Component* hurtNumCtrlPrefab = nullptr;
    engine::Node* selectAreaPrefab = nullptr;
    std::shared_ptr<const engine::Material> damageMat;
    std::shared_ptr<const engine::Material> uiGray;
};

template <class T> T* ABManager::LoadComponent(const Bundle& ab, const std::string& name)
{
    std::shared_ptr<engine::Node> tree = ab ? ab->LoadTemplate(name) : nullptr;
    if (!tree)
        ExceptionTool::ThrowException("Cannot found asset '" + name + "'");
    T* component = tree->GetComponent<T>();
    if (!component)
        ExceptionTool::ThrowException(
            "Cannot found component '" + assets_detail::TypeName(typeid(T)) + "' in asset '" + name + "'");
    return component;
}

template <class T> engine::Node* ABManager::LoadPageAsset()
{
    Bundle ui = ABUI();
    if (!ui)
        return nullptr;
    return ui->LoadTemplate(assets_detail::TypeName(typeid(T))).get();
}

template <class T> T* ABManager::LoadUnitPrefab(const std::string& unitName)
{
    (void)unitName;
    return LoadComponent<T>(ABUnit(), "unit");
}
