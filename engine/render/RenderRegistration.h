#pragma once
// Registration of the scene rendering components (MeshRenderer,
// ModelRenderer, ParticleSystem, TrailRenderer). The host calls
// RegisterRenderTypes() once, after RegisterEngineTypes() and before loading
// data. It also makes engine::InstantiateModel (ModelNodes.h) build
// renderers and the animator (CreateModelInstance).
#include "engine/core/Reflection.h"

#include <cassert>
#include <functional>
#include <string>

namespace engine {

void RegisterRenderTypes();

namespace detail {
// Wraps the clone step of a registered field with `extra`, which copies
// state data cannot set (resolved assets, per-renderer materials, flags).
template <class T>
void ExtendFieldCopy(const std::string& type, const std::string& field,
    std::function<void(T& dst, const T& src, const CloneContext& ctx)> extra)
{
    TypeInfo& info = TypeRegistry::Instance().Add(type);
    for (FieldInfo& f : info.fields)
        if (f.name == field) {
            auto base = f.copy;
            f.copy = [base, extra](Component& dst, const Component& src, const CloneContext& ctx) {
                base(dst, src, ctx);
                extra(static_cast<T&>(dst), static_cast<const T&>(src), ctx);
            };
            return;
        }
    assert(false && "field not registered");
}
} // namespace detail

} // namespace engine
