/*
 * Turns the raw bytes of bundle entries into engine objects and shares each one among its callers.
 * Every typed load goes through one template, which resolves the name, consults the cache and the
 * set of failed keys, reads the bytes and only then runs the decoder it was given. A decoder
 * reports failure by returning null with a message or by throwing, and the template does the
 * logging. Sprites and controllers reach back into the bundle later, for pixels and for clips. The
 * built-in pack is one process-wide bundle, opened lazily and shared through function-local
 * statics.
 */
#include "engine/assets/BundleAssets.h"

#include "engine/core/LoadReport.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Reflection.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

#include <cstring>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace engine {
namespace {

// Counts successful opens only and is never lowered, so it is not the number of bundles alive now.
int& OpenCounter()
{
    static int count = 0;
    return count;
}

} // namespace

std::shared_ptr<AssetBundle> AssetBundle::Open(const std::string& path, std::string* error)
{
    BundleOpenResult opened = BundleFile::Open(path);
    if (!opened) {
        if (error)
            *error = opened.error;
        return nullptr;
    }
    ++OpenCounter();
    // The constructor is private, so std::make_shared cannot reach it and the object is created
    // with new here.
    return std::shared_ptr<AssetBundle>(new AssetBundle(std::move(opened.bundle)));
}

int AssetBundle::OpenCount()
{
    return OpenCounter();
}

// Shared path of all typed loads. A missing entry returns null without a trace, while a read or
// decode failure is remembered in `failed` for the life of this bundle. T may be const, and the
// cache holds every type as const void, so the key's kind is what makes the cast back to T valid:
// one kind must always be loaded as the same type.
template <class T>
std::shared_ptr<T> AssetBundle::Load(std::string_view name, AssetKind kind,
    const std::function<std::shared_ptr<T>(std::string&, const std::string&, std::string&)>& decode)
{
    const BundleEntry* entry = file->Find(name, kind);
    if (!entry)
        return nullptr;
    // Keyed by the entry's own name, not the caller's spelling: "level.json" and "level" both
    // resolve to the text "level" and share one object.
    auto key = std::make_pair(entry->name, kind);
    if (auto it = cache.find(key); it != cache.end())
        return std::static_pointer_cast<T>(std::const_pointer_cast<void>(it->second));
    if (failed.count(key))
        return nullptr; // reported when it failed
    std::string what = "bundle '" + file->Name() + "': " + AssetKindName(kind) + " '" + entry->name + "'";
    std::optional<std::string> bytes = file->Read(entry->name, kind); // logs damage itself
    // The entry exists, so no bytes here means damage that Read has already logged; a second
    // message would only repeat it.
    if (!bytes) {
        failed.insert(key);
        LoadReport::Add(what);
        return nullptr;
    }
    std::string problem;
    std::string where = file->Name() + ":" + entry->name;
    std::shared_ptr<T> object;
    // Both kinds of exception become a message with `object` left null, so they take the same
    // failure path below as a decoder that returned null.
    try {
        object = decode(*bytes, where, problem);
    } catch (const DataError& e) {
        problem = e.what();
    } catch (const nlohmann::json::exception& e) {
        problem = e.what();
    }
    if (!object) {
        failed.insert(key);
        LoadReport::Add(what);
        LogError(what + " cannot be loaded: " + problem);
        return nullptr;
    }
    ++decodeCount;
    // Stored only after decoding is complete. A decoder may itself call Load and add other
    // entries, so no cache iterator is held across the decode call.
    cache.emplace(std::move(key), object);
    return object;
}

std::size_t AssetBundle::ReleaseUnused()
{
    std::size_t released = 0;
    // A controller holds its clips: letting go of it can leave its clips
    // unused in turn, so go round until nothing more goes.
    for (bool more = true; more;) {
        more = false;
        for (auto it = cache.begin(); it != cache.end();) {
            // A use count of 1 is the cache's own reference. Example: clip "a" is held only by
            // controller "b", which nobody else holds. The first pass keeps "a" (count 2) and
            // drops "b", the second drops "a", the third finds nothing, and the result is 2.
            if (it->first.second != AssetKind::Template && it->second.use_count() == 1) {
                it = cache.erase(it);
                ++released;
                more = true;
            } else {
                ++it;
            }
        }
    }
    return released;
}

// Hands out the cached tree itself, not a copy, so a change made through the pointer is seen by
// everyone who loads this template.
std::shared_ptr<Node> AssetBundle::LoadTemplate(std::string_view name)
{
    return Load<Node>(
        name, AssetKind::Template, [](std::string& bytes, const std::string& where, std::string& problem) {
            try {
                return LoadTreeFromText(bytes, where);
            } catch (const DataError& e) {
                problem = e.what();
                return std::shared_ptr<Node>();
            }
        });
}

