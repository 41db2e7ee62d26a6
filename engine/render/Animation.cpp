/*
 * Loads and saves animation clips and state controllers as JSON, samples clips into pose values
 * and plays a controller's states with cross-fades. Parsing a clip ends with PrepareTrack, which
 * turns the authored keys into pose keys, with Euler angles as quaternions, for SamplePose to
 * read. ResolveClips must attach the clips before an AnimatorPlayer is built from the controller.
 * The player merges the tracks of its states into one list of channels. Advance only moves the
 * clocks and marks the values stale, and Pose evaluates them when needed, so several advances can
 * share one evaluation.
 */
#include "engine/render/Animation.h"

#include "engine/render/RenderJson.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

using nlohmann::json;
using namespace renderjson;

namespace {
// One table serves both parsing and writing, so the names cannot drift apart. The width is how
// many numbers follow the time in a key.
struct PropertyName {
    AnimProperty property;
    const char* name;
    int width;
};
constexpr PropertyName propertyNames[] = { { AnimProperty::Position, "position", 3 },
    { AnimProperty::Rotation, "rotation", 3 }, { AnimProperty::Scale, "scale", 3 }, { AnimProperty::Color, "color", 4 },
    { AnimProperty::Alpha, "alpha", 1 } };
} // namespace

// A value missing from the table falls back to position, matching the width of 3 that
// AnimPropertyWidth returns for it.
const char* AnimPropertyName(AnimProperty p)
{
    for (const auto& n : propertyNames)
        if (n.property == p)
            return n.name;
    return "position";
}

int AnimPropertyWidth(AnimProperty p)
{
    for (const auto& n : propertyNames)
        if (n.property == p)
            return n.width;
    return 3;
}

// Interpolates the authored values, so a rotation comes back as Euler degrees and not as a
// quaternion. Times outside the keys hold the first or last value, and the track must have a key.
Vector4 SampleTrack(const AnimationTrack& track, float time)
{
    const auto& k = track.keys;
    assert(!k.empty());
    if (time <= k.front().time)
        return k.front().value;
    if (time >= k.back().time)
        return k.back().value;
    // Finds the first key strictly later than time; the two returns above guarantee a key on
    // either side. Keys may share a time to make a jump: with keys at 0, 1, 1, 2, time 1 starts
    // from the second key at 1.
    auto it = std::upper_bound(k.begin(), k.end(), time, [](float t, const AnimationKey& key) { return t < key.time; });
    const AnimationKey& b = *it;
    const AnimationKey& a = *(it - 1);
    float span = b.time - a.time;
    float t = span > 0 ? (time - a.time) / span : 1.0f;
    return Lerp(a.value, b.value, t);
}

// With length 2, time 5 gives 1 when looping and 2 when not, and a looping -0.5 gives 1.5. A
// looping time of exactly 2 is back at 0.
float ClipTime(float length, float time, bool loop)
{
    if (length <= 0)
        return 0;
    if (!loop)
        return Clamp(time, 0.0f, length);
    float t = std::fmod(time, length);
    return t < 0 ? t + length : t;
}

// Rotations are Euler degrees in the authored keys and quaternions in poses; the other properties
// are the same in both.
Vector4 ToPoseValue(AnimProperty property, Vector4 raw)
{
    if (property == AnimProperty::Rotation) {
        Quaternion q = Quaternion::Euler(raw.x, raw.y, raw.z);
        return { q.x, q.y, q.z, q.w };
    }
    return raw;
}

