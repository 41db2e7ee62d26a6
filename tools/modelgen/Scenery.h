#pragma once
// Battlefield scenery for the "model" bundle: for each battle place a ground
// with its dirt path, the sky and hills behind the enemy's side, the props
// along the field's edges and the boulder that stands for a navigation
// obstacle. Built from fixed seeds, so the same place always gives the same
// bytes.
//
// World frame of a battle scene: +x right, +y up, +z away from the camera;
// the player's grid is centred at z = -5, the enemy's at z = +5, both span
// x in [-4, 4]. Props keep to |x| >= 6, outside the corridor the armies
// walk in, so they neither stand in a path nor cover a unit seen from the
// placement camera. The hills and the sky stand close behind the enemy's
// back row (z from 8 to 11.5): the camera looks down steeply, and farther
// away they would fall under the top bar.
#include "engine/render/Model.h"

#include <string>
#include <vector>

namespace modelgen {

struct ScenePlace {
    std::string name; // asset folder: "Scenery/<name>/..."
    int seed = 1;
    engine::Color grass[3]; // ground colours mixed by noise
    engine::Color path[2]; // the dirt path between the armies
    engine::Color skyTop, skyHorizon;
    engine::Color hillNear, hillFar;
    engine::Color rock;
    enum class Flora { Meadow, Desert, Snow } flora = Flora::Meadow;
};

const std::vector<ScenePlace>& ScenePlaces();

// "Scenery/<place>/Ground": ground, path, hills and sky (no shadow).
engine::ModelAsset BuildGround(const ScenePlace& place);
// "Scenery/<place>/Props": trees, bushes, stones and fences (casts shadows).
engine::ModelAsset BuildProps(const ScenePlace& place);
// "Scenery/<place>/Boulder": a rock filling the unit box centred on the
// origin, scaled by its node to the obstacle it shows.
engine::ModelAsset BuildBoulder(const ScenePlace& place);

} // namespace modelgen
