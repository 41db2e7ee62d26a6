/*
 * Turns the navigation surfaces of a scene's JSON tree into finished tiles, and packs such results
 * into one byte string that can be read back. BakeSceneSurfaces starts BakeNode on each root; it
 * goes down the tree, reads a surface's boxes, builds a mesh from them and appends path, key and
 * tile to the caller's list. Writer and reader must keep the same field order and widths, because
 * nothing in the bytes marks a field. Failures come back as false with a text in `error`.
 */
#include "engine/nav/NavBake.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

constexpr char bakeMagic[4] = { 'M', 'F', 'N', 'V' };
constexpr std::uint32_t bakeVersion = 1;

// Copies the value's raw bytes, so the stored width is that of T. Sizes are therefore cast to 32
// bits before they get here; a plain size_t would change the format between platforms.
template <class T> void Put(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PutBytes(std::string& out, std::string_view bytes)
{
    Put(out, static_cast<std::uint32_t>(bytes.size()));
    out.append(bytes);
}

// Cursor over bytes it does not own. `at` never passes bytes.size(), which keeps the unsigned
// subtractions below from wrapping.
struct BakeReader {
    std::string_view bytes;
    size_t at = 0;
    template <class T> bool Get(T& value)
    {
        if (bytes.size() - at < sizeof value)
            return false;
        // Fields follow each other without padding, so a value may sit at an odd offset: after the
        // 12 bytes of magic, version and count, a 5-letter path (4 + 5 bytes) puts the key at 21.
        // A copy works there, a cast pointer might not.
        std::memcpy(&value, bytes.data() + at, sizeof value);
        at += sizeof value;
        return true;
    }
    bool GetBytes(std::string& value)
    {
        std::uint32_t size = 0;
        // The stored length is compared with what is left before it is used, so a length beyond
        // the end gives false instead of a read past it.
        if (!Get(size) || bytes.size() - at < size)
            return false;
        value.assign(bytes.data() + at, size);
        at += size;
        return true;
    }
};

bool BakeNode(const nlohmann::json& node, const std::string& parentPath, const std::string& sceneName,
    std::vector<BakedSurface>& out, std::string& error)
{
    if (!node.is_object())
        return true;
    const std::string name = node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>() : "";
    // "Root" and "Child" give "Root/Child"; a node without a string name adds an empty part.
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    if (auto it = node.find("components"); it != node.end() && it->is_array()) {
        for (const nlohmann::json& c : *it) {
            if (!c.is_object() || c.value("type", "") != "NavMeshSurface")
                continue;
            const std::string where = "NavMeshSurface on '" + path + "' in scene '" + sceneName + "'";
            const nlohmann::json fields = c.value("fields", nlohmann::json::object());
            const NavMeshSettings defaults;
            // A missing field, or one that is not a number, takes the fallback without an error.
            auto number = [&](const char* key, float fallback) {
                auto f = fields.find(key);
                return f != fields.end() && f->is_number() ? f->get<float>() : fallback;
            };
            // Missing boxes become an empty array, which parses but leaves BuildFromBoxes no
            // triangles, so a surface without boxes fails the whole bake.
            const nlohmann::json boxes = fields.value("boxes", nlohmann::json::array());
            const NavMeshSettings settings = SurfaceBakeSettings(number("agentRadius", defaults.agentRadius),
                number("agentHeight", defaults.agentHeight), number("agentMaxClimb", defaults.agentMaxClimb),
                number("cellSize", defaults.cellSize));
            std::vector<NavBox> parsed;
            NavMesh mesh;
            if (!ParseNavBoxes(boxes, where, parsed) || !mesh.BuildFromBoxes(parsed, settings, where)) {
                error = where + ": the navigation mesh cannot be baked (see the log above)";
                return false;
            }
            // The key is taken from the JSON boxes, not the parsed ones, so it can be computed
            // again without parsing.
            out.push_back({ path, SurfaceBakeKey(boxes, settings), mesh.TileBytes() });
        }
    }
    if (auto it = node.find("children"); it != node.end() && it->is_array())
        for (const nlohmann::json& child : *it)
            if (!BakeNode(child, path, sceneName, out, error))
                return false;
    return true;
}

} // namespace

std::string WriteBakedSurfaces(const std::vector<BakedSurface>& surfaces)
{
    // The length is passed because the magic has no terminating zero.
    std::string out(bakeMagic, sizeof bakeMagic);
    Put(out, bakeVersion);
    Put(out, static_cast<std::uint32_t>(surfaces.size()));
    for (const BakedSurface& s : surfaces) {
        PutBytes(out, s.nodePath);
        Put(out, s.key);
        PutBytes(out, s.tile);
    }
    return out;
}