std::shared_ptr<const Image> AssetBundle::LoadSprite(std::string_view name)
{
    // Looked up ahead of Load to get the entry's own name for the later re-read. With no entry the
    // name is merely a filler, since Load then returns null before decoding.
    const BundleEntry* entry = file->Find(name, AssetKind::Sprite);
    std::string spriteName = entry ? entry->name : std::string(name);
    return Load<const Image>(
        name, AssetKind::Sprite, [&](std::string& bytes, const std::string& where, std::string& problem) {
            auto image = std::make_shared<Image>();
            if (!DecodePng(bytes, *image, problem))
                return std::shared_ptr<const Image>();
            // The PNG stays in the bundle: once the renderer has the pixels
            // on the GPU the decoded copy can go and come back from there.
            image->SetPixelSource([bundle = file, spriteName, where](std::vector<std::uint8_t>& out) {
                std::optional<std::string> again = bundle->Read(spriteName, AssetKind::Sprite); // logs damage
                Image decoded;
                std::string error;
                if (!again)
                    return false;
                if (!DecodePng(*again, decoded, error)) {
                    LogError("sprite '" + where + "' cannot be decoded again: " + error);
                    return false;
                }
                out = std::move(decoded.Pixels());
                return true;
            });
            return std::shared_ptr<const Image>(std::move(image));
        });
}

std::shared_ptr<const AudioClip> AssetBundle::LoadAudioClip(std::string_view name)
{
    const BundleEntry* entry = file->Find(name, AssetKind::AudioClip);
    std::string clipName = entry ? entry->name : std::string(name);
    return Load<const AudioClip>(
        name, AssetKind::AudioClip, [&](std::string& bytes, const std::string&, std::string& problem) {
            // A WAV file starts with "RIFF", a four-byte size and "WAVE". Only the two tags are
            // checked here; the sample data is passed on undecoded.
            if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
                problem = "not a WAV file";
                return std::shared_ptr<const AudioClip>();
            }
            auto clip = std::make_shared<AudioClip>();
            clip->name = clipName;
            clip->bytes = std::make_shared<const std::string>(std::move(bytes));
            return std::shared_ptr<const AudioClip>(std::move(clip));
        });
}

// Any content is accepted, so an empty text asset gives a non-null pointer to an empty string,
// distinct from the null of a missing one.
std::shared_ptr<const std::string> AssetBundle::LoadText(std::string_view name)
{
    return Load<const std::string>(name, AssetKind::Text, [](std::string& bytes, const std::string&, std::string&) {
        return std::make_shared<const std::string>(std::move(bytes));
    });
}

std::shared_ptr<const std::string> AssetBundle::LoadFont(std::string_view name)
{
    return Load<const std::string>(
        name, AssetKind::Font, [](std::string& bytes, const std::string&, std::string& problem) {
            // Only the length is checked; the bytes are not parsed as a font here.
            if (bytes.size() < 12) {
                problem = "too short for a font file";
                return std::shared_ptr<const std::string>();
            }
            return std::make_shared<const std::string>(std::move(bytes));
        });
}

std::shared_ptr<const Material> AssetBundle::LoadMaterial(std::string_view name)
{
    return Load<const Material>(
        name, AssetKind::Material, [](std::string& bytes, const std::string& where, std::string& problem) {
            auto m = std::make_shared<Material>();
            if (!ParseMaterial(where, bytes, *m, problem))
                return std::shared_ptr<const Material>();
            // `where` is "bundle:asset", so a material without a name of its own in "props:Wood"
            // becomes "Wood".
            if (m->name.empty())
                m->name = where.substr(where.find(':') + 1);
            return std::shared_ptr<const Material>(std::move(m));
        });
}

std::shared_ptr<const ModelAsset> AssetBundle::LoadModel(std::string_view name)
{
    return Load<const ModelAsset>(
        name, AssetKind::Model, [](std::string& bytes, const std::string& where, std::string& problem) {
            auto m = std::make_shared<ModelAsset>();
            if (!ParseModel(where, bytes, *m, problem))
                return std::shared_ptr<const ModelAsset>();
            if (m->name.empty())
                m->name = where.substr(where.find(':') + 1);
            return std::shared_ptr<const ModelAsset>(std::move(m));
        });
}

std::shared_ptr<const AnimationClip> AssetBundle::LoadAnimationClip(std::string_view name)
{
    return Load<const AnimationClip>(
        name, AssetKind::AnimationClip, [](std::string& bytes, const std::string& where, std::string& problem) {
            auto c = std::make_shared<AnimationClip>();
            if (!ParseAnimationClip(where, bytes, *c, problem))
                return std::shared_ptr<const AnimationClip>();
            return std::shared_ptr<const AnimationClip>(std::move(c));
        });
}