namespace {
// Widest Euler turn of one prepared rotation segment, degrees.
constexpr float maxSegmentDegrees = 20.0f;

// Builds a pose key together with the constants of the segment leading to it from previous, so
// sampling needs no acos or division by a sine. The first key has no such segment and takes null.
PoseKey RotationPoseKey(float time, Vector4 euler, const PoseKey* previous)
{
    Quaternion q = Quaternion::Euler(euler.x, euler.y, euler.z);
    PoseKey key;
    key.time = time;
    key.value = { q.x, q.y, q.z, q.w };
    if (!previous)
        return key;
    const Vector4& p = previous->value;
    float dot = p.x * key.value.x + p.y * key.value.y + p.z * key.value.z + p.w * key.value.w;
    // A quaternion and its negative are the same rotation. Picking the sign nearer the previous
    // key makes the blend take the short arc, and since the flipped value is stored, the next key
    // aligns with it in turn.
    if (dot < 0) {
        key.value = { -key.value.x, -key.value.y, -key.value.z, -key.value.w };
        dot = -dot;
    }
    // Rounding can push the dot product just above 1, where acos returns NaN. The angle is half
    // the turn: a 20 degree turn gives 10 degrees, about 0.175 radians.
    key.angle = std::acos(std::min(1.0f, dot));
    // Tiny arcs interpolate linearly: 1 / sin would lose its precision.
    key.invSinAngle = key.angle > 1e-3f ? 1.0f / std::sin(key.angle) : 0.0f;
    // An inverse sine of 0 is the mark by which SamplePose chooses the linear branch.
    if (key.invSinAngle == 0)
        key.angle = 0;
    return key;
}
} // namespace

// Must run again after the keys change, since SamplePose reads only the pose keys once they exist.
// Rotation segments are cut into small steps so that quaternion blending stays close to the
// authored Euler path; a full 360 degree turn would otherwise start and end on the same rotation
// and not move.
void PrepareTrack(AnimationTrack& track)
{
    track.poseKeys.clear();
    if (track.property != AnimProperty::Rotation) {
        for (const AnimationKey& k : track.keys)
            track.poseKeys.push_back({ k.time, k.value, 0, 0 });
        return;
    }
    for (std::size_t i = 0; i < track.keys.size(); ++i) {
        const AnimationKey& b = track.keys[i];
        if (i == 0) {
            track.poseKeys.push_back(RotationPoseKey(b.time, b.value, nullptr));
            continue;
        }
        const AnimationKey& a = track.keys[i - 1];
        float widest = std::max(
            { std::fabs(b.value.x - a.value.x), std::fabs(b.value.y - a.value.y), std::fabs(b.value.z - a.value.z) });
        // A turn from 0 to 90 degrees gives ceil(4.5) = 5 parts of 18 degrees each. Two keys at
        // the same time stay one part, which keeps the jump between them.
        int parts = b.time > a.time ? std::max(1, int(std::ceil(widest / maxSegmentDegrees))) : 1;
        for (int p = 1; p <= parts; ++p) {
            float t = float(p) / float(parts);
            // The last part copies the authored key instead of computing it, so rounding cannot
            // shift its time or value.
            float time = p == parts ? b.time : a.time + (b.time - a.time) * t;
            Vector4 euler = p == parts ? b.value : Lerp(a.value, b.value, t);
            // RotationPoseKey has finished with the pointer to the last key before push_back can
            // move the storage.
            track.poseKeys.push_back(RotationPoseKey(time, euler, &track.poseKeys.back()));
        }
    }
}

// Takes the segment constants from b, the later key, because each pose key describes the arc that
// ends at it.
Vector4 SamplePose(const AnimationTrack& track, float time)
{
    const auto& k = track.poseKeys;
    // A track that was never prepared is sampled from its authored keys and converted, which is
    // slower and blends Euler angles directly.
    if (k.empty())
        return ToPoseValue(track.property, SampleTrack(track, time));
    if (time <= k.front().time)
        return k.front().value;
    if (time >= k.back().time)
        return k.back().value;
    auto it = std::upper_bound(k.begin(), k.end(), time, [](float t, const PoseKey& key) { return t < key.time; });
    const PoseKey& b = *it;
    const PoseKey& a = *(it - 1);
    float span = b.time - a.time;
    float t = span > 0 ? (time - a.time) / span : 1.0f;
    if (track.property != AnimProperty::Rotation)
        return Lerp(a.value, b.value, t);
    if (b.invSinAngle == 0) {
        // Blending the components linearly shortens the quaternion slightly, so it is normalised.
        Quaternion q = Normalize(Quaternion { Lerp(a.value.x, b.value.x, t), Lerp(a.value.y, b.value.y, t),
            Lerp(a.value.z, b.value.z, t), Lerp(a.value.w, b.value.w, t) });
        return { q.x, q.y, q.z, q.w };
    }
    // Spherical interpolation with the stored constants. Halfway along an arc of 0.175 radians
    // both weights are about 0.502, a little over one half, which keeps the result at unit length.
    float wa = std::sin((1 - t) * b.angle) * b.invSinAngle;
    float wb = std::sin(t * b.angle) * b.invSinAngle;
    return { a.value.x * wa + b.value.x * wb, a.value.y * wa + b.value.y * wb, a.value.z * wa + b.value.z * wb,
        a.value.w * wa + b.value.w * wb };
}

