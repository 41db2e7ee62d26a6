/*
 * Looks up each listed GL function by its gl-prefixed name, stores the pointer in the table and
 * stops at the first lookup that gives null.
 */
#include "engine/gl/GlApi.h"

namespace engine::gl {

const char* LoadApi(Api& api, ProcAddressFn getProcAddress)
{
#define MF_GL_LOAD(type, name)                                                                                         \
    api.name = reinterpret_cast<type>(getProcAddress("gl" #name));                                                     \
    if (!api.name)                                                                                                     \
        return "gl" #name;
    MF_GL_FUNCTIONS(MF_GL_LOAD)
#undef MF_GL_LOAD
    return nullptr;
}

} // namespace engine::gl
