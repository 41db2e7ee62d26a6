#pragma once
// The reflection registry: each component type registers its name, the
// fields that data may set and its public no-argument operations, so that
// templates, scenes, machines, buttons and guides can build components and
// call operations by name.
//
//   void RegisterMyTypes() {
//       engine::RegisterType<Mover>("Mover")
//           .Field("speed", &Mover::speed)          // numbers, text, bools,
//           .Field("target", &Mover::target)        // vectors, colours, enums,
//           .Field("path", &Mover::path)            // arrays, Ref<Node>, Ref<T>
//           .Method("Go", &Mover::Go);              // void() operations
//   }
//
// Registration is explicit (one Register...Types() per library, called by the
// host before loading data) so that static linking cannot drop it. Each
// library's Register...Types() first registers the libraries it links to and
// runs once (FirstRegistration), so a caller names only its top layer.
//
// Field data in JSON: numbers, strings, bools as themselves; Vector2/3/4 and
// Color as arrays; Quaternion as Euler degrees [x,y,z]; enums as integers;
// arrays as arrays; references as {"ref": "relative/path"} (relative to the
// root of the template or scene root being loaded, "" for the root itself) —
// for Ref<Component> the first component of the field's type on that node.
// A reference that does not resolve is an error naming file, node and field.
//
// Cloning copies exactly the registered fields, remapping references that
// point inside the cloned subtree to their copies; other fields take the
// values the type's default constructor gives (as in a fresh load).
#include "engine/core/Component.h"
#include "engine/core/Error.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {

// Resolves references while a tree is loaded from data.
struct LoadContext {
    std::string file; // for error messages
    std::string nodePath; // node being read
    Node* root = nullptr; // reference paths are relative to this
    std::vector<std::function<void()>> pending; // run after the tree exists
};

// Maps source objects to their copies while a subtree is cloned.
struct CloneContext {
    std::unordered_map<const Object*, Object*> map;
    template <class T> T* Remap(T* source) const
    {
        if (!source)
            return nullptr;
        auto it = map.find(source);
        return it == map.end() ? source : static_cast<T*>(it->second);
    }
};

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> read;
    std::function<void(Component& dst, const Component& src, const CloneContext&)> copy;
};

struct MethodInfo {
    std::string name;
    std::function<void(Component&)> call;
};

struct TypeInfo {
    std::string name;
    std::function<std::shared_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* FindField(const std::string& field) const;
    const MethodInfo* FindMethod(const std::string& method) const;
};

class TypeRegistry {
public:
    static TypeRegistry& Instance();
    TypeInfo& Add(const std::string& name);
    const TypeInfo* Find(const std::string& name) const;
    // Builds a component of the named type with default fields (not attached).
    std::shared_ptr<Component> Create(const std::string& name) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::unique_ptr<TypeInfo>> types;
};

// Sets the type info on a freshly created component (done by Create and by
// TypeBuilder's factory). Components made with AddComponent<T> find theirs by
// typeid lookup.
void BindTypeInfo(Component& c, const TypeInfo* info);
const TypeInfo* FindTypeInfoFor(const Component& c);
void RegisterTypeIndex(const std::type_info& ti, const TypeInfo* info);

// True on the first call with `done` (then sets it): a library's
// Register...Types() returns early when its layer is registered already.
//   static bool done = false;
//   if (!engine::FirstRegistration(done)) return;
inline bool FirstRegistration(bool& done)
{
    if (done)
        return false;
    done = true;
    return true;
}

// ---- field traits ---------------------------------------------------------

template <class T, class = void> struct FieldTraits;

template <class T> struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
    static void Read(const nlohmann::json& j, T& out, LoadContext&, const std::function<void()>&)
    {
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean())
                throw DataError("expected true or false");
            out = j.get<bool>();
        } else if constexpr (std::is_floating_point_v<T>) {
            // Range-checked: 1e300 in a float field is an error, not infinity.
            std::string error;
            if constexpr (std::is_same_v<T, float>) {
                if (!JsonToFloat(j, out, error))
                    throw DataError(error);
            } else {
                double d = 0;
                if (!JsonToDouble(j, d, error))
                    throw DataError(error);
                out = static_cast<T>(d);
            }
        } else {
            std::string error;
            std::int64_t v = 0;
            constexpr std::int64_t hi = sizeof(T) >= 8 ? INT64_MAX : std::int64_t(std::numeric_limits<T>::max());
            if (!JsonToInt64(j, v, error, std::int64_t(std::numeric_limits<T>::min()), hi))
                throw DataError(error);
            out = static_cast<T>(v);
        }
    }
    static void Copy(const T& src, T& dst, const CloneContext&) { dst = src; }
};

