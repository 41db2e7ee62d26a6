#pragma once
// Key-framed animation clips (*.anim.json), animator controllers
// (*.controller.json) and the playback state machine that an Animator
// component wraps. No scene types here: the wrapper binds channels to nodes.
//
// Clip file:
// {"length": 1.0,                                   seconds; default = last key time
//  "tracks": [{"path": "Hips/Body/ArmL",            below the animator's node ("" = itself)
//              "property": "position|rotation|scale|color|alpha",
//              "keys": [[t, v...], ...]}]}          t seconds ascending; v has 3 numbers
//                                                   (rotation = Euler degrees), 4 for
//                                                   color (r,g,b,a), 1 for alpha
// Values between keys are linear (Euler angles component-wise, so a key
// change of 360 degrees is a full turn); before the first key the first
// value holds, after the last the last.
// Loading also prepares pose keys for playback: rotation keys become
// quaternions once, segments split so that none turns more than 20 degrees
// about any axis, and played by spherical interpolation (exact for turns
// about one axis, within a degree of the Euler path otherwise).
//
// Controller file:
// {"defaultState": "Idle",                          default: first state
//  "states": [{"name": "Idle", "clip": "Soldier/Sword/Idle",   clip asset name
//              "length": 1.2,                       seconds of one cycle; default clip length
//              "loop": true}]}                      default false
// A state's length retimes its clip: clip time = normalized time * clip length.
//
// Wrapping AnimatorPlayer in the scene's Animator component:
//   1. Load the controller, ResolveClips() through the asset layer, construct
//      an AnimatorPlayer from it.
//   2. For each Channels()[i], find the node at `path` below the animator's
//      node (missing nodes: skip that channel) and SetRestValue(i, value now):
//      position/scale as (x,y,z,0), rotation as a quaternion (x,y,z,w),
//      color as (r,g,b,a), alpha as (a,0,0,0).
//   3. Each frame: Update(dt) then apply Values()[i] to the bound nodes (the
//      same encodings as step 2). Play()/CrossFade() followed by Update(0)
//      applies the new pose at once. Color and alpha channels tint the
//      node's renderers (3D: DrawItem3D::tint) or its UI graphic.
#include "engine/core/Math.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimProperty { Position, Rotation, Scale, Color, Alpha };
const char* AnimPropertyName(AnimProperty p);
int AnimPropertyWidth(AnimProperty p); // numbers per key value

struct AnimationKey {
    float time = 0;
    Vector4 value; // unused components 0
};

// A key prepared for playback: rotation values are unit quaternions
// (x, y, z, w), each on the same side as the one before it, and angle /
// invSinAngle describe the arc from the previous key (0: interpolate linearly).
struct PoseKey {
    float time = 0;
    Vector4 value;
    float angle = 0;
    float invSinAngle = 0;
};

struct AnimationTrack {
    std::string path;
    AnimProperty property = AnimProperty::Position;
    std::vector<AnimationKey> keys; // ascending time, at least one
    std::vector<PoseKey> poseKeys; // from PrepareTrack; empty = sample keys
};

struct AnimationClip {
    std::string name;
    float length = 0; // seconds
    std::vector<AnimationTrack> tracks;
};

// Raw track value at `time` seconds (rotation stays Euler degrees).
Vector4 SampleTrack(const AnimationTrack& track, float time);
// Clip-local time of `time` seconds played from the start: wrapped for a
// looping clip, clamped to [0, length] otherwise.
float ClipTime(float length, float time, bool loop);
// Pose value (rotation converted to a quaternion) of a raw track value.
Vector4 ToPoseValue(AnimProperty property, Vector4 raw);
// Fills track.poseKeys from track.keys (ParseAnimationClip does this; clips
// built in code call it after setting their keys).
void PrepareTrack(AnimationTrack& track);
// Pose value of a track at `time` seconds: from its pose keys when prepared,
// else ToPoseValue(SampleTrack()).
Vector4 SamplePose(const AnimationTrack& track, float time);
// Every track of `clip` at clip-local time `clipTime`, as pose values, in track order.
void SampleClip(const AnimationClip& clip, float clipTime, std::vector<Vector4>& out);

bool ParseAnimationClip(std::string_view file, std::string_view json, AnimationClip& out, std::string& error);
std::string WriteAnimationClip(const AnimationClip& clip);