bool ReadBakedSurfaces(std::string_view bytes, std::vector<BakedSurface>& out, std::string& error)
{
    out.clear();
    BakeReader r { bytes };
    char magic[4] = {};
    std::uint32_t version = 0, count = 0;
    // The size test must come first, or memcmp could read past a short input.
    if (bytes.size() < sizeof magic || std::memcmp(bytes.data(), bakeMagic, sizeof magic) != 0) {
        error = "not a baked navigation mesh list";
        return false;
    }
    r.at = sizeof magic;
    (void)magic;
    if (!r.Get(version) || version != bakeVersion) {
        error = "baked navigation meshes of version " + std::to_string(version) + ", expected "
            + std::to_string(bakeVersion);
        return false;
    }
    if (!r.Get(count)) {
        error = "baked navigation mesh list cut short";
        return false;
    }
    // The count only bounds the loop and reserves nothing, so one that is too large ends at the
    // first read that runs out of bytes.
    for (std::uint32_t i = 0; i < count; ++i) {
        BakedSurface s;
        if (!r.GetBytes(s.nodePath) || !r.Get(s.key) || !r.GetBytes(s.tile)) {
            error = "baked navigation mesh list cut short at surface " + std::to_string(i);
            // Drops the surfaces already read: the caller gets the full list or an empty one.
            out.clear();
            return false;
        }
        out.push_back(std::move(s));
    }
    return true;
}

// Slope limit, cell height and smallest region area are not parameters and keep the
// NavMeshSettings defaults, yet they still enter the key.
NavMeshSettings SurfaceBakeSettings(float agentRadius, float agentHeight, float agentMaxClimb, float cellSize)
{
    NavMeshSettings settings;
    settings.agentRadius = agentRadius;
    settings.agentHeight = agentHeight;
    settings.agentMaxClimb = agentMaxClimb;
    settings.cellSize = cellSize;
    return settings;
}

std::uint64_t SurfaceBakeKey(const nlohmann::json& boxes, const NavMeshSettings& s)
{
    char numbers[160];
    // Nine significant digits tell any two floats apart, and the bars keep neighbouring numbers
    // from running together. A number takes at most 15 characters, so seven with their bars need
    // 112 of the 160.
    std::snprintf(numbers, sizeof numbers, "|%.9g|%.9g|%.9g|%.9g|%.9g|%.9g|%.9g", double(s.agentRadius),
        double(s.agentHeight), double(s.agentMaxClimb), double(s.maxSlopeDegrees), double(s.cellSize),
        double(s.cellHeight), double(s.minRegionArea));
    const std::string text = boxes.dump() + numbers;
    std::uint64_t hash = 14695981039346656037ULL; // FNV-1a
    // Unsigned, since a negative char would flip the upper hash bits too and the key would depend
    // on the platform's char type.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return hash;
}

// Appends to `out` without clearing it; after false it may hold the boxes before the bad one.
bool ParseNavBoxes(const nlohmann::json& boxes, const std::string& where, std::vector<NavBox>& out)
{
    if (!boxes.is_array()) {
        LogError(where + ": \"boxes\" is not an array");
        return false;
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        const nlohmann::json& box = boxes[i];
        const std::string what = where + ": box " + std::to_string(i);
        if (!box.is_object()) {
            LogError(what + " is not an object");
            return false;
        }
        NavBox parsed;
        for (const char* key : { "min", "max" }) {
            const auto it = box.find(key);
            if (it == box.end() || !it->is_array() || it->size() != 3
                || !std::all_of(it->begin(), it->end(), [](const nlohmann::json& v) { return v.is_number(); })) {
                LogError(what + ": \"" + key + "\" must be an array of 3 numbers");
                return false;
            }
            // The second letter tells the keys apart: 'i' in "min", 'a' in "max".
            NavVec& v = key[1] == 'i' ? parsed.min : parsed.max;
            v = { (*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>() };
        }
        if (const auto it = box.find("obstacle"); it != box.end()) {
            if (!it->is_boolean()) {
                LogError(what + ": \"obstacle\" is not true or false");
                return false;
            }
            parsed.obstacle = it->get<bool>();
        }
        out.push_back(parsed);
    }
    return true;
}

// A scene that is no object or has no "roots" array counts as having no surfaces and gives true.
// After false, `out` still holds the surfaces baked before the failing one.
bool BakeSceneSurfaces(
    const nlohmann::json& scene, const std::string& sceneName, std::vector<BakedSurface>& out, std::string& error)
{
    out.clear();
    if (!scene.is_object())
        return true;
    if (auto it = scene.find("roots"); it != scene.end() && it->is_array())
        for (const nlohmann::json& root : *it)
            if (!BakeNode(root, "", sceneName, out, error))
                return false;
    return true;
}

} // namespace engine
