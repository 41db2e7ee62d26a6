/*
 * Turns a DrawList into one frame of GL calls, using one shader program for everything. Init must
 * succeed first, with a GL context current; until then drawing and reading back return early.
 * RenderInto sorts the items and packs all quads into one vertex stream, then submits opaque
 * items, shadows, transparent items, effects and UI in that order. Textures and meshes are
 * uploaded on first use or when they change, and cached by id. Each use stamps the entry with the
 * frame counter, which Evict compares to drop stale ones. Shutdown deletes the GL objects and
 * empties the caches.
 */
#include "engine/gl/GlRenderer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {

// Shared prelude: desktop GLSL 3.30 or GLSL ES 3.00 with the same bodies.
// One program draws everything (meshes, shadows, effect and UI quads), told
// apart by uniforms only. A software rasteriser (llvmpipe) compiles native
// code for every distinct program, vertex layout and triangle set-up it
// meets, and that code is not kept across runs: sharing one program and one
// layout keeps the first frame's compiles to one set.
const char* const vertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aJoint;
uniform mat4 uViewProj;
uniform mat4 uWorld;
uniform mat4 uSkin[32];
uniform float uSkinned;
uniform mat4 uShadowMat;
uniform float uShadowPass;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    mat4 m = uWorld;
    if (uSkinned > 0.5) m = uWorld * uSkin[int(aJoint + 0.5)];
    vec4 wp = m * vec4(aPos, 1.0);
    if (uShadowPass > 0.5) wp = uShadowMat * wp;
    vNormal = mat3(m) * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * wp;
    // Shadows sit a hair nearer than the ground they lie on. Done here rather
    // than with a polygon offset, which would need a triangle set-up of its own.
    if (uShadowPass > 0.5) gl_Position.z -= 2e-5 * gl_Position.w;
}
)";

// uMode: 0 lit, 1 unlit, 2 additive flash, 3 flat colour (shadows), 4 quad
// (texture times vertex colour; grey when the normal's x is set).
const char* const fragmentShader = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uMode;
out vec4 fragColor;
void main() {
    if (uMode == 3) { fragColor = uColor; return; }
    if (uMode == 4) {
        vec4 q = texture(uTex, vUv) * vColor;
        if (vNormal.x > 0.5) q.rgb = vec3(dot(q.rgb, vec3(0.299, 0.587, 0.114)));
        fragColor = q;
        return;
    }
    vec4 c = uColor * vColor * texture(uTex, vUv);
    if (uMode == 2) { fragColor = vec4(uColor.rgb * uColor.a, 1.0); return; }
    if (uMode == 0) {
        vec3 n = normalize(vNormal);
        float diffuse = max(dot(n, -uLightDir), 0.0);
        // Sky/ground ambient so faces turned away from the sun keep their shape.
        vec3 ambient = uAmbient * (0.8 + 0.3 * n.y);
        c.rgb *= ambient + uLightColor * diffuse;
    }
    fragColor = c;
}
)";

// Has to equal the value the fragment shader tests for its quad branch.
constexpr int QuadMode = 4;

// Meshes and quads share the vertex layout of GlRenderer::Vertex.
void SetVertexLayout(const gl::Api& api)
{
    using V = GlRenderer::Vertex;
    // The attribute calls below record the buffer bound to GL_ARRAY_BUFFER in the bound vertex
    // array, so a caller must bind both before calling this. The attribute numbers are the layout
    // locations written in the vertex shader and have to change together with them.
    const GLsizei stride = sizeof(V);
    api.EnableVertexAttribArray(0);
    api.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V, px)));
    api.EnableVertexAttribArray(1);
    api.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V, nx)));
    api.EnableVertexAttribArray(2);
    api.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V, u)));
    api.EnableVertexAttribArray(3);
    // Normalised bytes reach the shader as floats from 0 to 1: 255 becomes 1.0, so the default
    // 0xffffffff leaves the colour it multiplies unchanged.
    api.VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(V, rgba)));
    api.EnableVertexAttribArray(4);
    // The joint index travels as a float; the shader adds 0.5 and truncates, so 3.0 selects matrix
    // 3 even after a small rounding error.
    api.VertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V, joint)));
}

} // namespace

GlRenderer::GlRenderer() = default;
// If Init succeeded, its GL context must still be current here, because Shutdown makes GL calls.
GlRenderer::~GlRenderer()
{
    Shutdown();
}

// Gives milliseconds with their fraction. The steady clock does not follow changes to the system
// time, so the frame timings cannot jump.
double GlRenderer::Since(std::chrono::steady_clock::time_point t) const
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Compiles the prelude and body as one source string. The prelude goes first because a #version
// line must come before any other GLSL code. Returns a shader the caller has to delete, or 0 with
// the driver's log in error.
static GLuint Compile(const gl::Api& api, GLenum kind, const std::string& prelude, const char* body, std::string& error)
{
    GLuint s = api.CreateShader(kind);
    std::string src = prelude + body;
    const char* p = src.c_str();
    // The null length array tells GL that the string ends at its terminator. GL copies the source
    // during this call, so src may go out of scope afterwards.
    api.ShaderSource(s, 1, &p, nullptr);
    api.CompileShader(s);
    GLint ok = 0;
    api.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zero-filled, so it reads as an empty string if the driver writes nothing; a longer log
        // is cut to 2047 characters and a terminator.
        char log[2048] = {};
        api.GetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        api.DeleteShader(s);
        return 0;
    }
    return s;
}

