#pragma once
// GameAsset: a path-keyed cache over the built-in resources (the "builtin"
// bundle, engine::BuiltinResources()). Class-wide; main thread only.
//   auto tip = GameAsset::GetAsset<engine::Node>("UI/UGUITip");
// T selects the asset kind: engine::Node (template), engine::Material,
// engine::Image (sprite), engine::AudioClip, engine::ModelAsset,
// engine::AnimationClip, engine::AnimatorController, std::string (text).
#include "engine/assets/BundleAssets.h"
#include "engine/core/Log.h"

#include <map>
#include <memory>
#include <string>
#include <typeindex>

class GameAsset {
public:
    // The cached object of `path` when it is a T, else none. On a cache miss
    // the resource is loaded and cached; when it does not exist a debug line
    // naming the path is logged and nothing is cached, so the next call
    // tries again.
    template <class T> static std::shared_ptr<const T> GetAsset(const std::string& path);

    // Empties the cache (tests).
    static void ClearCache() { Cache().clear(); }
    static std::size_t CacheSize() { return Cache().size(); }

private:
    struct Entry {
        std::type_index type;
        std::shared_ptr<const void> object;
    };
    static std::map<std::string, Entry>& Cache();

    template <class T> static std::shared_ptr<const T> LoadBuiltin(engine::AssetBundle& pack, const std::string& path);
};

template <class T> std::shared_ptr<const T> GameAsset::LoadBuiltin(engine::AssetBundle& pack, const std::string& path)
{
    if constexpr (std::is_same_v<T, engine::Node>)
        return pack.LoadTemplate(path);
    else if constexpr (std::is_same_v<T, engine::Material>)
        return pack.LoadMaterial(path);
    else if constexpr (std::is_same_v<T, engine::Image>)
        return pack.LoadSprite(path);
    else if constexpr (std::is_same_v<T, engine::AudioClip>)
        return pack.LoadAudioClip(path);
    else if constexpr (std::is_same_v<T, engine::ModelAsset>)
        return pack.LoadModel(path);
    else if constexpr (std::is_same_v<T, engine::AnimationClip>)
        return pack.LoadAnimationClip(path);
    else if constexpr (std::is_same_v<T, engine::AnimatorController>)
        return pack.LoadAnimatorController(path);
    else if constexpr (std::is_same_v<T, std::string>)
        return pack.LoadText(path);
    else
        static_assert(sizeof(T) == 0, "GameAsset::GetAsset: no built-in resource kind for this type");
}

template <class T> std::shared_ptr<const T> GameAsset::GetAsset(const std::string& path)
{
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) {
        if (it->second.type != std::type_index(typeid(T)))
            return nullptr;
        return std::static_pointer_cast<const T>(it->second.object);
    }
    std::shared_ptr<const T> object;
    if (auto pack = engine::BuiltinResources())
        object = LoadBuiltin<T>(*pack, path);
    if (!object) {
        engine::Log("Built-in resource does not exist: " + path);
        return nullptr;
    }
    cache.emplace(path, Entry { std::type_index(typeid(T)), object });
    return object;
}
