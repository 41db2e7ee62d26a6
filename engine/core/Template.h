#pragma once
// Node trees described as JSON: templates (kept outside every scene and
// cloned with World::Instantiate) and scenes (same node format).
//
// Node format:
//   { "name": "Unit", "tag": "Untagged", "layer": "Default" | 0, "active": true,
//     "position": [x,y,z], "rotation": [xDeg,yDeg,zDeg], "scale": [x,y,z],
//     "components": [ { "type": "Registered", "enabled": true,
//                       "fields": { "field": value, ... } } ],
//     "children": [ node, ... ] }
// Every key is optional except "name". Unknown keys, component types and
// fields are errors (DataError) naming the file, the node path and the name;
// nothing is skipped. References ({"ref": "a/b"}) are relative to the root
// of the file's tree (for scenes: to the scene root node that holds them).
//
// Scene format: { "scene": "Name", "roots": [ node, ... ] }.
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class Scene;
class World;

// Builds a detached tree (owned by the returned pointer; never woken).
std::shared_ptr<Node> LoadTree(const nlohmann::json& node, const std::string& file);
// Parses `text` first; JSON syntax errors become DataError naming `file`.
std::shared_ptr<Node> LoadTreeFromText(const std::string& text, const std::string& file);

// Builds a scene's roots into a new scene of `world` named by the file's
// "scene" key; components are woken after the whole scene is constructed.
// On error nothing is added to the world.
Scene* LoadSceneFromText(World& world, const std::string& text, const std::string& file, const std::string& path);
// Scenes built so far in this process (counted when a scene's text has been
// read and its nodes are about to enter the world). Caches that give up on a
// broken file use it to try again at most once per scene load.
int SceneLoadCount();

// Loads a scene asynchronously: `text` is read by `provider` now or on a
// later call, and the scene is built at the start of the next frame. Call
// IsDone() from the game; `scene` is set once complete, null with `error`
// filled on failure.
struct AsyncSceneLoad {
    bool done = false;
    Scene* scene = nullptr;
    std::string error;
    bool IsDone() const { return done; }
};
using SceneTextProvider = std::function<bool(const std::string& path, std::string& text, std::string& error)>;
void SetSceneTextProvider(SceneTextProvider provider);
std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(World& world, const std::string& path);

} // namespace engine