// Compiles both stages and links them, returning a program the caller owns, or 0 with error
// filled. Each failure path deletes what was created before it.
static GLuint Link(const gl::Api& api, const std::string& prelude, const char* vs, const char* fs, std::string& error)
{
    GLuint v = Compile(api, GL_VERTEX_SHADER, prelude, vs, error);
    if (!v)
        return 0;
    GLuint f = Compile(api, GL_FRAGMENT_SHADER, prelude, fs, error);
    if (!f) {
        api.DeleteShader(v);
        return 0;
    }
    GLuint p = api.CreateProgram();
    api.AttachShader(p, v);
    api.AttachShader(p, f);
    api.LinkProgram(p);
    // Deleting an attached shader only marks it; GL keeps it until the program is deleted, so
    // nothing else has to remember the two names.
    api.DeleteShader(v);
    api.DeleteShader(f);
    GLint ok = 0;
    api.GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        api.GetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader link: ") + log;
        api.DeleteProgram(p);
        return 0;
    }
    return p;
}

// Loads the GL functions, builds the program and creates the shared objects. A call after success
// changes nothing and returns true. On failure error says which step went wrong and ready stays
// false.
bool GlRenderer::Init(gl::ProcAddressFn getProcAddress, std::string& error)
{
    if (ready)
        return true;
    if (!getProcAddress) {
        error = "no GL function loader";
        return false;
    }
    if (const char* missing = gl::LoadApi(api, getProcAddress)) {
        error = std::string("GL function ") + missing + " is not available";
        return false;
    }
    // GetString gives null when no context is current, which makes this the first point where that
    // mistake can be told from a missing function.
    const char* version = reinterpret_cast<const char*>(api.GetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(api.GetString(GL_RENDERER));
    if (!version) {
        error = "no current GL context";
        return false;
    }
    deviceName = std::string(renderer ? renderer : "?") + " / " + version;
    // OpenGL ES contexts start their version string with these words. ES fragment shaders have no
    // default float precision, so that prelude has to declare one.
    bool es = std::strstr(version, "OpenGL ES") != nullptr;
    std::string prelude
        = es ? "#version 300 es\nprecision highp float;\nprecision mediump int;\n" : "#version 330 core\n";

    meshProgram.program = Link(api, prelude, vertexShader, fragmentShader, error);
    if (!meshProgram.program)
        return false;
    auto& m = meshProgram;
    GLuint p = m.program;
    // A uniform the GLSL compiler removed gets location -1, and GL silently ignores writes to -1,
    // so these results need no check.
    m.viewProj = api.GetUniformLocation(p, "uViewProj");
    m.world = api.GetUniformLocation(p, "uWorld");
    m.skin = api.GetUniformLocation(p, "uSkin");
    m.skinned = api.GetUniformLocation(p, "uSkinned");
    m.color = api.GetUniformLocation(p, "uColor");
    m.tex = api.GetUniformLocation(p, "uTex");
    m.lightDir = api.GetUniformLocation(p, "uLightDir");
    m.lightColor = api.GetUniformLocation(p, "uLightColor");
    m.ambient = api.GetUniformLocation(p, "uAmbient");
    m.mode = api.GetUniformLocation(p, "uMode");
    m.shadowMat = api.GetUniformLocation(p, "uShadowMat");
    m.shadowPass = api.GetUniformLocation(p, "uShadowPass");

    // One white texel stands in for a missing texture: multiplying by it changes nothing, so
    // untextured draws need no shader branch.
    const std::uint32_t white = 0xffffffffu;
    api.GenTextures(1, &whiteTex);
    api.BindTexture(GL_TEXTURE_2D, whiteTex);
    api.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    // The default minifying filter expects mipmaps. With only level 0 present the texture would be
    // incomplete and would not sample as white.
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    api.GenVertexArrays(1, &quadVao);
    api.GenBuffers(1, &quadVbo);
    api.GenBuffers(1, &quadIbo);
    // The vertex array must be bound before the index buffer, because the element buffer binding
    // is stored in it. EnsureQuadIndices relies on that to reach quadIbo by binding quadVao alone.
    api.BindVertexArray(quadVao);
    api.BindBuffer(GL_ARRAY_BUFFER, quadVbo);
    api.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    SetVertexLayout(api);
    api.BindVertexArray(0);
    // Only the index buffer gets storage here; the quad vertex buffer is first sized by the frame
    // that draws quads.
    EnsureQuadIndices(1024);

    // GL errors stay recorded until they are read, so one check covers all the set-up calls above.
    if (GLenum e = api.GetError(); e != GL_NO_ERROR) {
        error = "GL error " + std::to_string(e) + " during renderer set-up";
        return false;
    }
    ready = true;
    return true;
}

// Deletes the cached and shared GL objects and needs their context current. The ready flag turns a
// second call, or one without a successful Init, into a no-op.
void GlRenderer::Shutdown()
{
    if (!ready)
        return;
    for (auto& [id, t] : textures)
        api.DeleteTextures(1, &t.tex);
    for (auto& [id, m] : meshes) {
        api.DeleteVertexArrays(1, &m.vao);
        api.DeleteBuffers(1, &m.vbo);
        api.DeleteBuffers(1, &m.ibo);
    }
    textures.clear();
    meshes.clear();
    api.DeleteTextures(1, &whiteTex);
    api.DeleteVertexArrays(1, &quadVao);
    api.DeleteBuffers(1, &quadVbo);
    api.DeleteBuffers(1, &quadIbo);
    // The quad buffers are gone with their room: a later Init starts afresh.
    quadIboCapacity = quadVboCapacity = 0;
    api.DeleteProgram(meshProgram.program);
    ready = false;
}

// Makes the index buffer cover at least the given number of quads. The indices depend only on a
// quad's position in the stream, so they are rewritten only when the buffer grows. Leaves no
// vertex array bound.
void GlRenderer::EnsureQuadIndices(std::size_t quads)
{
    if (quads <= quadIboCapacity)
        return;
    // Doubling keeps regrowth rare: from 1024, a request for 1500 gives 2048, while a request for
    // 5000 gives exactly 5000.
    std::size_t cap = std::max<std::size_t>(quadIboCapacity * 2, quads);
    std::vector<std::uint32_t> idx(cap * 6);
    for (std::size_t q = 0; q < cap; ++q) {
        // Two triangles share the diagonal from corner 0 to corner 2. Quad 1 starts at vertex 4
        // and gets indices 4, 5, 6 and 4, 6, 7.
        auto b = std::uint32_t(q * 4);
        std::uint32_t* o = &idx[q * 6];
        o[0] = b;
        o[1] = b + 1;
        o[2] = b + 2;
        o[3] = b;
        o[4] = b + 2;
        o[5] = b + 3;
    }
    api.BindVertexArray(quadVao);
    api.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    api.BindVertexArray(0);
    quadIboCapacity = cap;
}

// Returns the GL texture for an image, uploading it only when it is new or its revision or size
// differs. A null or empty image gives the white texel. That path binds nothing, so callers must
// bind the returned name themselves.
GLuint GlRenderer::TextureFor(const Image* image)
{
    if (!image || image->Empty())
        return whiteTex;
    TextureEntry& e = textures[image->Id()];
    // Stamped on cached hits as well, since Evict judges age by last use and not by upload.
    e.lastFrame = frame;
    bool fresh = e.tex == 0;
    if (fresh)
        api.GenTextures(1, &e.tex);
    api.BindTexture(GL_TEXTURE_2D, e.tex);
    if (fresh || e.revision != image->Revision() || e.width != image->Width() || e.height != image->Height()) {
        api.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // New storage is needed only for a new texture or a changed size; otherwise the pixels are
        // replaced in place.
        if (fresh || e.width != image->Width() || e.height != image->Height())
            api.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->Width(), image->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                image->Data());
        else
            api.TexSubImage2D(
                GL_TEXTURE_2D, 0, 0, 0, image->Width(), image->Height(), GL_RGBA, GL_UNSIGNED_BYTE, image->Data());
        e.revision = image->Revision();
        e.width = image->Width();
        e.height = image->Height();
        ++stats.textureUploads;
        // Pinning is decided anew at each upload, so a mark from an earlier revision does not
        // linger.
        e.pinned = false;
        e.owner.reset();
        if (image->HasPixelSource()) {
            std::weak_ptr<const Image> owner = image->weak_from_this();
            // An image not held by a shared_ptr has an expired weak pointer; it then keeps its
            // pixels, because nothing could tell Evict when the image dies. Once the pixels are
            // dropped, the entry is pinned and no longer ages out. The weak pointer does not keep
            // the image alive.
            if (!owner.expired() && image->DropPixels()) {
                e.pinned = true;
                e.owner = std::move(owner);
            }
        }
        // Makes the block below set filter and wrap after any upload, not only when the smooth
        // flag changes.
        fresh = true;
    }
    if (fresh || e.smooth != image->smooth) {
        GLint filter = image->smooth ? GL_LINEAR : GL_NEAREST;
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        e.smooth = image->smooth;
    }
    return e.tex;
}

