/*
 * Installs a scene text provider that reads scenes from one bundle file, which it opens on demand.
 */
#include "engine/assets/SceneBundle.h"

#include "engine/assets/Bundle.h"
#include "engine/core/Paths.h"
#include "engine/core/Template.h"

#include <memory>

namespace engine {

void UseSceneBundle(const std::string& bundleName)
{
    // A shared slot holding the pointer: copies of the lambda see the same opened bundle, and the
    // lambda can fill it although its captures are const.
    auto bundle = std::make_shared<std::shared_ptr<BundleFile>>();
    SetSceneTextProvider([bundle, bundleName](const std::string& path, std::string& text, std::string& error) {
        if (!*bundle) {
            auto opened = BundleFile::Open(DataDir() + "/" + bundleName);
            if (!opened) {
                error = opened.error;
                return false;
            }
            *bundle = opened.bundle;
        }
        auto bytes = (*bundle)->Read(path, AssetKind::Scene, &error);
        if (!bytes)
            return false;
        text = std::move(*bytes);
        return true;
    });
}

} // namespace engine
