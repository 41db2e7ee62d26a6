/*
 * Finds game assets by name in bundles opened on demand, and plugs those lookups into the engine.
 * InstallProviders registers callbacks for controllers, models, materials, textures and sprites,
 * which go through the shared ABManager at lookup time. Lazy keeps an opened bundle in its member
 * and remembers failures per scene load, so a bundle that cannot be opened is not retried on every
 * request. Failed lookups give null or an empty optional, and the load report decides whether a
 * miss is logged. ReleaseUnused gives back what the open bundles no longer need.
 */
#include "assets/ABManager.h"

#include "engine/core/LoadReport.h"
#include "engine/core/Log.h"
#include "engine/core/Memory.h"
#include "engine/core/Paths.h"
#include "engine/core/Template.h"
#include "engine/render/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelRenderer.h"
#include "engine/ui/Graphic.h"

#include <cstdlib>
#include <cxxabi.h>

namespace assets_detail {

std::string TypeName(const std::type_info& type)
{
    int status = 0;
    // The demangler returns a malloc'd buffer, or null on failure. The text is copied into name
    // before the buffer is freed, and free accepts null.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Drop namespaces and enclosing classes, but not template arguments.
    std::size_t cut = name.find('<');
    // The backward search starts at the first '<', so "engine::Box<std::string>" becomes
    // "Box<std::string>". Starting from the end would find the "::" inside the argument and leave
    // "string>".
    std::size_t colon = name.rfind("::", cut == std::string::npos ? std::string::npos : cut);
    if (colon != std::string::npos)
        name = name.substr(colon + 2);
    return name;
}

} // namespace assets_detail

namespace {
// A name an open bundle lacks is reported with the bundle's name (once); an
// unopened bundle or a damaged asset has been reported already.
void ReportAbsent(const ABManager::Bundle& bundle, const std::string& name, engine::AssetKind kind)
{
    if (bundle && !bundle->Contains(name, kind)) {
        std::string what = "bundle '" + bundle->Name() + "': " + engine::AssetKindName(kind) + " '" + name + "'";
        if (engine::LoadReport::Add(what))
            engine::LogError(
                "bundle '" + bundle->Name() + "' has no " + engine::AssetKindName(kind) + " '" + name + "'");
    }
}
} // namespace

void ABManager::InstallProviders()
{
    // Nothing is captured: the callback gets the bundle anew on each call and holds no pointer
    // from the time of installation.
    engine::Animator::SetControllerProvider(
        [](const std::string& name) -> std::shared_ptr<const engine::AnimatorController> {
            Bundle models = ABManager::I().ABModel();
            auto controller = models ? models->LoadAnimatorController(name) : nullptr;
            if (!controller)
                ReportAbsent(models, name, engine::AssetKind::AnimatorController);
            return controller;
        });
    engine::SetModelProvider([](const std::string& name) -> std::shared_ptr<const engine::ModelAsset> {
        Bundle models = ABManager::I().ABModel();
        auto model = models ? models->LoadModel(name) : nullptr;
        if (!model)
            ReportAbsent(models, name, engine::AssetKind::Model);
        return model;
    });
    // Materials by name: the built-in pack first ("DamageMat"), then the model bundle.
    engine::SetMaterialProvider([](const std::string& name) -> std::shared_ptr<const engine::Material> {
        // A built-in material wins over one of the same name in the model bundle. Once the pack
        // contains the name its result is final, even a null one; only names it lacks fall
        // through.
        if (auto builtin = engine::BuiltinResources())
            if (builtin->Contains(name, engine::AssetKind::Material))
                return builtin->LoadMaterial(name);
        Bundle models = ABManager::I().ABModel();
        return models ? models->LoadMaterial(name) : nullptr;
    });
    // Textures and UI sprites: the "ui" bundle, then the unit icons.
    auto sprite = [](const std::string& name) -> std::shared_ptr<const engine::Image> {
        // The list is built before the loop starts, so both getters run even when the first bundle
        // has the sprite. A name present in both resolves to the "ui" bundle.
        for (const Bundle& b : { ABManager::I().ABUI(), ABManager::I().ABUnitIcon() })
            if (b && b->Contains(name, engine::AssetKind::Sprite))
                return b->LoadSprite(name);
        return nullptr;
    };
    engine::SetTextureProvider(sprite);
    engine::UiImage::SetSpriteResolver(sprite);
}

// Serves an opened bundle from member, and limits a failing one to one attempt per scene load. If
// the first open fails at scene count 3, further calls at 3 return null at once; the first call at
// 4 tries again and records 4, and a success erases the entry.
ABManager::Bundle ABManager::Lazy(Bundle& member, const char* abName)
{
    if (member)
        return member;
    auto failed = failedBundles.find(abName);
    if (failed == failedBundles.end()) {
        member = LoadAB(abName);
        if (!member)
            failedBundles[abName].sceneLoad = engine::SceneLoadCount();
        return member;
    }
    // Reported when it first failed; one quiet retry per scene load.
    if (failed->second.sceneLoad == engine::SceneLoadCount())
        return nullptr;
    // The count is stored before the attempt, so a failed retry is used up for this scene load.
    // Open gets no error string here, unlike in LoadAB, which logs it.
    failed->second.sceneLoad = engine::SceneLoadCount();
    member = engine::AssetBundle::Open(engine::DataDir() + "/" + abName);
    if (member)
        failedBundles.erase(failed);
    else
        engine::LoadReport::Add(std::string("bundle '") + abName + "'"); // a no-op unless the report was cleared
    return member;
}