// The output follows the order of the clip's tracks; AnimatorPlayer::SampleState orders by channel
// instead.
void SampleClip(const AnimationClip& clip, float clipTime, std::vector<Vector4>& out)
{
    out.resize(clip.tracks.size());
    for (std::size_t i = 0; i < clip.tracks.size(); ++i)
        out[i] = SamplePose(clip.tracks[i], clipTime);
}

// These are pose values, so rotation is the identity quaternion and not zero Euler angles, and
// alpha sits in x.
Vector4 DefaultRestValue(AnimProperty property)
{
    switch (property) {
    case AnimProperty::Position:
        return { 0, 0, 0, 0 };
    case AnimProperty::Rotation:
        return { 0, 0, 0, 1 };
    case AnimProperty::Scale:
        return { 1, 1, 1, 0 };
    case AnimProperty::Color:
        return { 1, 1, 1, 1 };
    case AnimProperty::Alpha:
        return { 1, 0, 0, 0 };
    }
    return {};
}

// Both inputs must be pose values. Given Euler angles, the rotation branch would read them as
// quaternion components.
Vector4 BlendPoseValue(AnimProperty property, Vector4 a, Vector4 b, float t)
{
    if (property == AnimProperty::Rotation) {
        Quaternion q = Nlerp({ a.x, a.y, a.z, a.w }, { b.x, b.y, b.z, b.w }, t);
        return { q.x, q.y, q.z, q.w };
    }
    return Lerp(a, b, t);
}

// The clip is built in a local and moved to out as the last step, so out never holds a half-read
// clip.
bool ParseAnimationClip(std::string_view file, std::string_view text, AnimationClip& out, std::string& error)
{
    return CatchAssetErrors(file, error, [&] {
        json j = ParseText(text);
        ExpectObject(j, "", { "length", "tracks" });
        AnimationClip clip;
        clip.name = std::string(file);
        auto tit = j.find("tracks");
        if (tit == j.end() || !tit->is_array())
            Fail("tracks", "expected an array");
        float lastKey = 0;
        for (std::size_t i = 0; i < tit->size(); ++i) {
            std::string f = "tracks[" + std::to_string(i) + "]";
            const json& tj = (*tit)[i];
            ExpectObject(tj, f, { "path", "property", "keys" });
            AnimationTrack track;
            track.path = OptString(tj, "path", "", f);
            if (!tj.contains("property"))
                Fail(f + ".property", "missing");
            std::string prop = ReadString(tj["property"], f + ".property");
            // Zero serves as the mark for an unknown name, since the widths in the table are all
            // at least 1.
            int width = 0;
            for (const auto& n : propertyNames)
                if (prop == n.name) {
                    track.property = n.property;
                    width = n.width;
                }
            if (width == 0)
                Fail(f + ".property", "unknown property \"" + prop + "\" (position, rotation, scale, color, alpha)");
            // Path and property together identify a channel in AnimatorPlayer, so two such tracks
            // in one clip would overwrite each other.
            for (const AnimationTrack& other : clip.tracks)
                if (other.path == track.path && other.property == track.property)
                    Fail(f, "second " + prop + " track for \"" + track.path + "\"");
            auto kit = tj.find("keys");
            if (kit == tj.end() || !kit->is_array() || kit->empty())
                Fail(f + ".keys", "expected a non-empty array");
            for (std::size_t k = 0; k < kit->size(); ++k) {
                std::string kf = f + ".keys[" + std::to_string(k) + "]";
                const json& kj = (*kit)[k];
                // A position key holds four numbers, the time and x, y, z; an alpha key holds two.
                if (!kj.is_array() || kj.size() != std::size_t(width) + 1)
                    Fail(kf, "expected [time, " + std::to_string(width) + " value" + (width > 1 ? "s" : "") + "]");
                AnimationKey key;
                key.time = ReadFloat(kj[0], kf + "[0]");
                if (key.time < 0)
                    Fail(kf + "[0]", "time must not be negative");
                // Equal times pass, because they are how a jump is written; the binary search in
                // sampling needs the order.
                if (!track.keys.empty() && key.time < track.keys.back().time)
                    Fail(kf + "[0]", "key times must not decrease");
                float v[4] = { 0, 0, 0, 0 };
                for (int c = 0; c < width; ++c)
                    v[c] = ReadFloat(kj[std::size_t(c) + 1], kf + "[" + std::to_string(c + 1) + "]");
                key.value = { v[0], v[1], v[2], v[3] };
                track.keys.push_back(key);
            }
            lastKey = std::max(lastKey, track.keys.back().time);
            PrepareTrack(track);
            clip.tracks.push_back(std::move(track));
        }
        // Without a given length the clip ends at its latest key. A longer length holds the last
        // values until the end, and a shorter one cuts later keys off.
        clip.length = OptFloat(j, "length", lastKey, "");
        // Also rejects a clip whose keys all lie at time 0 and that gives no length.
        if (!(clip.length > 0))
            Fail("length", "must be above 0 (give \"length\" or keys after time 0)");
        out = std::move(clip);
    });
}

