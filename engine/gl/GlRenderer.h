#pragma once
// Draws a DrawList with OpenGL 3.3 core (GLSL kept to the GLES 3.0 subset).
// Owns the GPU copies of meshes and images, keyed by their resource id and
// re-uploaded when their revision changes; copies unused for a few seconds
// of frames are freed. An image that can read its pixels again (a bundle
// sprite, Image::SetPixelSource) drops its CPU copy once uploaded; its GPU
// copy then stays until the image itself is gone, so a picture shown now and
// then is not decoded again. Main thread only, with the window's context
// current.
// Draw order: opaque 3D items (each material is one pass over the mesh,
// later passes blend over the first), planar shadows, transparent 3D items
// back to front, world effect quads, then UI canvases in order.
#include "engine/gl/GlApi.h"
#include "engine/render/Mesh.h"
#include "engine/render/Render.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct RenderStats {
    int drawCalls = 0;
    int items = 0;
    int effectQuads = 0;
    int uiQuads = 0;
    int textureUploads = 0;
    int meshUploads = 0;
    // CPU milliseconds of the last Render(): our own work (sorting, vertex
    // building, cache bookkeeping) and time spent inside GL calls.
    double prepareMs = 0;
    double glMs = 0;
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Loads GL functions, compiles the shaders. False with `error` when the
    // context is missing or too old.
    bool Init(gl::ProcAddressFn getProcAddress, std::string& error);
    // Frees every GPU object; call before the context goes away.
    void Shutdown();
    bool IsReady() const { return ready; }
    // GL_RENDERER / GL_VERSION strings.
    const std::string& DeviceName() const { return deviceName; }

    // Draws into the default framebuffer, `width` x `height` pixels.
    void Render(const DrawList& list, int width, int height);
    // Letterboxing: draws the `width` x `height` picture with its bottom-left
    // corner at (x, y) of a framebuffer framebufferWidth x framebufferHeight
    // pixels; the rest of the framebuffer is cleared to black.
    void RenderInto(
        const DrawList& list, int x, int y, int width, int height, int framebufferWidth, int framebufferHeight);
    // The last frame's pixels, the whole framebuffer (call before swapping
    // buffers), top row first.
    bool ReadPixels(Image& out);
    // Writes ReadPixels() as a PNG file.
    bool SaveScreenshot(const std::string& path, std::string& error);

    const RenderStats& Stats() const { return stats; }

    // The one vertex layout of meshes and quads (40 bytes). Quads keep their
    // grey flag in the normal's x (0 or 1) and use no joint.
    struct Vertex {
        float px, py, pz, nx, ny, nz, u, v;
        std::uint32_t rgba;
        float joint;
    };
    static_assert(sizeof(Vertex) == 40);
    std::size_t CachedTextureCount() const { return textures.size(); }
    std::size_t CachedMeshCount() const { return meshes.size(); }
    // Frames an unused GPU copy survives.
    int evictAfterFrames = 180;

private:
    struct TextureEntry {
        GLuint tex = 0;
        std::uint32_t revision = 0;
        int width = 0, height = 0;
        bool smooth = true;
        std::uint64_t lastFrame = 0;
        // Set when the image dropped its CPU copy: the GPU copy is the only
        // one at hand and lives as long as the image.
        bool pinned = false;
        std::weak_ptr<const Image> owner;
    };
    struct MeshEntry {
        GLuint vao = 0, vbo = 0, ibo = 0;
        std::uint32_t revision = 0;
        GLsizei indexCount = 0;
        std::uint64_t lastFrame = 0;
    };
    struct QuadBatch {
        int firstQuad = 0, quadCount = 0;
        const Image* texture = nullptr;
        BlendMode blend = BlendMode::Alpha;
        bool clipped = false;
        Rect clip;
    };
    // The one program and its uniform locations.
    struct MeshProgram {
        GLuint program = 0;
        GLint viewProj = -1, world = -1, skin = -1, skinned = -1, color = -1, tex = -1, lightDir = -1, lightColor = -1,
              ambient = -1, mode = -1, shadowMat = -1, shadowPass = -1;
    };
    GLuint TextureFor(const Image* image);
    MeshEntry* MeshFor(const Mesh* mesh);
    void DrawItem(const DrawItem3D& item, bool shadowPass, bool transparentPass);
    void PushQuad(const Vector3 (&corners)[4], Vector2 uv0, Vector2 uv1, Color color, float gray);
    void DrawQuadBatches(const std::vector<QuadBatch>& batches, int firstBatch, int endBatch, bool ui, int height);
    void EnsureQuadIndices(std::size_t quads);
    void Evict();
    double Since(std::chrono::steady_clock::time_point t) const;

    gl::Api api;
    bool ready = false;
    std::string deviceName;
    MeshProgram meshProgram;
    GLuint whiteTex = 0;
    GLuint quadVao = 0, quadVbo = 0, quadIbo = 0;
    std::size_t quadIboCapacity = 0, quadVboCapacity = 0;
    std::unordered_map<std::uint64_t, TextureEntry> textures;
    std::unordered_map<std::uint64_t, MeshEntry> meshes;
    std::uint64_t frame = 0;
    int lastWidth = 0, lastHeight = 0; // framebuffer
    int originX = 0, originY = 0; // of the picture in the framebuffer

    // Per-frame scratch, kept for its capacity.
    std::vector<const DrawItem3D*> opaque, transparent;
    std::vector<std::pair<float, const DrawItem3D*>> sortScratch;
    std::vector<Vertex> quadVerts;
    std::vector<QuadBatch> batches;
    std::vector<std::uint8_t> vertexScratch;
    Matrix4x4 viewProj, shadowMatrix;
    const CameraData* camera = nullptr;
    RenderStats stats;
};

} // namespace engine