void ABManager::ReportMissing(const std::string& what, const std::string& message)
{
    // Add runs first, so a miss with an empty message still reaches the report and only the log
    // line is left out.
    if (engine::LoadReport::Add(what) && !message.empty())
        engine::LogError(message);
}

ABManager::Bundle ABManager::LoadAB(const std::string& abName)
{
    std::string error;
    Bundle bundle = engine::AssetBundle::Open(engine::DataDir() + "/" + abName, &error);
    if (!bundle) {
        engine::LoadReport::Add("bundle '" + abName + "'");
        engine::LogError(error);
    }
    return bundle;
}

std::size_t ABManager::ReleaseUnused()
{
    // Meshes first: a model whose meshes no renderer draws is then held by
    // its bundle alone.
    engine::ReleaseUnusedModelMeshes();
    std::size_t released = 0;
    // The members are read directly, not through the getters, so a bundle not yet opened stays
    // closed. The total counts what the bundles release, not the meshes or fonts.
    for (const Bundle& b : { abUI, abUnit, abGizmo, abConfig, abAudio, abProjectile, abUnitIcon, abModel })
        if (b)
            released += b->ReleaseUnused();
    // Font sizes no text asked for since the last release (the steps of a
    // popup's scale-in, closed pages) hold a face and its caches each.
    engine::UiFonts::ReleaseUnused();
    // What went (and the last level's units, freed since) leaves holes all
    // over the heap: give their pages back.
    engine::ReturnFreeMemory();
    return released;
}

engine::Node* ABManager::SelectAreaPrefab()
{
    // Only a hit is cached: while the bundle or the template is missing, each call asks again.
    if (!selectAreaPrefab)
        if (Bundle gizmo = ABGizmo())
            selectAreaPrefab = gizmo->LoadTemplate("SelectArea").get();
    return selectAreaPrefab;
}

std::shared_ptr<const engine::Material> ABManager::DamageMat()
{
    // A null result is not kept, so a later call tries again. Without a built-in pack the function
    // returns null and reports nothing.
    if (!damageMat)
        if (auto pack = engine::BuiltinResources()) {
            damageMat = pack->LoadMaterial("DamageMat");
            if (!damageMat)
                ReportAbsent(pack, "DamageMat", engine::AssetKind::Material);
        }
    return damageMat;
}

std::shared_ptr<const engine::Material> ABManager::UIGray()
{
    if (!uiGray)
        if (auto pack = engine::BuiltinResources()) {
            uiGray = pack->LoadMaterial("UIGray");
            if (!uiGray)
                ReportAbsent(pack, "UIGray", engine::AssetKind::Material);
        }
    return uiGray;
}

engine::Node* ABManager::CreateModel(const std::string& modelName, engine::Node* transform)
{
    Bundle models = ABModel();
    std::shared_ptr<const engine::ModelAsset> model = models ? models->LoadModel(modelName) : nullptr;
    // An unopened bundle and a model that did not load both end here. The log line is the bare
    // model name, so an empty name is reported but not logged.
    if (!model) {
        ReportMissing("bundle 'model': model '" + modelName + "'", modelName);
        return nullptr;
    }
    // The shared asset: every copy of one model shares its meshes.
    return engine::CreateModelInstance(model, transform);
}

engine::Node* ABManager::CreatePlaceholderModel(engine::Node* transform)
{
    static const auto placeholder = [] {
        auto m = std::make_shared<engine::ModelAsset>();
        m->name = "Placeholder";
        engine::Material mat;
        mat.name = "default";
        m->materials.push_back(mat);
        engine::ModelJoint body;
        body.name = "Body";
        body.path = "Body";
        m->joints.push_back(body);
        engine::ModelPart part;
        part.shape = engine::PartShape::Capsule;
        part.size = { 0.6f, 1.6f, 0.6f };
        part.position = { 0, 0.8f, 0 };
        part.color = { 0.6f, 0.6f, 0.6f, 1 };
        m->parts.push_back(part);
        return std::shared_ptr<const engine::ModelAsset>(std::move(m));
    }();
    return engine::CreateModelInstance(placeholder, transform);
}

std::shared_ptr<const engine::Image> ABManager::GetUnitIcon(const std::string& imgName)
{
    Bundle icons = ABUnitIcon();
    std::shared_ptr<const engine::Image> sprite = icons ? icons->LoadSprite(imgName) : nullptr;
    // Reports its own miss, whereas LoadProjectile, LoadAudioClip and LoadConfig just return an
    // empty result that their callers have to check.
    if (!sprite)
        ReportMissing("bundle 'uniticon': icon '" + imgName + "'", "Load Error:" + imgName);
    return sprite;
}

engine::Node* ABManager::LoadProjectile(const std::string& fireName)
{
    Bundle projectiles = ABProjectile();
    return projectiles ? projectiles->LoadTemplate(fireName).get() : nullptr;
}

std::shared_ptr<const engine::AudioClip> ABManager::LoadAudioClip(const std::string& fileName)
{
    Bundle audio = ABAudio();
    return audio ? audio->LoadAudioClip(fileName) : nullptr;
}

std::optional<std::string> ABManager::LoadConfig(const std::string& fileName)
{
    Bundle config = ABConfig();
    if (!config)
        return std::nullopt;
    std::shared_ptr<const std::string> text = config->LoadText(fileName);
    if (!text)
        return std::nullopt;
    // The caller gets a copy that does not depend on the bundle's text staying loaded. An empty
    // text is still a value; nullopt means the bundle or the text could not be had.
    return *text;
}
