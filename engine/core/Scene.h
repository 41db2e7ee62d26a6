#pragma once
// A loaded scene: a name, the path it came from, and its root nodes (owned).
// Created and destroyed by the World; see SceneLoader.h for loading from data.
#include "engine/core/Node.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene {
public:
    Scene(std::string name, std::string path)
        : name(std::move(name))
        , path(std::move(path))
    {
    }
    const std::string& GetName() const { return name; }
    const std::string& GetPath() const { return path; }
    // False from the moment UnloadScene starts.
    bool IsLoaded() const { return loaded; }
    const std::vector<std::shared_ptr<Node>>& Roots() const { return roots; }
    int RootCount() const { return static_cast<int>(roots.size()); }

private:
    friend class World;
    friend class Node;
    std::string name;
    std::string path;
    bool loaded = true;
    std::vector<std::shared_ptr<Node>> roots;
};

} // namespace engine
