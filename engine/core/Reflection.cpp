/*
 * Holds the registered types by name, for building components from data, and indexes them by C++
 * type for components made directly in code. Both lead to the same TypeInfo, which is allocated on
 * its own, so its address stays fixed as more types are added. The JSON readers at the end throw
 * DataError on bad input.
 */
#include "engine/core/Reflection.h"

#include <typeindex>

namespace engine {

// The first match wins, unlike in FindMethod. The result points into the vector, so registering
// another field can invalidate it.
const FieldInfo* TypeInfo::FindField(const std::string& field) const
{
    for (auto& f : fields)
        if (f.name == field)
            return &f;
    return nullptr;
}

// Inherit appends the base's methods, so it must be called before the type's own Method calls for
// an override to win.
const MethodInfo* TypeInfo::FindMethod(const std::string& method) const
{
    // Last registration wins so that derived types can override a base's.
    for (auto it = methods.rbegin(); it != methods.rend(); ++it)
        if (it->name == method)
            return &*it;
    return nullptr;
}

TypeRegistry& TypeRegistry::Instance()
{
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Add(const std::string& name)
{
    auto& slot = types[name];
    // Registering a name again reuses its TypeInfo, so pointers held by components and by the type
    // index stay valid.
    if (!slot) {
        slot = std::make_unique<TypeInfo>();
        slot->name = name;
    }
    return *slot;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const
{
    auto it = types.find(name);
    return it == types.end() ? nullptr : it->second.get();
}

std::shared_ptr<Component> TypeRegistry::Create(const std::string& name) const
{
    const TypeInfo* ti = Find(name);
    // Null for an unknown name and for an entry that was added without a factory.
    return ti && ti->create ? ti->create() : nullptr;
}

std::vector<std::string> TypeRegistry::Names() const
{
    std::vector<std::string> out;
    for (auto& [k, v] : types)
        out.push_back(k);
    return out;
}

namespace {
std::unordered_map<std::type_index, const TypeInfo*>& TypeIndex()
{
    static std::unordered_map<std::type_index, const TypeInfo*> index;
    return index;
}
} // namespace

void BindTypeInfo(Component& c, const TypeInfo* info)
{
    c.typeInfo = info;
}

const TypeInfo* FindTypeInfoFor(const Component& c)
{
    if (c.typeInfo)
        return c.typeInfo;
    auto& index = TypeIndex();
    // typeid gives the object's dynamic type. A derived class that is not registered itself finds
    // nothing, not its base's entry.
    auto it = index.find(std::type_index(typeid(c)));
    return it == index.end() ? nullptr : it->second;
}

void RegisterTypeIndex(const std::type_info& ti, const TypeInfo* info)
{
    // If one C++ type is registered under two names, the later one wins here.
    TypeIndex()[std::type_index(ti)] = info;
}

float JsonFloatAt(const nlohmann::json& j, size_t i, size_t n)
{
    // Checks the length on each call, so j[i] is in range for i < n and a three-number array is
    // refused as a Vector2.
    if (!j.is_array() || j.size() != n)
        throw DataError("expected an array of " + std::to_string(n) + " numbers");
    float v = 0;
    std::string error;
    if (!JsonToFloat(j[i], v, error))
        throw DataError(
            "expected an array of " + std::to_string(n) + " numbers: element " + std::to_string(i) + ": " + error);
    return v;
}

void FieldTraits<Color>::Read(const nlohmann::json& j, Color& c, LoadContext&, const std::function<void()>&)
{
    if (j.is_string()) {
        // "#RRGGBB" or "#RRGGBBAA"
        std::string s = j.get<std::string>();
        // '#' plus 6 or 8 digits; the longer form carries alpha, which the flag to FromHex tells
        // apart.
        if (s.size() == 7 || s.size() == 9) {
            if (s[0] == '#') {
                try {
                    auto v = static_cast<std::uint32_t>(std::stoul(s.substr(1), nullptr, 16));
                    c = Color::FromHex(v, s.size() == 9);
                    return;
                } catch (const std::exception&) {
                }
            }
        }
        throw DataError("expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]");
    }
    if (j.is_array() && j.size() == 3) {
        c = { JsonFloatAt(j, 0, 3), JsonFloatAt(j, 1, 3), JsonFloatAt(j, 2, 3), 1.0f };
        return;
    }
    // Any other shape also ends here, and JsonFloatAt refuses it unless it is an array of four
    // numbers.
    c = { JsonFloatAt(j, 0, 4), JsonFloatAt(j, 1, 4), JsonFloatAt(j, 2, 4), JsonFloatAt(j, 3, 4) };
}

Node* ResolveRefNode(const nlohmann::json& j, LoadContext& ctx)
{
    // The Ref reader has already checked that "ref" is a string, and it queues this call until the
    // tree exists, so a path may name a later node.
    std::string path = j["ref"].get<std::string>();
    Node* n = ctx.root ? ctx.root->Find(path) : nullptr;
    if (!n)
        throw DataError(ctx.file + ": reference '" + path + "' names no node of the tree");
    return n;
}

} // namespace engine
