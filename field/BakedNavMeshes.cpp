/*
 * Installs a callback that looks up a scene path in the data folder's "scene" bundle and returns
 * the stored mesh, or nullopt when there is no bundle or no such entry.
 */
#include "field/BakedNavMeshes.h"

#include "engine/assets/Bundle.h"
#include "engine/core/Paths.h"
#include "engine/nav/NavMeshSurface.h"

#include <memory>
#include <string>

void BakedNavMeshes::Install()
{
    engine::NavMeshSurface::SetBakedMeshSource([](const std::string& scenePath) -> std::optional<std::string> {
        // Reopened when the data folder changes (tests switch it).
        static std::shared_ptr<engine::BundleFile> bundle;
        static std::string openedFrom;
        const std::string path = engine::DataDir() + "/scene";
        // A null bundle is tried again at every request, even when the path has not changed.
        if (!bundle || openedFrom != path) {
            auto opened = engine::BundleFile::Open(path);
            bundle = opened.bundle;
            openedFrom = path;
        }
        if (!bundle || !bundle->Contains(scenePath, engine::AssetKind::NavMesh))
            return std::nullopt;
        return bundle->Read(scenePath, engine::AssetKind::NavMesh);
    });
}
