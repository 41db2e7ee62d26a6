/*
 * Checks the parts of the engine that run without a window or a sound device: material parsing,
 * the draw list, images, the silent audio backend, the peak limiter and per-frame input. Each test
 * builds its own objects, so the tests do not depend on each other's order. Within a test one
 * object usually goes through a sequence of steps, and later expectations rest on what the earlier
 * steps left behind, such as a read count or a list of played clips.
 */
#include "engine/render/Render.h"

#include "engine/core/Audio.h"
#include "engine/core/FrameInput.h"

#include <cmath>
#include <gtest/gtest.h>
#include <utility>

using namespace engine;

namespace {

TEST(Material, ParsesAllFieldsAndNamesTheFieldOnBadData)
{
    Material m;
    std::string error;
    ASSERT_TRUE(ParseMaterial(
        "DamageMat", R"({"shader":"additive","color":[1.0,0.3,0.25,0.5],"texture":"Fx/Spark"})", m, error))
        << error;
    EXPECT_EQ(m.shader, ShaderKind::AdditiveFlash);
    EXPECT_EQ(m.color, (Color { 1.0f, 0.3f, 0.25f, 0.5f }));
    EXPECT_EQ(m.textureName, "Fx/Spark");
    // Eight hex digits carry an alpha as well: 0x80 is 128, so alpha comes out as 128/255, about
    // 0.502. All four pairs are equal here, so this says nothing about their order.
    ASSERT_TRUE(ParseMaterial("UIGray", R"({"shader":"ui","color":"#80808080"})", m, error)) << error;
    EXPECT_NEAR(m.color.a, 128 / 255.0f, 1e-6f);

    // Each row must fail for its own reason. The two large numbers take different paths: 1e400
    // overflows even a double, so the JSON parser refuses it, while 1e39 parses but exceeds the
    // largest float, about 3.4e38, and is refused as a field value.
    struct Bad {
        const char* json;
        // Only the start of the message: material name, then the field where there is one, then
        // the reason.
        const char* expected;
    } bad[] = { { R"({"shader":"glow"})", "UIGray: shader: unknown shader \"glow\"" },
        { R"({"color":[1,2]})", "UIGray: color: expected [r, g, b]" },
        { R"({"color":"#12345"})", "UIGray: color: expected \"#rrggbb\"" },
        { R"({"colour":[1,1,1]})", "UIGray: colour: unknown field" }, { R"({"shader":)", "UIGray: not valid JSON" },
        { R"({"color":[1e400,0,0]})", "UIGray: not valid JSON (number overflow" },
        { R"({"color":[1e39,0,0]})", "UIGray: color[0]: 1e+39 is out of range" },
        { R"({"transparent":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
            "UIGray: not valid JSON (nested deeper" } };
    for (const Bad& b : bad) {
        EXPECT_FALSE(ParseMaterial("UIGray", b.json, m, error));
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. Text after the expected part, such as the parser's details, is free to
        // change.
        EXPECT_EQ(error.rfind(b.expected, 0), 0u) << error;
    }
    Material shared;
    shared.color = Color::Red();
    Material copy = shared;
    copy.color = Color::Blue();
    EXPECT_EQ(shared.color, Color::Red()) << "copies are independent";
}

TEST(DrawList, ClearKeepsCanvasStorageAndBillboardsFaceTheCamera)
{
    DrawList list;
    // The eye sits 10 units from the origin on the -z side; the billboard below is placed at the
    // origin.
    list.camera.view = Matrix4x4::LookAt({ 0, 0, -10 }, { 0, 0, 0 });
    UiCanvas& c = list.AddCanvas();
    c.quads.push_back(UiQuad::Make({ 0, 0, 10, 10 }, Color::White()));
    list.AddCanvas();
    EXPECT_EQ(list.Canvases().size(), 2u);
    list.Clear();
    EXPECT_EQ(list.Canvases().size(), 0u);
    // The first canvas held a quad before Clear, so handing it out again with its old contents
    // would fail here.
    EXPECT_TRUE(list.AddCanvas().quads.empty()) << "reused canvas starts empty";

    list.AddBillboard({ 0, 0, 0 }, { 2, 1 }, Color::White());
    const WorldQuad& q = list.effects.back();
    // Corners 0 and 1 span the top edge and corner 3 lies below corner 0, so this vector is the
    // billboard's width, 2 for a size of { 2, 1 }.
    Vector3 across = q.corners[1] - q.corners[0];
    EXPECT_NEAR(across.Length(), 2, 1e-4f);
    // An edge that lies in the facing plane is at right angles to the line from the billboard to
    // the eye, hence a dot product of zero. Subtracting the zero vector marks the billboard's own
    // position.
    EXPECT_NEAR(Dot(across, list.camera.Position() - Vector3 {}), 0, 1e-3f) << "in the plane facing the eye";
    EXPECT_NEAR((q.corners[0] - q.corners[3]).y, 1, 1e-4f) << "top edge above the bottom";
}

TEST(Image, PixelsAndRevisions)
{
    Image img(2, 3, Color::Red());
    // Four bytes a pixel: 2 * 3 * 4 = 24.
    EXPECT_EQ(img.Pixels().size(), 24u);
    EXPECT_EQ(img.GetPixel(1, 2), Color::Red());
    img.SetPixel(1, 2, Color::Blue());
    EXPECT_EQ(img.GetPixel(1, 2), Color::Blue());
    Image copy = img;
    // A copy is a separate picture that may be painted on its own, so it must not share the
    // identity of the original.
    EXPECT_NE(copy.Id(), img.Id());
    // Taken after SetPixel, so the comparison below measures MarkChanged alone.
    std::uint32_t r = img.Revision();
    img.MarkChanged();
    EXPECT_NE(img.Revision(), r);
}

TEST(Image, DroppedPixelsComeBackFromTheSourceAndAChangeMakesThemItsOwn)
{
    Image plain(2, 2, Color::Red());
    EXPECT_FALSE(plain.DropPixels()) << "nowhere to read them back from";
    EXPECT_TRUE(plain.HasPixels());

    // Declared before the images because the source lambda holds a reference to it, and the copy
    // of the image made later calls the same lambda.
    int reads = 0;
    Image img(2, 2, Color::Green());
    // A source fills the vector with the whole picture, here 2 * 2 * 4 = 16 bytes, and returns
    // whether it succeeded.
    img.SetPixelSource([&reads](std::vector<std::uint8_t>& out) {
        ++reads;
        out = Image(2, 2, Color::Green()).Pixels();
        return true;
    });
    const std::uint64_t id = img.Id();
    const std::uint32_t revision = img.Revision();
    // Dropping frees the pixels only; size, id and revision stay, so the image still counts as
    // non-empty.
    ASSERT_TRUE(img.DropPixels());
    EXPECT_FALSE(img.HasPixels());
    EXPECT_EQ(img.Width(), 2);
    EXPECT_EQ(img.Height(), 2);
    EXPECT_FALSE(img.Empty());
    // Reading through a const reference keeps these checks to reading alone, which may fetch the
    // pixels again but must leave id and revision as they were.
    const Image& shown = img;
    EXPECT_EQ(shown.GetPixel(1, 1), Color::Green());
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(img.HasPixels());
    EXPECT_EQ(shown.Pixels().size(), 16u);
    EXPECT_EQ(reads, 1) << "read back once";
    EXPECT_EQ(img.Id(), id);
    EXPECT_EQ(img.Revision(), revision) << "the picture did not change";

    // A copy of a dropped image reads from the same source.
    img.DropPixels();
    // Copied while the original holds no pixels, so the read that follows fills the copy and
    // leaves the original dropped.
    Image copy = img;
    EXPECT_EQ(std::as_const(copy).GetPixel(0, 0), Color::Green());
    EXPECT_EQ(reads, 2);

    // Painting on it: the pixels are its own, nothing to drop any more.
    img.SetPixel(0, 0, Color::Blue());
    // Setting one pixel needs the other three back first, hence a third read: the second one
    // filled only the copy.
    EXPECT_EQ(reads, 3);
    // The source would bring back the unpainted green picture, so the image lets go of it on the
    // first change. Without a source DropPixels must refuse, or the blue pixel would be lost.
    EXPECT_FALSE(img.HasPixelSource());
    EXPECT_FALSE(img.DropPixels());
    EXPECT_EQ(img.GetPixel(0, 0), Color::Blue());
    EXPECT_EQ(img.GetPixel(1, 0), Color::Green());

    // A source that fails leaves a transparent picture of the right size.
    Image lost(3, 1, Color::Red());
    lost.SetPixelSource([](std::vector<std::uint8_t>&) { return false; });
    lost.DropPixels();
    // 3 * 1 * 4 = 12 bytes even though the source wrote none, so callers can index the picture by
    // its size after a failure.
    EXPECT_EQ(std::as_const(lost).Pixels().size(), 12u);
    EXPECT_EQ(std::as_const(lost).GetPixel(2, 0), Color::Clear());
}

TEST(SilentAudio, RecordsWhatWasPlayedAndRejectsEmptyClips)
{
    SilentAudioBackend audio;
    std::string error;
    // The bytes are no complete sound, and the silent backend accepts them: it asks for data but
    // does not decode it.
    AudioClip click { "click", std::make_shared<std::string>("RIFF....") };
    EXPECT_TRUE(audio.PlayOneShot(click, 1.7f, error));
    EXPECT_TRUE(audio.PlayOneShot(click, 0.25f, error));
    EXPECT_FALSE(audio.PlayOneShot({ "Missing", nullptr }, 1, error));
    EXPECT_EQ(error, "audio clip \"Missing\" has no data");
    // The rejected clip leaves no record, so two of the three calls are counted. Asserted because
    // the lines below index the list.
    ASSERT_EQ(audio.PlayedClips().size(), 2u);
    EXPECT_EQ(audio.PlayedClips()[0].volume, 1.0f) << "clamped";
    EXPECT_EQ(audio.PlayedClips()[1].volume, 0.25f);
    // Each record keeps the master level of the moment it was played, apart from the clip's own
    // volume.
    audio.SetVolume(0.4f);
    EXPECT_TRUE(audio.PlayOneShot(click, 1, error));
    EXPECT_EQ(audio.PlayedClips().back().masterVolume, 0.4f) << "the next sound plays at the new level";
    audio.SetVolume(3);
    EXPECT_EQ(audio.GetVolume(), 1.0f);
}

TEST(SilentAudio, KeepsTheNewestPlaysAndCountsThemAll)
{
    SilentAudioBackend audio;
    std::string error;
    // More than three times the limit, and not a multiple of it, so the records must have been
    // trimmed repeatedly and the last trim does not fall on a round number.
    const long long plays = static_cast<long long>(SilentAudioBackend::kRecordLimit) * 3 + 7;
    for (long long i = 0; i < plays; ++i)
        ASSERT_TRUE(audio.PlayOneShot({ "c" + std::to_string(i), std::make_shared<std::string>("RIFF") }, 1, error));
    // The count covers every play, including those whose records are gone.
    EXPECT_EQ(audio.PlayedCount(), plays);
    ASSERT_EQ(audio.PlayedClips().size(), SilentAudioBackend::kRecordLimit);
    EXPECT_EQ(audio.PlayedClips().back().name, "c" + std::to_string(plays - 1));
    // With a limit of 100, for example, there would be 307 plays, c0 to c306, and the oldest one
    // kept would be c207.
    EXPECT_EQ(audio.PlayedClips().front().name,
        "c" + std::to_string(plays - static_cast<long long>(SilentAudioBackend::kRecordLimit)));
    audio.Clear();
    EXPECT_EQ(audio.PlayedCount(), 0);
    EXPECT_TRUE(audio.PlayedClips().empty());
}

TEST(SilentAudio, MusicChangesOnlyForAnotherClip)
{
    SilentAudioBackend audio;
    std::string error;
    // Both clips share the same bytes, so a change of music cannot be recognised by its data; the
    // names tell them apart.
    AudioClip a { "BGM_A", std::make_shared<std::string>("RIFF....") }, b { "BGM_B", a.bytes };
    EXPECT_TRUE(audio.PlayMusic(a, 0.4f, 1, error));
    EXPECT_TRUE(audio.PlayMusic(a, 0.4f, 1, error)) << "the same loop keeps playing";
    EXPECT_TRUE(audio.PlayMusic(b, 2.0f, 1, error));
    EXPECT_FALSE(audio.PlayMusic({ "Missing", nullptr }, 1, 1, error));
    EXPECT_EQ(audio.MusicName(), "BGM_B") << "a failed change keeps the music";
    EXPECT_EQ(audio.MusicVolume(), 1.0f) << "clamped";
    audio.StopMusic(0.5f);
    EXPECT_EQ(audio.MusicName(), "");
    // Asking again for the playing clip and asking for one without data add no entry; stopping
    // adds an empty name.
    EXPECT_EQ(audio.MusicChanges(), (std::vector<std::string> { "BGM_A", "BGM_B", "" }));
}

// A volley: forty loud overlapping hits at full level sum far above full
// scale; the limiter keeps every sample under its ceiling, and a quiet
// passage after the release time passes untouched.
TEST(PeakLimiter, KeepsAVolleyUnderTheCeilingAndLeavesQuietSoundAlone)
{
    // Half a second of stereo sound: 22050 frames, two interleaved samples each.
    const int rate = 44100, frames = rate / 2;
    std::vector<float> mix(std::size_t(frames) * 2, 0.0f);
    for (int shot = 0; shot < 40; ++shot)
        for (int f = 0; f < rate / 10; ++f) {
            // A sine that fades with a time constant of 0.03 s, at a slightly different pitch for
            // each shot so that the hits do not simply repeat one wave.
            float v = 0.8f * std::sin(6.2831853f * float(300 + 13 * shot) * float(f) / float(rate))
                * std::exp(-float(f) / (0.03f * float(rate)));
            // Shots start 40 frames apart, under a millisecond. The last starts at frame 1560 and
            // ends at 5970, well inside the buffer.
            std::size_t at = std::size_t(f + shot * 40) * 2;
            mix[at] += v;
            mix[at + 1] += v;
        }
    float loudest = 0;
    for (float v : mix)
        loudest = std::max(loudest, std::fabs(v));
    // Guards the test itself: if the mix were not loud, the ceiling check below would prove
    // nothing.
    ASSERT_GT(loudest, 2.0f) << "the volley clips without a limiter";
    // Frame 17640. The volley ends at 5970, which leaves about 0.26 s of silence in which the gain
    // can recover.
    const int quietFrom = frames - rate / 10;
    for (int f = quietFrom; f < frames; ++f)
        mix[std::size_t(f) * 2] = mix[std::size_t(f) * 2 + 1] = 0.2f * std::sin(float(f) * 0.05f);
    // The passage as it was before limiting, because LimitPeaks works in place.
    std::vector<float> quiet(mix.begin() + std::ptrdiff_t(quietFrom) * 2, mix.end());
    // The limiter's state between calls, passed by reference. Starting each block at 1 again would
    // forget the reduction still in force from the block before.
    float gain = 1;
    // In device-sized blocks, the state carried across them.
    for (int f = 0; f < frames; f += 1024)
        LimitPeaks(mix.data() + std::size_t(f) * 2, std::min(1024, frames - f), 2, rate, gain);
    // Asserted rather than expected, so a failure stops at the first sample instead of reporting
    // thousands.
    for (float v : mix)
        ASSERT_LE(std::fabs(v), kLimiterCeiling);
    // Only the second half of the passage is compared, which gives the gain another 0.05 s to
    // settle.
    for (std::size_t i = quiet.size() / 2; i < quiet.size(); ++i)
        EXPECT_NEAR(mix[std::size_t(quietFrom) * 2 + i], quiet[i], 1e-3f);
}

TEST(FrameInput, BeginFrameClearsEdgesButKeepsHeldAndPosition)
{
    FrameInput in;
    in.pointer = { true, true, false, { 10, 20 } };
    in.keysPressed.push_back(KeyCode::Escape);
    in.text = "a";
    in.BeginFrame();
    EXPECT_TRUE(in.pointer.held);
    EXPECT_FALSE(in.pointer.pressed);
    EXPECT_TRUE(in.keysPressed.empty());
    EXPECT_TRUE(in.text.empty());
    // The pointer's y counts down from the top, so in a view 100 high 20 becomes 100 - 20 = 80; x
    // is unchanged.
    EXPECT_EQ(in.pointer.BottomLeftPosition(100), (Vector2 { 10, 80 }));
}

} // namespace
