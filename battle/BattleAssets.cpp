/*
 * Serves battle code its assets by name. The loaders battle code calls first ask the matching
 * function of the installed source; where that is empty they fall back to a reader over the bundle
 * files. The reader opens a bundle, reads the asset, parses it and keeps the result, so later
 * requests share one object. Only successes are kept, which means a failed asset is tried again on
 * the next request. Templates are handed out as plain pointers into this cache, while materials,
 * controllers and sound bytes are shared by reference count.
 */
#include "battle/BattleAssets.h"

#include "battle/HPBarController.h"
#include "battle/HurtNumberController.h"
#include "battle/SkinnedMeshRenderer.h"
#include "battle/UnitController.h"
#include "economy/core/ExceptionTool.h"
#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/Bundle.h"
#include "engine/Log.h"
#include "engine/Model.h"
#include "engine/Paths.h"
#include "engine/Template.h"
#include "engine/World.h"

#include <map>

namespace {

// A parsed model together with the parts its copies share: BuildModel creates new nodes for each
// copy but hands out these same meshes and materials.
struct ModelData {
    engine::ModelAsset asset;
    std::vector<std::shared_ptr<const engine::Mesh>> meshes; // one per material group
    // Runs parallel to meshes: entry i is the index into materials for mesh i, and BuildModel
    // accepts values outside that range.
    std::vector<int> meshMaterial;
    std::vector<std::shared_ptr<const engine::Material>> materials;
};

// What the bundle reader has opened or parsed so far. Templates come from several bundles, so
// their key includes the bundle name; models, controllers and clips are read from "model" and
// sounds from "audio", so the plain name is enough for them.
struct Reader {
    std::map<std::string, std::shared_ptr<engine::BundleFile>> bundles;
    std::map<std::string, std::shared_ptr<engine::Node>> templates; // "bundle/name"
    std::map<std::string, std::shared_ptr<const ModelData>> models;
    std::map<std::string, std::shared_ptr<const engine::AnimatorController>> controllers;
    std::map<std::string, std::shared_ptr<const engine::AnimationClip>> clips;
    std::map<std::string, std::shared_ptr<const std::string>> sounds;
    std::shared_ptr<const engine::Material> damageMat;
};

Reader& TheReader()
{
    static Reader reader;
    return reader;
}

BattleAssets::Source& TheSource()
{
    static BattleAssets::Source source;
    return source;
}

// The reader keeps ownership; the pointer must not be used after ResetCaches.
engine::BundleFile* OpenBundle(const std::string& name)
{
    Reader& r = TheReader();
    auto it = r.bundles.find(name);
    if (it != r.bundles.end())
        return it->second.get();
    auto opened = engine::BundleFile::Open(engine::DataDir() + "/" + name);
    if (!opened) {
        engine::LogError(opened.error); // not kept: the next request tries again
        return nullptr;
    }
    return r.bundles.emplace(name, opened.bundle).first->second.get();
}

std::optional<std::string> ReadAsset(const std::string& bundle, const std::string& name, engine::AssetKind kind,
    std::string* error = nullptr)
{
    engine::BundleFile* b = OpenBundle(bundle);
    if (!b) {
        if (error)
            *error = "bundle '" + bundle + "' cannot be opened";
        return std::nullopt;
    }
    return b->Read(name, kind, error);
}

// Serves as the clip lookup for ResolveClips, so controllers that name the same clip share one
// parsed object.
std::shared_ptr<const engine::AnimationClip> BundleClip(const std::string& name)
{
    Reader& r = TheReader();
    if (auto it = r.clips.find(name); it != r.clips.end())
        return it->second;
    auto text = ReadAsset("model", name, engine::AssetKind::AnimationClip);
    if (!text)
        return nullptr;
    auto clip = std::make_shared<engine::AnimationClip>();
    std::string error;
    if (!engine::ParseAnimationClip(name, *text, *clip, error)) {
        engine::LogError("bundle 'model': " + error);
        return nullptr;
    }
    clip->name = name;
    r.clips[name] = clip;
    return clip;
}

std::shared_ptr<const ModelData> BundleModel(const std::string& name)
{
    Reader& r = TheReader();
    if (auto it = r.models.find(name); it != r.models.end())
        return it->second;
    auto text = ReadAsset("model", name, engine::AssetKind::Model);
    if (!text)
        return nullptr;
    auto data = std::make_shared<ModelData>();
    std::string error;
    if (!engine::ParseModel(name, *text, data->asset, error)) {
        engine::LogError("bundle 'model': " + error);
        return nullptr;
    }
    // Both vectors grow in the same pass, which keeps a mesh and its material index at the same
    // position.
    for (auto& m : engine::BuildModelMeshes(data->asset)) {
        data->meshes.push_back(std::make_shared<engine::Mesh>(std::move(m.mesh)));
        data->meshMaterial.push_back(m.material);
    }
    for (auto& m : data->asset.materials)
        data->materials.push_back(std::make_shared<engine::Material>(m));
    r.models[name] = data;
    return data;
}

// Builds one copy of a model: a root node, the joint hierarchy below it, one renderer per mesh on
// the root and, when the model names a controller, an animator. The parsed data comes from the
// cache, so repeated copies cost node creation but no parsing.
engine::Node* BuildModel(const std::string& modelName, engine::Node* parent)
{
    auto data = BundleModel(modelName);
    if (!data) {
        engine::LogError(modelName);
        return nullptr;
    }
    engine::World& world = engine::TheWorld();
    engine::Node* root = world.CreateNode(modelName, parent);
    root->SetLocalPosition({});
    std::vector<engine::Node*> jointNodes;
    for (const auto& j : data->asset.joints) {
        // A parent index refers to a node made earlier in this loop, so the joint list must put
        // parents before their children. Parents -1, 0, 1 give the chain root, joint 0, joint 1,
        // joint 2.
        engine::Node* p = j.parent < 0 ? root : jointNodes[static_cast<size_t>(j.parent)];
        engine::Node* n = world.CreateNode(j.name, p);
        n->SetLocalPosition(j.position);
        n->SetLocalRotation(j.Rotation());
        n->SetLocalScale(j.scale);
        jointNodes.push_back(n);
    }
    for (size_t i = 0; i < data->meshes.size(); ++i) {
        auto* renderer = root->AddComponent<SkinnedMeshRenderer>();
        renderer->mesh = data->meshes[i];
        // Each renderer gets the full joint list in model order, whichever joints its mesh uses,
        // so positions in the list match the model's joint indices.
        for (auto* n : jointNodes)
            renderer->joints.emplace_back(n);
        int m = data->meshMaterial[i];
        // An index outside the list, such as -1 or 2 with two materials, gets a default material
        // of its own, so the renderer still ends up with exactly one.
        if (m >= 0 && static_cast<size_t>(m) < data->materials.size())
            renderer->materials.push_back(data->materials[static_cast<size_t>(m)]);
        else
            renderer->materials.push_back(std::make_shared<engine::Material>());
    }
    // A controller that cannot be loaded is only logged: the model is still returned, with an
    // animator that was given the name but no controller object.
    if (!data->asset.controller.empty()) {
        auto* animator = root->AddComponent<engine::Animator>();
        animator->controller = data->asset.controller;
        if (auto c = BattleAssets::BundleController(data->asset.controller))
            animator->SetController(c);
        else
            engine::LogError("model '" + modelName + "': animator controller '" + data->asset.controller +
                             "' cannot be loaded");
    }
    return root;
}

// The component returned belongs to the cached template itself, so changing it would affect later
// copies made from that template.
template <class T>
T* TemplateComponent(const std::string& bundle, const std::string& name)
{
    const engine::Node* t = BattleAssets::BundleTemplate(bundle, name);
    return t ? t->GetComponent<T>() : nullptr;
}

} // namespace

