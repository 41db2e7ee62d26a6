/*
 * Turns JSON text into detached node trees and, for scenes, hands them to a World. A load runs in
 * passes: BuildNode creates the nodes and components and notes where their field values sit in the
 * JSON, ReadFields fills those fields, and ResolvePending runs the work left over in the
 * LoadContext. Bad input throws DataError. LoadSceneFromText builds all roots before it touches
 * the world, and LoadSceneAsync puts that same build into the world's task queue.
 */
#include "engine/core/Template.h"

#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// Grows only in LoadSceneFromText, after all roots are built, so a load that fails on its text
// leaves the count as it was.
int& SceneLoadCounter()
{
    static int count = 0;
    return count;
}

const char* const kNodeKeys[]
    = { "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children" };

bool IsNodeKey(const std::string& k)
{
    for (const char* key : kNodeKeys)
        if (k == key)
            return true;
    return false;
}

// Builds one node and, by recursion, its children. Field values are not read here: fieldsLater
// receives the component with a pointer into j, so j must outlive ReadFields. The path serves
// error messages: parent "A/B" and name "C" give "A/B/C".
std::shared_ptr<Node> BuildNode(const nlohmann::json& j, LoadContext& ctx, const std::string& parentPath,
    std::vector<std::pair<Component*, const nlohmann::json*>>& fieldsLater)
{
    if (!j.is_object())
        throw DataError(ctx.file + ": node under '" + parentPath + "' is not an object");
    if (!j.contains("name") || !j["name"].is_string())
        throw DataError(ctx.file + ": node under '" + parentPath + "' has no \"name\" text");
    std::string name = j["name"].get<std::string>();
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    auto fail = [&](const std::string& what) { throw DataError(ctx.file + ": node '" + path + "': " + what); };
    for (auto& [k, v] : j.items())
        if (!IsNodeKey(k))
            fail("unknown key '" + TextExcerpt(k) + "'");

    auto node = std::make_shared<Node>(name);
    try {
        if (j.contains("tag"))
            node->SetTag(j["tag"].get<std::string>());
        if (j.contains("layer")) {
            const auto& l = j["layer"];
            // -1 stands for unknown, however the value was given: a name NameToLayer does not
            // find, a number that is no integer, or one outside 0 to 31. So 7 is accepted, while
            // 32 and 1.5 end in fail.
            std::int64_t layer = -1;
            std::string ignored;
            if (l.is_string())
                layer = World::NameToLayer(l.get<std::string>());
            else if (!l.is_number_integer() || !JsonToInt64(l, layer, ignored, 0, 31))
                layer = -1;
            if (layer < 0 || layer > 31)
                fail("unknown layer " + JsonExcerpt(l));
            node->SetLayer(int(layer));
        }
        if (j.contains("active"))
            node->SetActive(j["active"].get<bool>());
        LoadContext dummy;
        if (j.contains("position")) {
            Vector3 p;
            FieldTraits<Vector3>::Read(j["position"], p, dummy, {});
            node->SetLocalPosition(p);
        }
        if (j.contains("rotation")) {
            Quaternion q;
            FieldTraits<Quaternion>::Read(j["rotation"], q, dummy, {});
            node->SetLocalRotation(q);
        }
        if (j.contains("scale")) {
            Vector3 s;
            FieldTraits<Vector3>::Read(j["scale"], s, dummy, {});
            node->SetLocalScale(s);
        }
    } catch (const DataError& e) {
        fail(e.what());
    } catch (const nlohmann::json::exception& e) {
        // get<>() throws the JSON library's own exception on a wrong type. It becomes a DataError
        // because LoadSceneAsync catches only that.
        fail(std::string("bad value: ") + e.what());
    }

    if (j.contains("components")) {
        if (!j["components"].is_array())
            fail("\"components\" is not an array");
        for (const auto& cj : j["components"]) {
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                fail("component without a \"type\"");
            std::string type = cj["type"].get<std::string>();
            for (auto& [k, v] : cj.items())
                if (k != "type" && k != "enabled" && k != "fields")
                    fail("component '" + TextExcerpt(type) + "': unknown key '" + TextExcerpt(k) + "'");
            auto comp = TypeRegistry::Instance().Create(type);
            if (!comp)
                fail("unknown component type '" + TextExcerpt(type) + "'");
            if (cj.contains("enabled")) {
                if (!cj["enabled"].is_boolean())
                    fail("component '" + type + "': \"enabled\" is not true or false");
                comp->SetEnabled(cj["enabled"].get<bool>());
            }
            Component* raw = node->AddComponentObject(comp);
            if (cj.contains("fields"))
                fieldsLater.emplace_back(raw, &cj["fields"]);
        }
    }
    if (j.contains("children")) {
        if (!j["children"].is_array())
            fail("\"children\" is not an array");
        for (const auto& child : j["children"]) {
            auto c = BuildNode(child, ctx, path, fieldsLater);
            c->SetParent(node.get(), false);
        }
    }
    return node;
}

