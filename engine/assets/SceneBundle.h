#pragma once
// Scenes read from a bundle file of the data folder: installs the scene text
// provider (engine/core/Template.h) so that LoadSceneAsync finds scene paths
// such as "Game/Main" in the bundle `bundleName` (default "scene"). The
// bundle is opened on the first scene load and kept for the run; a bundle
// that cannot be opened fails that load with the reader's error and is tried
// again at the next one.
#include <string>

namespace engine {

void UseSceneBundle(const std::string& bundleName = "scene");

} // namespace engine