struct AnimatorStateDef {
    std::string name;
    std::string clipName;
    std::shared_ptr<const AnimationClip> clip; // set by ResolveClips
    float length = 0; // seconds; 0 = clip length
    bool loop = false;
};

struct AnimatorController {
    std::string name;
    std::string defaultState;
    std::vector<AnimatorStateDef> states;
    int FindState(std::string_view stateName) const;
};

bool ParseAnimatorController(std::string_view file, std::string_view json, AnimatorController& out, std::string& error);
std::string WriteAnimatorController(const AnimatorController& controller);
// Loads every state's clip through `load` (returns null when missing) and
// fills zero state lengths from the clips. False with an error naming the
// controller, the state and the clip when one cannot be loaded.
bool ResolveClips(AnimatorController& controller,
    const std::function<std::shared_ptr<const AnimationClip>(const std::string& clipName)>& load, std::string& error);

// One animated property of one node, the union over all states' clips.
struct AnimatorChannel {
    std::string path;
    AnimProperty property;
};

// Playback of one controller on one base layer.
// Times: each state runs its own clock in seconds; normalized time =
// seconds / state length and keeps growing past 1 (also for looping states:
// 2.5 = halfway through the third cycle).
// Cross-fade: the target starts at time 0 and blends in over
// share * target length seconds (scaled by speed like everything else).
// While the blend runs, the source stays the current state (its name,
// length and normalized time are reported); when it ends the target becomes
// current. A cross-fade into the current state while no blend runs, or into
// the state already being blended in, changes nothing. A cross-fade during a
// blend freezes the blended pose as the new blend's source; the current
// state stays as it was until the new blend ends.
class AnimatorPlayer {
public:
    // `controller` must have its clips resolved. Starts in the default state at time 0.
    explicit AnimatorPlayer(std::shared_ptr<const AnimatorController> controller);

    const AnimatorController& Controller() const { return *controller; }
    const std::vector<AnimatorChannel>& Channels() const { return channels; }
    // Value of a channel's node before animation; used where a state's clip
    // has no track for the channel. Defaults: position 0, rotation identity,
    // scale 1, color white, alpha 1.
    void SetRestValue(std::size_t channel, Vector4 value);

    // Starts `state` at `normalizedTime` with no blend. False (and nothing
    // changes) for an unknown state.
    bool Play(std::string_view state, float normalizedTime = 0);
    // Blends into `state` over `share` of its length. False for an unknown state.
    bool CrossFade(std::string_view state, float share);

    // Advances by dt * speed seconds and recomputes Values().
    void Update(float dt);
    // Advances the clocks only (state changes at the end of a blend happen
    // here, as in Update); Values() are left as they were until Pose().
    void Advance(float dt);
    // Recomputes Values() for the current times if Advance moved them.
    void Pose();
    void SetSpeed(float s) { speed = s; }
    float Speed() const { return speed; }

    const std::string& CurrentStateName() const;
    bool IsCurrentState(std::string_view state) const { return CurrentStateName() == state; }
    float CurrentLength() const; // seconds
    float CurrentNormalizedTime() const;
    bool IsInTransition() const { return target >= 0; }
    const std::string& NextStateName() const; // empty when no blend runs

    // Pose of every channel after the last Update or Pose (Channels() order).
    const std::vector<Vector4>& Values() const { return values; }

private:
    float StateLength(int state) const;
    void SampleState(int state, float seconds, std::vector<Vector4>& out) const;
    void Evaluate();

    std::shared_ptr<const AnimatorController> controller;
    std::vector<AnimatorChannel> channels;
    std::vector<Vector4> rest;
    // Per state, per track of its clip: channel index.
    std::vector<std::vector<int>> trackChannel;

    int current = 0;
    float currentTime = 0;
    int target = -1;
    float targetTime = 0;
    float blendElapsed = 0, blendDuration = 0;
    bool fromSnapshot = false;
    std::vector<Vector4> snapshot;
    float speed = 1;
    bool stale = false; // times moved since values were computed

    std::vector<Vector4> values, scratch;
};

// Blend of two pose values of a property (rotation: shortest-arc nlerp).
Vector4 BlendPoseValue(AnimProperty property, Vector4 a, Vector4 b, float t);
Vector4 DefaultRestValue(AnimProperty property);

} // namespace engine