// The whole set is replaced: a function left empty in the new source goes back to the bundle
// reader, even if the previous source had filled it.
void BattleAssets::SetSource(Source source) { TheSource() = std::move(source); }

const engine::Node* BattleAssets::BundleTemplate(const std::string& bundle, const std::string& name)
{
    Reader& r = TheReader();
    std::string key = bundle + "/" + name;
    if (auto it = r.templates.find(key); it != r.templates.end())
        return it->second.get();
    std::string error;
    auto text = ReadAsset(bundle, name, engine::AssetKind::Template, &error);
    if (!text)
        return nullptr;
    // Malformed template text arrives as a DataError and is turned into a logged null; since
    // nothing was stored, the next request parses again.
    try {
        auto tree = engine::LoadTreeFromText(*text, "bundle '" + bundle + "': template '" + name + "'");
        r.templates[key] = tree;
        return tree.get();
    } catch (const engine::DataError& e) {
        engine::LogError(e.what());
        return nullptr;
    }
}

std::shared_ptr<const engine::AnimatorController> BattleAssets::BundleController(const std::string& name)
{
    Reader& r = TheReader();
    if (auto it = r.controllers.find(name); it != r.controllers.end())
        return it->second;
    auto text = ReadAsset("model", name, engine::AssetKind::AnimatorController);
    if (!text)
        return nullptr;
    auto c = std::make_shared<engine::AnimatorController>();
    std::string error;
    // Parsing has to come first because ResolveClips works on the controller it fills. The result
    // is cached only when both steps succeed, so a failure in either one is not remembered.
    if (!engine::ParseAnimatorController(name, *text, *c, error) || !engine::ResolveClips(*c, BundleClip, error)) {
        engine::LogError("bundle 'model': " + error);
        return nullptr;
    }
    c->name = name;
    r.controllers[name] = c;
    return c;
}

