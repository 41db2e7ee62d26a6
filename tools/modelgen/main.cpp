// modelgen: writes the soldier models of every unit in arms.json, their
// animator controllers and clips, the dragon and the camera rig clip into
// the generated "model" bundle folder.
//   mf_modelgen --config <content/config folder> --out <generated root>
// writes <generated root>/model/... Files it did not write this run are
// removed from that folder, so renamed units leave nothing stale behind.
#include "tools/lib/FileUtil.h"
#include "tools/modelgen/Scenery.h"
#include "tools/modelgen/Soldiers.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace modelgen;

namespace {

// A missing table counts as success and fills in default specs, while a malformed one returns
// false with error set. On failure, specs may already hold the records read before the bad one, so
// the caller must not use it.
bool ReadSpecs(const fs::path& arms, std::vector<SoldierSpec>& specs, std::string& error)
{
    std::ifstream in(arms, std::ios::binary);
    if (!in) {
        // Table not made yet: the standard twenty grades of each kind.
        std::fprintf(stderr, "modelgen: %s not found, using Melee_01..20 and Remote_01..20\n", arms.string().c_str());
        // Kind 0 is melee and kind 1 is ranged, so kind 1 with g = 7 gives "Remote_07". The empty
        // name and zero height leave the height to be derived from the grade.
        for (int kind = 0; kind < 2; ++kind)
            for (int g = 1; g <= 20; ++g) {
                char name[32];
                std::snprintf(name, sizeof name, "%s_%02d", kind ? "Remote" : "Melee", g);
                specs.push_back({ name, kind == 1, g, "", 0 });
            }
        return true;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // check reports together with a top level that is not an array.
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_array()) {
        error = arms.string() + ": expected a JSON array of unit records";
        return false;
    }
    std::set<std::string> seen;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const auto& r = j[i];
        std::string where = arms.string() + ": [" + std::to_string(i) + "]";
        if (!r.is_object() || !r.contains("Prefab") || !r["Prefab"].is_string() || !r.contains("Type")
            || !r["Type"].is_number_integer() || !r.contains("Id") || !r["Id"].is_number_integer()) {
            error = where + ": needs string Prefab, integer Type and Id";
            return false;
        }
        SoldierSpec s;
        s.prefab = r["Prefab"].get<std::string>();
        // The name becomes a path below the output root. A leading slash would make the path join
        // drop the root, and ".." could climb out of it.
        if (s.prefab.empty() || s.prefab.find("..") != std::string::npos || s.prefab.front() == '/') {
            error = where + ".Prefab: bad model name \"" + s.prefab + "\"";
            return false;
        }
        // The first record with a given prefab decides its kind, grade, name and height. Later
        // ones are dropped, though they must still pass the checks above.
        if (!seen.insert(s.prefab).second)
            continue; // several records may share a model
        s.ranged = r["Type"].get<int>() == 2;
        // The grade is the last three digits of the Id: 2013 gives 13. A remainder of zero or
        // below, as from 1000, is raised to 1.
        s.grade = std::max(1, r["Id"].get<int>() % 1000);
        if (r.contains("Name") && r["Name"].is_string())
            s.name = r["Name"].get<std::string>();
        if (r.contains("UIHeight") && r["UIHeight"].is_number())
            s.uiHeight = r["UIHeight"].get<float>();
        specs.push_back(s);
    }
    return true;
}

struct Output {
    fs::path root;
    std::set<fs::path> written;
    int changed = 0;
    bool ok = true;

    void Write(const std::string& assetName, const char* suffix, const std::string& bytes)
    {
        // Slashes in the asset name turn into subfolders: "Camera/CameraRig" with
        // ".controller.json" lands in root/Camera/CameraRig.controller.json.
        fs::path p = root / (assetName + suffix);
        bool didChange = false;
        std::string error;
        if (!tools::WriteIfChanged(p.string(), bytes, &didChange, &error)) {
            std::fprintf(stderr, "modelgen: %s\n", error.c_str());
            ok = false;
        }
        changed += didChange ? 1 : 0;
        // Recorded even when the write failed or nothing changed, so the stale pass in RunTool
        // keeps the copy already on disk. The path is normalized because that pass compares
        // normalized paths.
        written.insert(p.lexically_normal());
    }
};