template <class T> struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Read(const nlohmann::json& j, T& out, LoadContext&, const std::function<void()>&)
    {
        using U = std::underlying_type_t<T>;
        std::string error;
        std::int64_t v = 0;
        constexpr std::int64_t hi = sizeof(U) >= 8 ? INT64_MAX : std::int64_t(std::numeric_limits<U>::max());
        if (!j.is_number_integer() || !JsonToInt64(j, v, error, std::int64_t(std::numeric_limits<U>::min()), hi))
            throw DataError("expected an integer enum value");
        out = static_cast<T>(static_cast<U>(v));
    }
    static void Copy(const T& src, T& dst, const CloneContext&) { dst = src; }
};

template <> struct FieldTraits<std::string> {
    static void Read(const nlohmann::json& j, std::string& out, LoadContext&, const std::function<void()>&)
    {
        if (!j.is_string())
            throw DataError("expected a string");
        out = j.get<std::string>();
    }
    static void Copy(const std::string& src, std::string& dst, const CloneContext&) { dst = src; }
};

float JsonFloatAt(const nlohmann::json& j, size_t i, size_t n);

template <> struct FieldTraits<Vector2> {
    static void Read(const nlohmann::json& j, Vector2& v, LoadContext&, const std::function<void()>&)
    {
        v = { JsonFloatAt(j, 0, 2), JsonFloatAt(j, 1, 2) };
    }
    static void Copy(const Vector2& s, Vector2& d, const CloneContext&) { d = s; }
};
template <> struct FieldTraits<Vector3> {
    static void Read(const nlohmann::json& j, Vector3& v, LoadContext&, const std::function<void()>&)
    {
        v = { JsonFloatAt(j, 0, 3), JsonFloatAt(j, 1, 3), JsonFloatAt(j, 2, 3) };
    }
    static void Copy(const Vector3& s, Vector3& d, const CloneContext&) { d = s; }
};
template <> struct FieldTraits<Vector4> {
    static void Read(const nlohmann::json& j, Vector4& v, LoadContext&, const std::function<void()>&)
    {
        v = { JsonFloatAt(j, 0, 4), JsonFloatAt(j, 1, 4), JsonFloatAt(j, 2, 4), JsonFloatAt(j, 3, 4) };
    }
    static void Copy(const Vector4& s, Vector4& d, const CloneContext&) { d = s; }
};
template <> struct FieldTraits<Color> {
    static void Read(const nlohmann::json& j, Color& c, LoadContext&, const std::function<void()>&);
    static void Copy(const Color& s, Color& d, const CloneContext&) { d = s; }
};
template <> struct FieldTraits<Quaternion> {
    static void Read(const nlohmann::json& j, Quaternion& q, LoadContext&, const std::function<void()>&)
    {
        q = Quaternion::Euler(JsonFloatAt(j, 0, 3), JsonFloatAt(j, 1, 3), JsonFloatAt(j, 2, 3));
    }
    static void Copy(const Quaternion& s, Quaternion& d, const CloneContext&) { d = s; }
};

// Free-form JSON (machine definitions and other nested data), copied as is.
template <> struct FieldTraits<nlohmann::json> {
    static void Read(const nlohmann::json& j, nlohmann::json& out, LoadContext&, const std::function<void()>&)
    {
        out = j;
    }
    static void Copy(const nlohmann::json& s, nlohmann::json& d, const CloneContext&) { d = s; }
};

// Resolves {"ref": path} against the load root; throws DataError when absent.
Node* ResolveRefNode(const nlohmann::json& j, LoadContext& ctx);

template <class T> struct FieldTraits<Ref<T>> {
    static void Read(const nlohmann::json& j, Ref<T>& out, LoadContext& ctx, const std::function<void()>&)
    {
        if (j.is_null()) {
            out.Reset();
            return;
        }
        if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
            throw DataError("expected {\"ref\": \"path\"}");
        // Resolve once the whole tree exists: the target may come later.
        Ref<T>* slot = &out;
        std::string file = ctx.file, nodePath = ctx.nodePath;
        ctx.pending.push_back([slot, copy = j, &ctx, file, nodePath]() {
            Node* n = ResolveRefNode(copy, ctx);
            if constexpr (std::is_same_v<T, Node>) {
                *slot = Ref<Node>(n);
            } else {
                T* c = n->GetComponent<T>();
                if (!c)
                    throw DataError(file + ": node '" + nodePath + "': reference '" + copy["ref"].get<std::string>()
                        + "' has no component of the field's type");
                *slot = Ref<T>(c);
            }
        });
    }
    static void Copy(const Ref<T>& src, Ref<T>& dst, const CloneContext& ctx) { dst = Ref<T>(ctx.Remap(src.Get())); }
};