// Writes the authored keys and not the pose keys, so the extra rotation steps of PrepareTrack
// never reach the file.
std::string WriteAnimationClip(const AnimationClip& clip)
{
    json tracks = json::array();
    for (const AnimationTrack& t : clip.tracks) {
        json keys = json::array();
        int width = AnimPropertyWidth(t.property);
        for (const AnimationKey& k : t.keys) {
            json kj = json::array({ RoundForJson(k.time) });
            const float v[4] = { k.value.x, k.value.y, k.value.z, k.value.w };
            for (int c = 0; c < width; ++c)
                kj.push_back(RoundForJson(v[c]));
            keys.push_back(std::move(kj));
        }
        tracks.push_back(
            { { "path", t.path }, { "property", AnimPropertyName(t.property) }, { "keys", std::move(keys) } });
    }
    json j = { { "length", RoundForJson(clip.length) }, { "tracks", std::move(tracks) } };
    // One track per line keeps diffs readable.
    std::string s = "{\n \"length\": " + j["length"].dump() + ",\n \"tracks\": [\n";
    for (std::size_t i = 0; i < j["tracks"].size(); ++i)
        s += "  " + j["tracks"][i].dump() + (i + 1 < j["tracks"].size() ? ",\n" : "\n");
    s += " ]\n}\n";
    return s;
}

int AnimatorController::FindState(std::string_view n) const
{
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n)
            return int(i);
    return -1;
}

bool ParseAnimatorController(std::string_view file, std::string_view text, AnimatorController& out, std::string& error)
{
    return CatchAssetErrors(file, error, [&] {
        json j = ParseText(text);
        ExpectObject(j, "", { "defaultState", "states" });
        AnimatorController c;
        c.name = std::string(file);
        auto sit = j.find("states");
        if (sit == j.end() || !sit->is_array() || sit->empty())
            Fail("states", "expected a non-empty array");
        for (std::size_t i = 0; i < sit->size(); ++i) {
            std::string f = "states[" + std::to_string(i) + "]";
            const json& sj = (*sit)[i];
            ExpectObject(sj, f, { "name", "clip", "length", "loop" });
            AnimatorStateDef s;
            if (!sj.contains("name"))
                Fail(f + ".name", "missing");
            s.name = ReadString(sj["name"], f + ".name");
            if (s.name.empty())
                Fail(f + ".name", "must not be empty");
            // States are looked up by name, and FindState would never reach a second one of the
            // same name.
            if (c.FindState(s.name) >= 0)
                Fail(f + ".name", "duplicate state \"" + s.name + "\"");
            if (!sj.contains("clip"))
                Fail(f + ".clip", "missing");
            s.clipName = ReadString(sj["clip"], f + ".clip");
            // A length of 0 stands for the clip's own length, which ResolveClips fills in.
            s.length = OptFloat(sj, "length", 0, f);
            if (s.length < 0)
                Fail(f + ".length", "must not be negative");
            s.loop = OptBool(sj, "loop", false, f);
            c.states.push_back(std::move(s));
        }
        // The first state is the default when none is named; the list is known not to be empty
        // here.
        c.defaultState = OptString(j, "defaultState", c.states.front().name, "");
        if (c.FindState(c.defaultState) < 0)
            Fail("defaultState", "unknown state \"" + c.defaultState + "\"");
        out = std::move(c);
    });
}