// Round trip through the loaders: what we write must load.
bool Check(const std::string& what, bool parsed, const std::string& error)
{
    if (!parsed)
        std::fprintf(stderr, "modelgen: generated %s does not load: %s\n", what.c_str(), error.c_str());
    return parsed;
}

void WriteSet(Output& out, const AnimatorSet& set)
{
    std::string text = engine::WriteAnimatorController(set.controller), error;
    engine::AnimatorController c;
    // The &= operator does not short-circuit, so every check runs and reports, and one failure
    // keeps ok false to the end. The text is still written after a failed check.
    out.ok &= Check(set.controller.name, engine::ParseAnimatorController(set.controller.name, text, c, error), error);
    out.Write(set.controller.name, ".controller.json", text);
    for (const auto& [name, clip] : set.clips) {
        std::string clipText = engine::WriteAnimationClip(clip);
        engine::AnimationClip parsed;
        out.ok &= Check(name, engine::ParseAnimationClip(name, clipText, parsed, error), error);
        out.Write(name, ".anim.json", clipText);
    }
}

void WriteModel(Output& out, const engine::ModelAsset& m)
{
    std::string text = engine::WriteModel(m), error;
    engine::ModelAsset parsed;
    out.ok &= Check(m.name, engine::ParseModel(m.name, text, parsed, error), error);
    out.Write(m.name, ".model.json", text);
}

} // namespace

static int RunTool(int argc, char** argv)
{
    fs::path config, generated;
    // Reads flag and value pairs. An unknown flag clears both paths and ends the loop, which leads
    // to the usage message; the argc test there also catches a lone trailing argument.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--config")
            config = argv[i + 1];
        else if (flag == "--out")
            generated = argv[i + 1];
        else
            config.clear(), generated.clear(), i = argc;
    }
    if (config.empty() || generated.empty() || argc != 5) {
        std::fprintf(stderr, "usage: mf_modelgen --config <config folder> --out <generated root>\n");
        return 2;
    }
    std::vector<SoldierSpec> specs;
    std::string error;
    // Returning here comes before any write or removal, so a bad table leaves the existing bundle
    // as it was.
    if (!ReadSpecs(config / "arms.json", specs, error)) {
        std::fprintf(stderr, "modelgen: %s\n", error.c_str());
        return 1;
    }
    Output out;
    out.root = generated / "model";
    // Many soldiers share a weapon, so the set makes each style's controller and clips get written
    // once.
    std::set<Weapon> weapons;
    for (const SoldierSpec& s : specs) {
        WriteModel(out, BuildSoldier(s));
        weapons.insert(PickWeapon(s));
    }
    for (Weapon w : weapons)
        WriteSet(out, BuildSoldierAnimations(w));
    WriteModel(out, BuildDragon());
    WriteSet(out, BuildDragonAnimations());
    WriteSet(out, BuildCameraAnimations());
    for (const ScenePlace& place : ScenePlaces()) {
        WriteModel(out, BuildGround(place));
        WriteModel(out, BuildProps(place));
        WriteModel(out, BuildBoulder(place));
    }

    // Drop what an earlier run wrote but this one did not.
    std::error_code ec;
    // Paths are gathered first and deleted afterwards, so the folder does not change under the
    // iterator. This must come after all the writes, or files still due this run would count as
    // stale.
    std::vector<fs::path> stale;
    for (auto it = fs::recursive_directory_iterator(out.root, ec); !ec && it != fs::recursive_directory_iterator();
         ++it)
        if (it->is_regular_file() && !out.written.count(it->path().lexically_normal()))
            stale.push_back(it->path());
    for (const fs::path& p : stale)
        fs::remove(p, ec);

    std::printf("modelgen: %zu models, %zu animator sets, %d files changed, %zu stale removed\n", specs.size() + 1,
        weapons.size() + 2, out.changed, stale.size());
    // Exit code 1 covers failed writes and failed load checks, 2 is kept for wrong usage.
    return out.ok ? 0 : 1;
}

int main(int argc, char** argv)
{
    // The directory walk and the JSON access can throw; this turns such an error into a message
    // and exit code 1.
    try {
        return RunTool(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", "modelgen", e.what());
        return 1;
    }
}