// Returns the cached buffers for a mesh, creating or refreshing them when needed. A null mesh or
// one without indices gives null and makes no cache entry.
GlRenderer::MeshEntry* GlRenderer::MeshFor(const Mesh* mesh)
{
    if (!mesh || mesh->indices.empty())
        return nullptr;
    MeshEntry& e = meshes[mesh->Id()];
    e.lastFrame = frame;
    bool fresh = e.vao == 0;
    if (fresh) {
        api.GenVertexArrays(1, &e.vao);
        api.GenBuffers(1, &e.vbo);
        api.GenBuffers(1, &e.ibo);
        // This order lets the vertex array record the index buffer and the attribute pointers, so
        // drawing later needs only the vertex array bound.
        api.BindVertexArray(e.vao);
        api.BindBuffer(GL_ARRAY_BUFFER, e.vbo);
        api.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
        SetVertexLayout(api);
    }
    if (fresh || e.revision != mesh->Revision()) {
        // Checked in debug builds only. The loop below indexes each non-empty attribute array by
        // position number, so such an array must be as long as positions.
        assert(mesh->Validate().empty());
        const std::size_t n = mesh->positions.size();
        vertexScratch.resize(n * sizeof(Vertex));
        auto* out = reinterpret_cast<Vertex*>(vertexScratch.data());
        for (std::size_t i = 0; i < n; ++i) {
            Vector3 p = mesh->positions[i];
            // Missing attributes get defaults: normal straight up, texture coordinate zero, white
            // colour and joint 0.
            Vector3 nn = mesh->normals.empty() ? Vector3 { 0, 1, 0 } : mesh->normals[i];
            Vector2 uv = mesh->uvs.empty() ? Vector2 {} : mesh->uvs[i];
            out[i] = { p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y,
                mesh->colors.empty() ? 0xffffffffu : mesh->colors[i].ToRgba8(),
                mesh->joints.empty() ? 0.0f : float(mesh->joints[i]) };
        }
        // The vertex array brings back its index buffer but not GL_ARRAY_BUFFER, which is global
        // state and has to be bound separately.
        api.BindVertexArray(e.vao);
        api.BindBuffer(GL_ARRAY_BUFFER, e.vbo);
        api.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexScratch.size()), vertexScratch.data(), GL_STATIC_DRAW);
        api.BufferData(
            GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->indices.size() * 4), mesh->indices.data(), GL_STATIC_DRAW);
        e.indexCount = GLsizei(mesh->indices.size());
        e.revision = mesh->Revision();
        ++stats.meshUploads;
    }
    return &e;
}