std::string WriteAnimatorController(const AnimatorController& c)
{
    json states = json::array();
    for (const AnimatorStateDef& s : c.states) {
        // Length and loop are written only when they differ from what the parser assumes in their
        // absence.
        json o = { { "name", s.name }, { "clip", s.clipName } };
        if (s.length > 0)
            o["length"] = RoundForJson(s.length);
        if (s.loop)
            o["loop"] = true;
        states.push_back(std::move(o));
    }
    return json { { "defaultState", c.defaultState }, { "states", std::move(states) } }.dump(1) + "\n";
}

// Stops at the first clip that cannot be loaded. States before it keep their clips, so after a
// false return the controller is only partly resolved and must not be given to a player.
bool ResolveClips(AnimatorController& c,
    const std::function<std::shared_ptr<const AnimationClip>(const std::string&)>& load, std::string& error)
{
    for (AnimatorStateDef& s : c.states) {
        s.clip = load(s.clipName);
        if (!s.clip) {
            error = c.name + ": state \"" + s.name + "\": clip \"" + s.clipName + "\" not found";
            return false;
        }
        if (s.length <= 0)
            s.length = s.clip->length;
    }
    return true;
}

// Gives each distinct pair of path and property one channel and records, per state, which channel
// each track feeds. If one state animates position and rotation of a node and the next animates
// that rotation and another node's alpha, there are three channels and the maps are 0, 1 and 1, 2.
AnimatorPlayer::AnimatorPlayer(std::shared_ptr<const AnimatorController> c)
    : controller(std::move(c))
{
    assert(controller && !controller->states.empty());
    for (const AnimatorStateDef& s : controller->states) {
        assert(s.clip && "ResolveClips first");
        std::vector<int>& map = trackChannel.emplace_back();
        for (const AnimationTrack& t : s.clip->tracks) {
            int found = -1;
            for (std::size_t i = 0; i < channels.size(); ++i)
                if (channels[i].path == t.path && channels[i].property == t.property)
                    found = int(i);
            if (found < 0) {
                found = int(channels.size());
                channels.push_back({ t.path, t.property });
                rest.push_back(DefaultRestValue(t.property));
            }
            map.push_back(found);
        }
    }
    current = std::max(0, controller->FindState(controller->defaultState));
    values = rest;
    Evaluate();
}

// The new value shows at the next evaluation, as this does not mark the values stale.
void AnimatorPlayer::SetRestValue(std::size_t channel, Vector4 value)
{
    assert(channel < rest.size());
    rest[channel] = value;
}

float AnimatorPlayer::StateLength(int s) const
{
    const AnimatorStateDef& d = controller->states[std::size_t(s)];
    return d.length > 0 ? d.length : d.clip->length;
}

// Switches at once, dropping a running blend, and restarts the state even if it is already
// playing. A normalizedTime of 0.5 in a state of 2 seconds starts at 1 second.
bool AnimatorPlayer::Play(std::string_view state, float normalizedTime)
{
    int s = controller->FindState(state);
    if (s < 0)
        return false;
    Pose(); // values stay those of the last advance, as after an Update
    current = s;
    currentTime = normalizedTime * StateLength(s);
    target = -1;
    fromSnapshot = false;
    return true;
}