// Runs once BuildNode has returned the root, so each component already sits on its node with its
// parents in place. A component whose type has no TypeInfo accepts just an empty "fields" object,
// since any key then counts as unknown.
void ReadFields(LoadContext& ctx, std::vector<std::pair<Component*, const nlohmann::json*>>& fieldsLater)
{
    for (auto& [comp, fj] : fieldsLater) {
        std::string where
            = ctx.file + ": node '" + comp->GetNode()->GetPath() + "': component '" + comp->TypeName() + "'";
        if (!fj->is_object())
            throw DataError(where + ": \"fields\" is not an object");
        const TypeInfo* ti = FindTypeInfoFor(*comp);
        for (auto& [k, v] : fj->items()) {
            const FieldInfo* f = ti ? ti->FindField(k) : nullptr;
            if (!f)
                throw DataError(where + ": unknown field '" + TextExcerpt(k) + "'");
            ctx.nodePath = comp->GetNode()->GetPath();
            try {
                f->read(*comp, v, ctx);
            } catch (const DataError& e) {
                throw DataError(where + ": field '" + k + "': " + e.what() + " (value " + JsonExcerpt(v) + ")");
            } catch (const nlohmann::json::exception& e) {
                throw DataError(where + ": field '" + k + "': " + e.what() + " (value " + JsonExcerpt(v) + ")");
            }
        }
    }
}

// Comes after ReadFields, when all nodes and field values exist. A task must not add to
// ctx.pending, as growing the list during the loop could invalidate its iterators.
void ResolvePending(LoadContext& ctx)
{
    for (auto& p : ctx.pending)
        p();
    ctx.pending.clear();
}

} // namespace

// The order matters: ctx.root is set before the field readers get ctx, and pending work waits for
// the last field. If a step throws, the shared pointer releases the tree.
std::shared_ptr<Node> LoadTree(const nlohmann::json& j, const std::string& file)
{
    LoadContext ctx;
    ctx.file = file;
    std::vector<std::pair<Component*, const nlohmann::json*>> fieldsLater;
    auto root = BuildNode(j, ctx, "", fieldsLater);
    ctx.root = root.get();
    ReadFields(ctx, fieldsLater);
    ResolvePending(ctx);
    return root;
}

// The parsed JSON is a temporary that lives until LoadTree has returned, long enough for the
// pointers into it that fieldsLater keeps.
std::shared_ptr<Node> LoadTreeFromText(const std::string& text, const std::string& file)
{
    return LoadTree(ParseJsonLimited(text, file), file);
}

int SceneLoadCount()
{
    return SceneLoadCounter();
}

// Each root goes through its own LoadTree with its own LoadContext, so no load state passes
// between roots. A throw while they are built leaves the world unchanged. Without "roots" the
// scene is empty.
Scene* LoadSceneFromText(World& world, const std::string& text, const std::string& file, const std::string& path)
{
    nlohmann::json j = ParseJsonLimited(text, file);
    if (!j.is_object() || !j.contains("scene") || !j["scene"].is_string())
        throw DataError(file + ": a scene needs a \"scene\" name");
    for (auto& [k, v] : j.items())
        if (k != "scene" && k != "roots")
            throw DataError(file + ": unknown scene key '" + TextExcerpt(k) + "'");
    std::vector<std::shared_ptr<Node>> roots;
    if (j.contains("roots")) {
        if (!j["roots"].is_array())
            throw DataError(file + ": \"roots\" is not an array");
        for (const auto& r : j["roots"])
            roots.push_back(LoadTree(r, file));
    }
    // Every root of the scene is attached before the first Awake.
    ++SceneLoadCounter();
    Scene* scene = world.CreateScene(j["scene"].get<std::string>(), path);
    world.AttachRoots(scene, roots);
    return scene;
}

namespace {
SceneTextProvider& SceneProvider()
{
    static SceneTextProvider provider;
    return provider;
}
} // namespace

void SetSceneTextProvider(SceneTextProvider provider)
{
    SceneProvider() = std::move(provider);
}

// The provider runs inside this call; only parsing and building wait in the world's queue until a
// Step runs posted tasks. A read failure is reported from there too, so op is not yet done when
// this returns. The task shares ownership of op, so the caller may drop it.
std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(World& world, const std::string& path)
{
    auto op = std::make_shared<AsyncSceneLoad>();
    std::string text, error;
    bool ok = SceneProvider() ? SceneProvider()(path, text, error) : (error = "no scene source is set", false);
    World* w = &world;
    world.Post([op, ok, text = std::move(text), error, path, w]() {
        if (!ok) {
            op->error = "cannot load scene '" + path + "': " + error;
            LogError(op->error);
        } else {
            try {
                op->scene = LoadSceneFromText(*w, text, path, path);
            } catch (const DataError& e) {
                op->error = e.what();
                LogError(op->error);
            }
        }
        op->done = true;
    });
    return op;
}

} // namespace engine