void BattleAssets::InstallEngineProviders()
{
    engine::Animator::SetControllerProvider([](const std::string& name) { return BundleController(name); });
}

// Template pointers handed out earlier, including unit, HP bar and projectile templates from the
// reader, must not be used after this. Shared objects such as materials and sound bytes live on
// with their holders. The installed source is not touched.
void BattleAssets::ResetCaches() { TheReader() = Reader{}; }

UnitController* BattleAssets::LoadUnitPrefab(const std::string& unitName)
{
    if (TheSource().loadUnitPrefab)
        return TheSource().loadUnitPrefab(unitName);
    // One template serves every unit; the name is not used.
    const engine::Node* t = BundleTemplate("unit", "unit");
    // The checks below rely on ThrowException leaving the function, since the pointer is used
    // right after each of them.
    if (!t)
        ExceptionTool::ThrowException("Cannot found asset 'unit'");
    auto* unit = t->GetComponent<UnitController>();
    if (!unit)
        ExceptionTool::ThrowException("Cannot found component 'UnitController' in asset 'unit'");
    return unit;
}

const engine::Node* BattleAssets::LoadProjectile(const std::string& name)
{
    if (TheSource().loadProjectile)
        return TheSource().loadProjectile(name);
    // An empty name gives null without opening the bundle, so nothing is logged for it. The check
    // comes after the source, which therefore also receives empty names.
    if (name.empty())
        return nullptr;
    return BundleTemplate("projectile", name);
}

engine::Node* BattleAssets::CreateModel(const std::string& modelName, engine::Node* parent)
{
    if (TheSource().createModel)
        return TheSource().createModel(modelName, parent);
    return BuildModel(modelName, parent);
}

std::optional<engine::AudioClip> BattleAssets::LoadAudioClip(const std::string& name, std::string& error)
{
    if (TheSource().loadAudioClip)
        return TheSource().loadAudioClip(name, error);
    // Clip bytes are kept: units play their attack sound on every swing.
    Reader& r = TheReader();
    if (auto it = r.sounds.find(name); it != r.sounds.end())
        return engine::AudioClip{name, it->second};
    auto bytes = ReadAsset("audio", name, engine::AssetKind::AudioClip, &error);
    if (!bytes)
        return std::nullopt;
    // The bytes are moved into a shared string; each AudioClip returned here or from the cache
    // refers to that one buffer instead of copying it.
    auto shared = std::make_shared<const std::string>(std::move(*bytes));
    r.sounds[name] = shared;
    return engine::AudioClip{name, shared};
}

std::shared_ptr<const engine::Material> BattleAssets::DamageMat()
{
    if (TheSource().damageMat)
        return TheSource().damageMat();
    Reader& r = TheReader();
    // Callers receive the same material object until ResetCaches, so it can be compared by
    // pointer.
    if (r.damageMat)
        return r.damageMat;
    auto text = ReadAsset("builtin", "DamageMat", engine::AssetKind::Material);
    if (!text)
        return nullptr;
    auto m = std::make_shared<engine::Material>();
    std::string error;
    if (!engine::ParseMaterial("DamageMat", *text, *m, error)) {
        engine::LogError("bundle 'builtin': " + error);
        return nullptr;
    }
    m->name = "DamageMat";
    r.damageMat = m;
    return m;
}

HPBarController* BattleAssets::HPBarControllerPrefab()
{
    if (TheSource().hpBarControllerPrefab)
        return TheSource().hpBarControllerPrefab();
    return TemplateComponent<HPBarController>("ui", "HpBar");
}

HurtNumberController* BattleAssets::HurtNumCtrlPrefab()
{
    if (TheSource().hurtNumCtrlPrefab)
        return TheSource().hurtNumCtrlPrefab();
    return TemplateComponent<HurtNumberController>("ui", "HurtNumber");
}

const engine::Node* BattleAssets::SelectAreaPrefab()
{
    if (TheSource().selectAreaPrefab)
        return TheSource().selectAreaPrefab();
    return BundleTemplate("gizmo", "SelectArea");
}