// Draws one item, once per material over the same triangles. Material 0 is the base and later ones
// are overlays blended on top. In the shadow pass the item is drawn once without its materials,
// using the mode and colour the caller has set.
void GlRenderer::DrawItem(const DrawItem3D& item, bool shadowPass, bool transparentPass)
{
    MeshEntry* m = MeshFor(item.mesh);
    if (!m)
        return;
    const MeshProgram& p = meshProgram;
    api.BindVertexArray(m->vao);
    api.UniformMatrix4fv(p.world, 1, GL_FALSE, item.world.m);
    bool skinned = item.skin && item.skinCount > 0;
    api.Uniform1f(p.skinned, skinned ? 1.0f : 0.0f);
    // The shader array has 32 matrices, so MaxSkinJoints and uSkin have to change together.
    // Surplus matrices are not sent.
    if (skinned)
        api.UniformMatrix4fv(p.skin, std::min(item.skinCount, MaxSkinJoints), GL_FALSE, item.skin[0].m);
    if (shadowPass) {
        api.DrawElements(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        return;
    }
    for (int i = 0; i < item.materialCount; ++i) {
        const Material* mat = item.materials[i];
        if (!mat)
            continue;
        Color c = mat->color * item.tint;
        bool overlay = i > 0;
        // Blending can also be on in the opaque pass, because an overlay blends even when its base
        // material is solid. The tint's alpha counts too: a solid material with a tint alpha of
        // 0.5 gives c.a of 0.5 and blends.
        bool blend
            = transparentPass || overlay || mat->transparent || mat->shader == ShaderKind::AdditiveFlash || c.a < 1.0f;
        if (blend) {
            api.Enable(GL_BLEND);
            // The shader has already multiplied the flash colour by its alpha, so the source
            // factor is one. The framebuffer's alpha stays as it was.
            if (mat->shader == ShaderKind::AdditiveFlash)
                api.BlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
            else
                api.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            api.Disable(GL_BLEND);
        }
        // Overlays repeat the base's depth exactly and pass through the GL_LEQUAL test, so they
        // have no depth to add. Transparent items must not hide what is drawn after them.
        api.DepthMask(overlay || transparentPass ? GL_FALSE : GL_TRUE);
        if (mat->doubleSided)
            api.Disable(GL_CULL_FACE);
        else
            api.Enable(GL_CULL_FACE);
        int mode = mat->shader == ShaderKind::Lit ? 0 : (mat->shader == ShaderKind::AdditiveFlash ? 2 : 1);
        api.Uniform1i(p.mode, mode);
        api.Uniform4f(p.color, c.r, c.g, c.b, c.a);
        // TextureFor runs first and may bind a texture while uploading; the outer bind then
        // settles which one the draw uses, including the white texel.
        api.BindTexture(GL_TEXTURE_2D, TextureFor(mat->texture.get()));
        api.DrawElements(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }
}

// Appends four vertices in the corner order the index pattern expects. The grey flag rides in the
// normal's x, which quads do not otherwise use, so grey and coloured quads can share a batch. uv0
// belongs to corner 0 and uv1 to corner 2.
void GlRenderer::PushQuad(const Vector3 (&c)[4], Vector2 uv0, Vector2 uv1, Color color, float gray)
{
    std::uint32_t rgba = color.ToRgba8();
    quadVerts.push_back({ c[0].x, c[0].y, c[0].z, gray, 0, 0, uv0.x, uv0.y, rgba, 0 });
    quadVerts.push_back({ c[1].x, c[1].y, c[1].z, gray, 0, 0, uv1.x, uv0.y, rgba, 0 });
    quadVerts.push_back({ c[2].x, c[2].y, c[2].z, gray, 0, 0, uv1.x, uv1.y, rgba, 0 });
    quadVerts.push_back({ c[3].x, c[3].y, c[3].z, gray, 0, 0, uv0.x, uv1.y, rgba, 0 });
}

// Draws batches from first up to but not including end. The caller must have bound quadVao,
// uploaded the vertices and set projection, mode and depth state; this sets only blending, scissor
// and texture.
void GlRenderer::DrawQuadBatches(const std::vector<QuadBatch>& list, int first, int end, bool ui, int height)
{
    (void)height;
    for (int b = first; b < end; ++b) {
        const QuadBatch& q = list[std::size_t(b)];
        if (q.quadCount == 0)
            continue;
        // Quad colours leave the shader without being multiplied by alpha, so here, unlike the
        // mesh flash, the blend factor applies it.
        if (q.blend == BlendMode::Additive)
            api.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            api.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Clip rectangles are relative to the picture while the scissor counts framebuffer pixels,
        // so the picture's origin is added: with an origin of 100, a clip at 10.6 starts at 110.
        // GL rejects negative sizes, hence the clamp to zero.
        if (ui && q.clipped) {
            api.Enable(GL_SCISSOR_TEST);
            // UI pixels share GL's bottom-left origin.
            api.Scissor(originX + GLint(std::floor(q.clip.x)), originY + GLint(std::floor(q.clip.y)),
                GLsizei(std::max(0.0f, std::ceil(q.clip.width))), GLsizei(std::max(0.0f, std::ceil(q.clip.height))));
        } else {
            api.Disable(GL_SCISSOR_TEST);
        }
        api.BindTexture(GL_TEXTURE_2D, TextureFor(q.texture));
        // With an index buffer bound, the last argument is a byte offset into it: firstQuad 3
        // gives 3 * 6 * 4 = 72.
        api.DrawElements(GL_TRIANGLES, q.quadCount * 6, GL_UNSIGNED_INT,
            reinterpret_cast<void*>(std::size_t(q.firstQuad) * 6 * sizeof(std::uint32_t)));
        ++stats.drawCalls;
    }
    // A later full-window frame clears without touching the scissor state, so a clip left on would
    // confine that clear.
    api.Disable(GL_SCISSOR_TEST);
}

// The picture fills the whole framebuffer, so RenderInto takes the path without bars.
void GlRenderer::Render(const DrawList& list, int width, int height)
{
    RenderInto(list, 0, 0, width, height, width, height);
}

// Draws the list into a rectangle of the framebuffer given in pixels from the bottom left. It
// returns before touching the counters or GL when not ready or when the picture has no area.
void GlRenderer::RenderInto(
    const DrawList& list, int x, int y, int width, int height, int framebufferWidth, int framebufferHeight)
{
    originX = x;
    originY = y;
    if (!ready || width <= 0 || height <= 0)
        return;
    auto t0 = std::chrono::steady_clock::now();
    ++frame;
    stats = RenderStats {};
    // ReadPixels captures the whole framebuffer, bars included, so the framebuffer size is kept
    // and not the picture's.
    lastWidth = framebufferWidth;
    lastHeight = framebufferHeight;
    camera = &list.camera;
    viewProj = list.camera.projection * list.camera.view;

    // ---- our side: sort and build vertex streams ----
    opaque.clear();
    transparent.clear();
    sortScratch.clear();
    Vector3 eye = list.camera.Position();
    // Only the first material decides the pass. Items without a mesh or first material are left
    // out of both lists.
    for (const DrawItem3D& it : list.items) {
        if (!it.mesh || it.materialCount == 0 || !it.materials[0])
            continue;
        const Material& m = *it.materials[0];
        bool t = m.transparent || (m.color.a * it.tint.a) < 1.0f || m.shader == ShaderKind::AdditiveFlash;
        if (t)
            sortScratch.push_back({ (it.world.GetPosition() - eye).SqrLength(), &it });
        else
            opaque.push_back(&it);
    }
    // Farthest first, so nearer surfaces blend over those behind them. Squared distance gives the
    // same order without a root. It is measured to the item's origin, not to its triangles.
    std::sort(sortScratch.begin(), sortScratch.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [d, it] : sortScratch)
        transparent.push_back(it);
    stats.items = int(opaque.size() + transparent.size());

    // Shadow projection along the light onto y = shadowPlaneY (lifted a hair).
    Vector3 L = list.camera.lightDirection;
    // The projection divides by L.y, so a level or upward light is tilted down to -0.05. That
    // avoids a division by zero and limits how far shadows stretch.
    if (L.y > -0.05f)
        L.y = -0.05f;
    float py = list.camera.shadowPlaneY + 0.01f;
    shadowMatrix = Matrix4x4::Identity();
    // Each point slides along the light until y equals py. With light (1, -2, 0), a point 2 above
    // the plane moves by 2 * 0.5 = 1 in x.
    shadowMatrix.At(0, 1) = -L.x / L.y;
    shadowMatrix.At(1, 1) = 0;
    shadowMatrix.At(2, 1) = -L.z / L.y;
    shadowMatrix.At(0, 3) = L.x / L.y * py;
    shadowMatrix.At(1, 3) = py;
    shadowMatrix.At(2, 3) = L.z / L.y * py;

    quadVerts.clear();
    batches.clear();
    // The world's effects and the canvases are drawn with different
    // projections: the first canvas quad always opens a batch of its own,
    // even when it has the last effect's texture (none) and blend.
    bool splitNext = false;
    // Extends the last batch or opens a new one when texture, blend or clip differs. It must run
    // before PushQuad, since firstQuad is taken from the vertices already stored. Textures A, A, B
    // give one batch of two quads from quad 0 and one of a single quad from quad 2. Only
    // neighbours merge, which keeps the drawing order.
    auto addToBatch = [&](const Image* tex, BlendMode blend, bool clipped, Rect clip) {
        if (splitNext || batches.empty() || batches.back().texture != tex || batches.back().blend != blend
            || batches.back().clipped != clipped || (clipped && !(batches.back().clip == clip))) {
            QuadBatch b;
            b.firstQuad = int(quadVerts.size() / 4);
            b.texture = tex;
            b.blend = blend;
            b.clipped = clipped;
            b.clip = clip;
            batches.push_back(b);
            splitNext = false;
        }
        ++batches.back().quadCount;
    };
    for (const WorldQuad& q : list.effects) {
        // Empty images count as no texture, so they can share a batch with untextured quads
        // instead of splitting it.
        addToBatch(q.texture && !q.texture->Empty() ? q.texture : nullptr, q.blend, false, {});
        PushQuad(q.corners, q.uv0, q.uv1, q.color, 0);
    }
    // Marks where the effect batches stop and the UI batches begin; the two ranges are drawn
    // separately below.
    const int effectBatches = int(batches.size());
    stats.effectQuads = int(list.effects.size());
    std::vector<int> canvasEnds;
    splitNext = true;
    for (const UiCanvas& canvas : list.Canvases()) {
        for (const UiQuad& q : canvas.quads) {
            // Clip numbers start at 1 and 0 means none, so clip 1 reads clips[0]. A number past
            // the end is treated as unclipped.
            bool clipped = q.clip > 0 && q.clip <= int(canvas.clips.size());
            Rect clip = clipped ? canvas.clips[std::size_t(q.clip - 1)] : Rect {};
            if (clipped && (clip.width <= 0 || clip.height <= 0))
                continue; // fully clipped
            addToBatch(q.texture && !q.texture->Empty() ? q.texture : nullptr, BlendMode::Alpha, clipped, clip);
            const Rect& r = q.rect;
            // Corners run top left, top right, bottom right, bottom left with y pointing up, which
            // puts uv0 at the top left.
            Vector3 c[4] = { { r.x, r.y + r.height, 0 }, { r.x + r.width, r.y + r.height, 0 },
                { r.x + r.width, r.y, 0 }, { r.x, r.y, 0 } };
            if (q.rotation != 0) {
                float a = q.rotation * Deg2Rad, cs = std::cos(a), sn = std::sin(a);
                for (Vector3& v : c) {
                    // Turns each corner around the pivot, anticlockwise for positive degrees: at
                    // 90, an offset of (1, 0) becomes (0, 1).
                    float dx = v.x - q.pivot.x, dy = v.y - q.pivot.y;
                    v = { q.pivot.x + dx * cs - dy * sn, q.pivot.y + dx * sn + dy * cs, 0 };
                }
            }
            PushQuad(c, q.uv0, q.uv1, q.color, q.gray ? 1.0f : 0.0f);
            ++stats.uiQuads;
        }
    }
    stats.prepareMs = Since(t0);

    // ---- GL submission ----
    auto t1 = std::chrono::steady_clock::now();
    bool letterboxed = x != 0 || y != 0 || width != framebufferWidth || height != framebufferHeight;
    if (letterboxed) {
        // The bars outside the picture are black.
        api.Disable(GL_SCISSOR_TEST);
        api.Viewport(0, 0, framebufferWidth, framebufferHeight);
        api.ClearColor(0, 0, 0, 1);
        api.Clear(GL_COLOR_BUFFER_BIT);
        // Clear ignores the viewport but obeys the scissor, so without this the second clear would
        // paint the bars in the camera's colour.
        api.Enable(GL_SCISSOR_TEST);
        api.Scissor(x, y, width, height);
    }
    api.Viewport(x, y, width, height);
    // Clear also obeys the depth and stencil write masks, so both must be open before it.
    api.DepthMask(GL_TRUE);
    api.StencilMask(0xff);
    api.ClearColor(list.camera.clearColor.r, list.camera.clearColor.g, list.camera.clearColor.b, 1.0f);
    api.ClearStencil(0);
    api.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (letterboxed)
        api.Disable(GL_SCISSOR_TEST);
    api.Enable(GL_DEPTH_TEST);
    api.DepthFunc(GL_LEQUAL);
    api.CullFace(GL_BACK);
    // Mesh front faces are counter-clockwise seen from outside through a
    // rotation-only view. The camera's view also flips z (the left-handed
    // world into GL's right-handed view space, Camera::ViewMatrix); that
    // reflection has a negative determinant and makes front faces clockwise.
    const float* v = list.camera.view.m;
    // Determinant of the view's upper 3x3 part, read in column order. A view that only flips z has
    // 1, 1, -1 on the diagonal, giving -1 and clockwise fronts.
    const float det = v[0] * (v[5] * v[10] - v[9] * v[6]) - v[4] * (v[1] * v[10] - v[9] * v[2])
        + v[8] * (v[1] * v[6] - v[5] * v[2]);
    api.FrontFace(det < 0 ? GL_CW : GL_CCW);
    api.Enable(GL_CULL_FACE);
    api.ActiveTexture(GL_TEXTURE0);

    const MeshProgram& mp = meshProgram;
    api.UseProgram(mp.program);
    api.UniformMatrix4fv(mp.viewProj, 1, GL_FALSE, viewProj.m);
    Vector3 ld = Normalize(list.camera.lightDirection);
    api.Uniform3f(mp.lightDir, ld.x, ld.y, ld.z);
    api.Uniform3f(mp.lightColor, list.camera.lightColor.r, list.camera.lightColor.g, list.camera.lightColor.b);
    api.Uniform3f(mp.ambient, list.camera.ambientColor.r, list.camera.ambientColor.g, list.camera.ambientColor.b);
    // The sampler reads unit 0, the unit made active above, so later BindTexture calls reach the
    // shader without further set-up.
    api.Uniform1i(mp.tex, 0);
    api.Uniform1f(mp.shadowPass, 0);
    api.UniformMatrix4fv(mp.shadowMat, 1, GL_FALSE, shadowMatrix.m);
    for (const DrawItem3D* it : opaque)
        DrawItem(*it, false, false);

    // Shadows: each pixel darkened once (stencil), under everything drawn later.
    if (list.camera.shadowColor.a > 0) {
        bool any = false;
        for (const DrawItem3D& it : list.items)
            any = any || it.castShadow;
        if (any) {
            const Color& sc = list.camera.shadowColor;
            // Mode and colour are set once for all casters, because the shadow branch of DrawItem
            // returns before it would change them.
            api.Uniform1f(mp.shadowPass, 1);
            api.Uniform1i(mp.mode, 3);
            api.Uniform4f(mp.color, sc.r, sc.g, sc.b, sc.a);
            api.Enable(GL_BLEND);
            api.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            api.DepthMask(GL_FALSE);
            // Flattening can turn a triangle's winding either way, so culling would leave holes in
            // the shadow.
            api.Disable(GL_CULL_FACE);
            api.Enable(GL_STENCIL_TEST);
            // The stencil was cleared to 0. The first shadow fragment to pass raises it to 1 and
            // overlapping ones then fail, so two shadows do not darken a pixel twice. A fragment
            // that fails the depth test leaves the stencil alone.
            api.StencilFunc(GL_EQUAL, 0, 0xff);
            api.StencilOp(GL_KEEP, GL_KEEP, GL_INCR);
            // Walks the full list and not the sorted ones, so transparent items cast shadows too.
            for (const DrawItem3D& it : list.items)
                if (it.castShadow)
                    DrawItem(it, true, false);
            api.Disable(GL_STENCIL_TEST);
            // Left on, this would flatten the transparent items and quads too. Blend, cull and
            // depth writes need no reset, as DrawItem sets them per material.
            api.Uniform1f(mp.shadowPass, 0);
        }
    }
    for (const DrawItem3D* it : transparent)
        DrawItem(*it, false, true);

    // Effect and UI quads share one vertex upload.
    if (!quadVerts.empty()) {
        // Has to come before the bind below, because growing the indices leaves no vertex array
        // bound.
        EnsureQuadIndices(quadVerts.size() / 4);
        api.BindVertexArray(quadVao);
        api.BindBuffer(GL_ARRAY_BUFFER, quadVbo);
        std::size_t bytes = quadVerts.size() * sizeof(Vertex);
        // Capacity at least doubles when it is too small, so a slowly rising quad count does not
        // resize the buffer every frame.
        if (bytes > quadVboCapacity) {
            quadVboCapacity = std::max(bytes, quadVboCapacity * 2);
            api.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(quadVboCapacity), nullptr, GL_STREAM_DRAW);
        } else {
            // Orphan last frame's storage so the driver need not wait for it.
            api.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(quadVboCapacity), nullptr, GL_STREAM_DRAW);
        }
        api.BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), quadVerts.data());
        // Quads are in world or screen space already; the 3D passes left the
        // program bound.
        const Matrix4x4 identity = Matrix4x4::Identity();
        // The identity also passes the normal through unchanged, and the shader reads the grey
        // flag from it. Skinning must be off as well, since the last mesh may have left it on.
        api.UniformMatrix4fv(mp.world, 1, GL_FALSE, identity.m);
        api.Uniform1f(mp.skinned, 0);
        api.Uniform1i(mp.mode, QuadMode);
        api.Enable(GL_BLEND);
        api.Disable(GL_CULL_FACE);
        if (effectBatches > 0) {
            api.UniformMatrix4fv(mp.viewProj, 1, GL_FALSE, viewProj.m);
            // Effects are hidden by nearer meshes but write no depth, so they do not cut into each
            // other.
            api.Enable(GL_DEPTH_TEST);
            api.DepthMask(GL_FALSE);
            DrawQuadBatches(batches, 0, effectBatches, false, height);
        }
        if (int(batches.size()) > effectBatches) {
            // One unit is one pixel of the picture, with the origin at its bottom left. Without a
            // depth test, later UI quads simply cover earlier ones.
            Matrix4x4 ortho = Matrix4x4::Ortho(0, float(width), 0, float(height), -1, 1);
            api.UniformMatrix4fv(mp.viewProj, 1, GL_FALSE, ortho.m);
            api.Disable(GL_DEPTH_TEST);
            DrawQuadBatches(batches, effectBatches, int(batches.size()), true, height);
        }
    }
    api.BindVertexArray(0);
    api.DepthMask(GL_TRUE);
    api.Disable(GL_BLEND);
    // Runs after the draws, so entries used in this frame already carry the current number.
    if (frame % 60 == 0)
        Evict();
    // Measures the time spent issuing GL calls; the GPU may still be working on them.
    stats.glMs = Since(t1);
}