bool AnimatorPlayer::CrossFade(std::string_view state, float share)
{
    int s = controller->FindState(state);
    if (s < 0)
        return false;
    if (target < 0 && s == current)
        return true;
    if (target == s)
        return true;
    Pose(); // values stay those of the last advance, as after an Update
    // Pose has run just before, so the snapshot includes the latest advance. The new blend starts
    // from this frozen pose, which avoids a jump and the need to keep sampling two older states.
    if (target >= 0) {
        // Interrupted: blend on from what is on screen now.
        snapshot = values;
        fromSnapshot = true;
    }
    target = s;
    targetTime = 0;
    blendElapsed = 0;
    blendDuration = std::max(0.0f, share) * StateLength(s);
    // A share of 0 or less is a plain switch to the start of the state.
    if (blendDuration <= 0) {
        current = target;
        currentTime = 0;
        target = -1;
        fromSnapshot = false;
    }
    return true;
}

void AnimatorPlayer::Update(float dt)
{
    Advance(dt);
    Pose();
}

void AnimatorPlayer::Pose()
{
    if (!stale)
        return;
    Evaluate();
}

// The blend clock runs on the same scaled step as the states, so a speed of 2 halves the real time
// of a fade.
void AnimatorPlayer::Advance(float dt)
{
    stale = true;
    float step = dt * speed;
    currentTime += step;
    if (target >= 0) {
        targetTime += step;
        blendElapsed += step;
        if (blendElapsed >= blendDuration) {
            current = target;
            // The target keeps the time it reached during the blend, so its motion continues
            // without a jump.
            currentTime = targetTime;
            target = -1;
            fromSnapshot = false;
        }
    }
}

const std::string& AnimatorPlayer::CurrentStateName() const
{
    return controller->states[std::size_t(current)].name;
}
float AnimatorPlayer::CurrentLength() const
{
    return StateLength(current);
}
float AnimatorPlayer::CurrentNormalizedTime() const
{
    float len = StateLength(current);
    // The result is not wrapped: 5 seconds into a 2 second state gives 2.5, whether it loops or
    // not. A state without length counts as finished.
    return len > 0 ? currentTime / len : 1.0f;
}
const std::string& AnimatorPlayer::NextStateName() const
{
    // The static string gives the returned reference something lasting to refer to when no blend
    // is running.
    static const std::string none;
    return target >= 0 ? controller->states[std::size_t(target)].name : none;
}

void AnimatorPlayer::SampleState(int s, float seconds, std::vector<Vector4>& out) const
{
    const AnimatorStateDef& d = controller->states[std::size_t(s)];
    const AnimationClip& clip = *d.clip;
    float len = StateLength(s);
    // Time is wrapped or clamped in the state's length and then scaled to the clip's: a 2 second
    // clip in a 4 second state plays at half speed, so 3 seconds reads the clip at 1.5.
    float clipTime = ClipTime(len, seconds, d.loop) * (len > 0 ? clip.length / len : 0.0f);
    const std::vector<int>& map = trackChannel[std::size_t(s)];
    // Starting from the rest values returns channels this state does not animate to rest, instead
    // of leaving what another state wrote.
    out = rest;
    for (std::size_t t = 0; t < clip.tracks.size(); ++t)
        out[std::size_t(map[t])] = SamplePose(clip.tracks[t], clipTime);
}

void AnimatorPlayer::Evaluate()
{
    stale = false;
    if (target < 0) {
        SampleState(current, currentTime, values);
        return;
    }
    // The values buffer holds the side being left and then receives the result, while scratch
    // holds the target. After an interruption the snapshot replaces the old state and no longer
    // moves.
    if (fromSnapshot)
        values = snapshot;
    else
        SampleState(current, currentTime, values);
    SampleState(target, targetTime, scratch);
    // At 0.1 seconds into a blend of 0.5 the weight is 0.2, so the result is still mostly the old
    // pose.
    float w = blendDuration > 0 ? Clamp01(blendElapsed / blendDuration) : 1.0f;
    for (std::size_t i = 0; i < channels.size(); ++i)
        values[i] = BlendPoseValue(channels[i].property, values[i], scratch[i], w);
}

} // namespace engine