std::shared_ptr<const AnimatorController> AssetBundle::LoadAnimatorController(std::string_view name)
{
    // Clips are resolved from this bundle, so a controller is ready to play.
    return Load<const AnimatorController>(name, AssetKind::AnimatorController,
        [this](std::string& bytes, const std::string& where, std::string& problem) {
            auto c = std::make_shared<AnimatorController>();
            if (!ParseAnimatorController(where, bytes, *c, problem))
                return std::shared_ptr<const AnimatorController>();
            // Each clip goes through the normal cached load, so controllers naming the same clip
            // share one object. Clips loaded before a failed resolve stay cached.
            auto clip = [this](const std::string& clipName) { return LoadAnimationClip(clipName); };
            if (!ResolveClips(*c, clip, problem))
                return std::shared_ptr<const AnimatorController>();
            return std::shared_ptr<const AnimatorController>(std::move(c));
        });
}

namespace {
// Every chunk's stated length must fit in the bytes that follow it: the PNG
// decoder reserves a chunk's length before it reads the chunk, so one damaged
// length field would otherwise ask for up to 4 GB.
bool PngChunksFit(std::string_view bytes, std::string& error)
{
    std::size_t at = 8; // after the signature
    while (at + 8 <= bytes.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        // The length is big-endian: bytes 00 00 01 00 give 256. Widening to 64 bits first keeps
        // the shifts and the +12 below from overflowing.
        std::uint64_t length = std::uint64_t(p[0]) << 24 | std::uint64_t(p[1]) << 16 | std::uint64_t(p[2]) << 8 | p[3];
        // A chunk takes 12 bytes besides its data: length, type and CRC, four each. With 100 bytes
        // in all, a chunk at 33 claiming 1000 needs 1012 but has 67, and the message reports 59,
        // the bytes after length and type.
        if (length + 12 > bytes.size() - at) {
            error = "PNG chunk at byte " + std::to_string(at) + " claims " + std::to_string(length)
                + " bytes, the file has "
                + std::to_string(bytes.size() - at - std::min<std::size_t>(8, bytes.size() - at));
            return false;
        }
        if (std::string_view(bytes.data() + at + 4, 4) == "IEND")
            return true;
        at += std::size_t(length) + 12;
    }
    // Fewer than 8 bytes are left and no IEND was seen; judging such a file is left to the
    // decoder.
    return true;
}
} // namespace

bool DecodePng(std::string_view bytes, Image& out, std::string& error)
{
    if (!PngChunksFit(bytes, error))
        return false;
    // stb_image takes the length as an int, so a larger size would not survive the casts below.
    if (bytes.size() > std::size_t(INT32_MAX)) {
        error = "PNG too large";
        return false;
    }
    int width = 0, height = 0, channels = 0;
    // The header's size is checked before any pixel memory is taken: a
    // damaged header must not ask for gigabytes.
    if (stbi_info_from_memory(
            reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), &width, &height, &channels)
        && (width > MaxSpriteSide || height > MaxSpriteSide)) {
        error = "PNG of " + std::to_string(width) + "x" + std::to_string(height) + " pixels, more than "
            + std::to_string(MaxSpriteSide) + " on a side";
        return false;
    }
    // The final 4 asks for RGBA whatever the file holds, which is why the copy below uses four
    // bytes per pixel. `out` is not touched until decoding has succeeded.
    unsigned char* pixels = stbi_load_from_memory(
        reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), &width, &height, &channels, 4);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        error = std::string("not a readable PNG (") + (reason ? reason : "unknown") + ")";
        return false;
    }
    out.Resize(width, height);
    std::memcpy(out.Data(), pixels, std::size_t(width) * std::size_t(height) * 4);
    stbi_image_free(pixels);
    out.MarkChanged();
    return true;
}

namespace {
std::shared_ptr<AssetBundle>& BuiltinRef()
{
    static std::shared_ptr<AssetBundle> pack;
    return pack;
}
// Holds the scene load count at the last failed open; -1 stands for no failure.
int& BuiltinFailedAtSceneLoad()
{
    static int sceneLoad = -1;
    return sceneLoad;
}
} // namespace

std::shared_ptr<AssetBundle> BuiltinResources()
{
    std::shared_ptr<AssetBundle>& pack = BuiltinRef();
    // A pack that failed is tried again once per scene load, not on every call.
    int& failedAtSceneLoad = BuiltinFailedAtSceneLoad();
    // After a failure at count 3, calls return null at once until SceneLoadCount() differs from 3.
    if (!pack && failedAtSceneLoad == SceneLoadCount())
        return nullptr;
    if (!pack) {
        std::string error;
        pack = AssetBundle::Open(DataDir() + "/builtin", &error);
        if (!pack) {
            failedAtSceneLoad = SceneLoadCount();
            if (LoadReport::Add("bundle 'builtin'"))
                LogError("Built-in resources cannot be opened: " + error);
        }
    }
    return pack;
}

// Drops only this reference, so callers still holding the pack keep it alive. Clearing the failure
// mark lets the next call open at once.
void ResetBuiltinResources()
{
    BuiltinRef().reset();
    BuiltinFailedAtSceneLoad() = -1;
}

} // namespace engine