template <class T> struct FieldTraits<std::vector<T>> {
    static void Read(const nlohmann::json& j, std::vector<T>& out, LoadContext& ctx, const std::function<void()>& f)
    {
        if (!j.is_array())
            throw DataError("expected an array");
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            FieldTraits<T>::Read(j[i], out[i], ctx, f);
    }
    static void Copy(const std::vector<T>& src, std::vector<T>& dst, const CloneContext& ctx)
    {
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i)
            FieldTraits<T>::Copy(src[i], dst[i], ctx);
    }
};

// ---- builder ----------------------------------------------------------------

template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info)
        : info(info)
    {
    }

    template <class F> TypeBuilder& Field(const std::string& name, F T::*member)
    {
        FieldInfo f;
        f.name = name;
        f.read = [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            FieldTraits<F>::Read(j, static_cast<T&>(c).*member, ctx, {});
        };
        f.copy = [member](Component& dst, const Component& src, const CloneContext& ctx) {
            FieldTraits<F>::Copy(static_cast<const T&>(src).*member, static_cast<T&>(dst).*member, ctx);
        };
        info.fields.push_back(std::move(f));
        return *this;
    }
    // Inherited data members registered under the base's names.
    template <class B, class F> TypeBuilder& BaseField(const std::string& name, F B::*member)
    {
        static_assert(std::is_base_of_v<B, T>);
        FieldInfo f;
        f.name = name;
        f.read = [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            FieldTraits<F>::Read(j, static_cast<B&>(static_cast<T&>(c)).*member, ctx, {});
        };
        f.copy = [member](Component& dst, const Component& src, const CloneContext& ctx) {
            FieldTraits<F>::Copy(static_cast<const B&>(static_cast<const T&>(src)).*member,
                static_cast<B&>(static_cast<T&>(dst)).*member, ctx);
        };
        info.fields.push_back(std::move(f));
        return *this;
    }
    template <class C> TypeBuilder& Method(const std::string& name, void (C::*method)())
    {
        static_assert(std::is_base_of_v<C, T>);
        info.methods.push_back({ name, [method](Component& c) { (static_cast<T&>(c).*method)(); } });
        return *this;
    }
    TypeBuilder& Method(const std::string& name, std::function<void(T&)> fn)
    {
        info.methods.push_back({ name, [fn](Component& c) { fn(static_cast<T&>(c)); } });
        return *this;
    }
    // Copies the fields and operations registered for a base type.
    TypeBuilder& Inherit(const std::string& baseName);

private:
    TypeInfo& info;
};

template <class T> TypeBuilder<T> RegisterType(const std::string& name)
{
    static_assert(std::is_base_of_v<Component, T>);
    TypeInfo& info = TypeRegistry::Instance().Add(name);
    info.fields.clear();
    info.methods.clear();
    const TypeInfo* infoPtr = &info;
    info.create = [infoPtr]() {
        auto c = std::make_shared<T>();
        BindTypeInfo(*c, infoPtr);
        return std::static_pointer_cast<Component>(c);
    };
    RegisterTypeIndex(typeid(T), infoPtr);
    return TypeBuilder<T>(info);
}

template <class T> TypeBuilder<T>& TypeBuilder<T>::Inherit(const std::string& baseName)
{
    const TypeInfo* base = TypeRegistry::Instance().Find(baseName);
    assert(base && "register the base type first");
    for (auto& f : base->fields)
        info.fields.push_back(f);
    for (auto& m : base->methods)
        info.methods.push_back(m);
    return *this;
}

} // namespace engine

namespace engine {
// Whole-number pairs (grid cell counts) as data: [x, y].
template <> struct FieldTraits<Vector2Int> {
    static void Read(const nlohmann::json& j, Vector2Int& v, LoadContext&, const std::function<void()>&)
    {
        std::string error;
        std::int64_t x = 0, y = 0;
        if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer()
            || !JsonToInt64(j[0], x, error, INT32_MIN, INT32_MAX) || !JsonToInt64(j[1], y, error, INT32_MIN, INT32_MAX))
            throw DataError("expected [x, y] whole numbers");
        v = { int(x), int(y) };
    }
    static void Copy(const Vector2Int& s, Vector2Int& d, const CloneContext&) { d = s; }
};
} // namespace engine