// Deletes the GL objects of cache entries that are no longer needed and removes the entries.
// Erasing returns the next iterator, so the loops advance by hand only when they keep an entry.
void GlRenderer::Evict()
{
    // With a limit of 1 at frame 120, an entry last used in 119 stays and one from 118 goes.
    // Values below 1 count as 1. As the sweep comes every 60 frames, an entry may outlive the
    // limit by up to 59 frames.
    auto old = [&](std::uint64_t last) { return frame - last > std::uint64_t(std::max(1, evictAfterFrames)); };
    for (auto it = textures.begin(); it != textures.end();) {
        // A pinned texture ignores its age and goes only once its image has been destroyed.
        if (it->second.pinned ? it->second.owner.expired() : old(it->second.lastFrame)) {
            api.DeleteTextures(1, &it->second.tex);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (old(it->second.lastFrame)) {
            api.DeleteVertexArrays(1, &it->second.vao);
            api.DeleteBuffers(1, &it->second.vbo);
            api.DeleteBuffers(1, &it->second.ibo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

// Copies the last rendered framebuffer into out, top row first. Call it before the buffers are
// swapped, as the back buffer's contents are undefined after that. It returns false if nothing has
// been rendered yet.
bool GlRenderer::ReadPixels(Image& out)
{
    if (!ready || lastWidth <= 0 || lastHeight <= 0)
        return false;
    out.Resize(lastWidth, lastHeight);
    std::vector<std::uint8_t> raw(std::size_t(lastWidth) * std::size_t(lastHeight) * 4);
    api.PixelStorei(GL_PACK_ALIGNMENT, 1);
    api.ReadPixels(0, 0, lastWidth, lastHeight, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL keeps an error until it is read, so one raised by an earlier call also counts here. By
    // this point out already has its new size.
    if (api.GetError() != GL_NO_ERROR)
        return false;
    const std::size_t row = std::size_t(lastWidth) * 4;
    // GL delivers the bottom row first, so the rows are reversed: at height 3, output row 0 comes
    // from raw row 2.
    for (int y = 0; y < lastHeight; ++y)
        std::memcpy(out.Data() + std::size_t(y) * row, raw.data() + std::size_t(lastHeight - 1 - y) * row, row);
    out.MarkChanged();
    return true;
}

// Reads the framebuffer back and writes it as a PNG; on failure error tells reading from writing.
bool GlRenderer::SaveScreenshot(const std::string& path, std::string& error)
{
    Image img;
    if (!ReadPixels(img)) {
        error = "cannot read the frame buffer";
        return false;
    }
    // Opaque output: the window's alpha channel is not part of the picture.
    for (std::size_t i = 3; i < img.Pixels().size(); i += 4)
        img.Pixels()[i] = 255;
    // The last argument is the length of a row in bytes, four per pixel without padding. A result
    // of zero means the file was not written.
    if (!stbi_write_png(path.c_str(), img.Width(), img.Height(), 4, img.Data(), img.Width() * 4)) {
        error = "cannot write \"" + path + "\"";
        return false;
    }
    return true;
}

} // namespace engine
