/*
 * Builds the soldier and dragon models out of simple shapes, plus their animation clips and the
 * clip that moves the battle camera. For a soldier, the spec picks a weapon, then weapon and grade
 * choose parts and colours, and the finished skeleton is put in that weapon's idle pose. The clips
 * are built separately per weapon and meet the model only through the controller name, the joint
 * paths and that same idle pose. Channels that stay at idle are left out of a clip, so both sides
 * must keep using one pose. Dragon and camera tracks are written by hand.
 */
#include "tools/modelgen/Soldiers.h"

#include <algorithm>
#include <cmath>

namespace modelgen {

using namespace engine;

namespace {

constexpr Color Hex(std::uint32_t rgb)
{
    return Color::FromHex(rgb);
}

// Scales the three colour channels and leaves alpha alone. Nothing is clamped, so a factor above 1
// on a bright colour can leave the 0..1 range.
Color Shade(Color c, float f)
{
    return { c.r * f, c.g * f, c.b * f, c.a };
}

// One cloth colour per grade (tunics, sleeves, robes). Earth tones only:
// blue and red belong to the teams, and grades read by silhouette.
constexpr std::uint32_t accent[20]
    = { 0x7a6a52, 0x8a7650, 0x6a6e52, 0x9a8660, 0x5e5448, 0x767060, 0x8a7a62, 0x6a5a46, 0x9a9078, 0xa08458, 0x74726c,
          0x605846, 0x8a6e4c, 0xb0a27e, 0x544c42, 0x7c7462, 0x6a5240, 0x928066, 0x5a5450, 0xc0a060 };

// Team parts (tabard, shield face, plume, hood, hat) are near-white in the
// "team" material; the unit tints that material with its side's colour.
constexpr Color teamWhite { 0.96f, 0.96f, 0.96f, 1 };
// A darker base for robe, cape, hood and quiver, which lie next to other team parts or cover large
// areas.
constexpr Color teamShade { 0.78f, 0.78f, 0.78f, 1 };

// Collects joints and parts in one asset. Parts refer to joints by index and joints to their
// parent by index, so a joint has to be added before anything that names it.
struct Builder {
    ModelAsset m;
    // Returns the index of the new joint. The parent is looked up by name among the joints added
    // so far, which is why skeletons are listed from the root outwards.
    int Joint(const std::string& name, const std::string& parent, Vector3 pos, Vector3 rot = {},
        Vector3 scale = Vector3::One())
    {
        ModelJoint j;
        j.name = name;
        j.parent = parent.empty() ? -1 : m.FindJoint(parent);
        j.position = pos;
        j.rotation = rot;
        j.scale = scale;
        // The path grows from the parent's finished path: "Root", then "Root/Hips", then
        // "Root/Hips/Torso". Animation tracks find joints by this string, so renaming a joint also
        // breaks the tracks of everything below it.
        j.path = j.parent < 0 ? name : m.joints[std::size_t(j.parent)].path + "/" + name;
        m.joints.push_back(j);
        return int(m.joints.size()) - 1;
    }
    // Adds a part in the joint's own frame and returns a reference to it for later tweaks such as
    // taper, segments or material. The reference points into the growing parts list, so finish
    // with it before the next part is added.
    ModelPart& Part(const std::string& joint, PartShape shape, Vector3 size, Vector3 pos, Color color, Vector3 rot = {})
    {
        ModelPart p;
        p.joint = m.FindJoint(joint);
        p.shape = shape;
        p.size = size;
        p.position = pos;
        p.rotation = rot;
        p.color = color;
        // Eight sides is the default for round shapes. Callers override it afterwards, for example
        // with 4 for flat blade tips and 10 for the dragon's body.
        p.segments = 8;
        m.parts.push_back(p);
        return m.parts.back();
    }
    ModelPart& Box(const std::string& joint, Vector3 size, Vector3 pos, Color color, Vector3 rot = {})
    {
        return Part(joint, PartShape::Box, size, pos, color, rot);
    }
    // The numbers here and in Team are positions in the list that AddMaterials fills: 0 body, 1
    // glow, 2 team. Reordering that list would recolour every part marked this way.
    void Glow(ModelPart& p) { p.material = 1; }
    void Team(ModelPart& p) { p.material = 2; }
};

// Replaces the whole material list, in the order that Builder's Glow and Team rely on.
void AddMaterials(ModelAsset& m)
{
    Material body;
    body.name = "body";
    Material glow;
    glow.name = "glow";
    // Unlit keeps eyes, orbs and glowing blades at full colour whatever the scene lighting does.
    glow.shader = ShaderKind::Unlit;
    // Drawn blue (the player's side) wherever nobody tints it.
    Material team;
    team.name = "team";
    team.color = Color::FromHex(0x3f7fe8);
    m.materials = { body, glow, team };
}

// Case-sensitive search anywhere in the name, so a short word also matches inside a longer one.
bool Has(const std::string& s, const char* word)
{
    return s.find(word) != std::string::npos;
}

// ---- Pose model shared by the soldier skeleton and its clips -------------

const char* const pHips = "Root/Hips";
// The paths in this group must spell exactly the chain that BuildSoldier's Joint calls produce.
// ApplyRest skips a path it can't find without any message, so a typo shows up only as a limb that
// stays still.
const char* const pTorso = "Root/Hips/Torso";
const char* const pHead = "Root/Hips/Torso/Head";
const char* const pArmL = "Root/Hips/Torso/ArmL";
const char* const pForeL = "Root/Hips/Torso/ArmL/ForearmL";
const char* const pOff = "Root/Hips/Torso/ArmL/ForearmL/OffHand";
const char* const pArmR = "Root/Hips/Torso/ArmR";
const char* const pForeR = "Root/Hips/Torso/ArmR/ForearmR";
const char* const pWeapon = "Root/Hips/Torso/ArmR/ForearmR/Weapon";
const char* const pLegL = "Root/Hips/LegL";
const char* const pShinL = "Root/Hips/LegL/ShinL";
const char* const pLegR = "Root/Hips/LegR";
const char* const pShinR = "Root/Hips/LegR/ShinR";

// Height of the hip joint above the ground before scaling. The skeleton and the poses share it
// because the hips track holds absolute positions: a crouch is written as hipsHeight minus
// something, not as a bare offset.
constexpr float hipsHeight = 0.95f;

// Hand-held items keep a pitch relative to the torso (0 = pointing up,
// 90 = forward); the grip joint's own angle is derived from the arm chain.
struct Pose {
    // The only joint position a pose can change; everything else in a pose is a rotation in
    // degrees.
    Vector3 hips { 0, hipsHeight, 0 };
    Vector3 hipsRot, torso, head;
    Vector3 armL, foreL;
    // Pitch of the off-hand item measured against the torso, not the forearm. OffLocal turns it
    // into the joint's own angle.
    float offPitch = 0;
    Vector3 armR, foreR;
    float weaponPitch = 0;
    Vector3 legL, shinL, legR, shinR;

    // Takes the pitch of upper arm and forearm back out, so the item keeps its angle however the
    // arm bends. With the bow drawn, armL.x is -88, foreL.x is 0 and offPitch is 0, which gives 88
    // and leaves the bow upright. Only the x angles are undone; sideways swing of the arm still
    // carries over to the item.
    Vector3 OffLocal() const { return { offPitch - armL.x - foreL.x, 0, 0 }; }
    // Same idea for the right hand. The idle sword has weaponPitch 55, armR.x -12 and foreR.x -35,
    // so the grip turns by 55 + 12 + 35 = 102, and the whole chain adds up to 55 again.
    Vector3 WeaponLocal() const { return { weaponPitch - armR.x - foreR.x, 0, 0 }; }
};

// Stance for one weapon: a common base, then the fields that weapon changes. BuildSoldier uses it
// as the model's rest pose and BuildSoldierAnimations as the start of its poses, so an edit here
// changes both and the two must be rebuilt together.
Pose IdlePose(Weapon w)
{
    Pose p;
    p.armL = { -5, 0, 7 };
    p.foreL = { -25, 0, 0 };
    p.armR = { -12, 0, -7 };
    p.foreR = { -35, 0, 0 };
    p.legL = { 0, 0, 2 };
    p.legR = { 0, 0, -2 };
    switch (w) {
    case Weapon::Sword:
        p.weaponPitch = 55;
        p.foreL = { -45, 0, 0 };
        break;
    case Weapon::Axe:
        p.weaponPitch = 30;
        p.foreR = { -45, 0, 0 };
        break;
    case Weapon::Spear:
        p.weaponPitch = 8;
        p.foreR = { -65, 0, 0 };
        p.foreL = { -45, 0, 0 };
        break;
    // The bow sits in the left hand, so offPitch steers it and weaponPitch keeps its default of 0.
    case Weapon::Bow:
        p.foreL = { -55, 0, 0 };
        p.offPitch = 0;
        p.foreR = { -15, 0, 0 };
        break;
    case Weapon::Crossbow:
        p.armR = { -20, 0, -5 };
        p.foreR = { -70, 0, 0 };
        // Just past level, since 90 points forward: the crossbow dips 5 degrees. The left arm
        // reaches across to meet the stock.
        p.weaponPitch = 95;
        p.armL = { -25, 0, 12 };
        p.foreL = { -55, 0, 0 };
        break;
    case Weapon::Staff:
        p.weaponPitch = 3;
        p.foreR = { -55, 0, 0 };
        break;
    }
    return p;
}

// Writes the pose into the joints as their rest rotation. The hip position isn't written, because
// an idle pose keeps the height the Hips joint already has. Call it after all joints exist.
void ApplyRest(ModelAsset& m, const Pose& p)
{
    auto set = [&](const char* path, Vector3 rot) {
        int j = m.FindJointByPath(path);
        // A path without a joint is skipped rather than treated as an error.
        if (j >= 0)
            m.joints[std::size_t(j)].rotation = rot;
    };
    set(pHips, p.hipsRot);
    set(pTorso, p.torso);
    set(pHead, p.head);
    set(pArmL, p.armL);
    set(pForeL, p.foreL);
    set(pOff, p.OffLocal());
    set(pArmR, p.armR);
    set(pForeR, p.foreR);
    set(pWeapon, p.WeaponLocal());
    set(pLegL, p.legL);
    set(pShinL, p.shinL);
    set(pLegR, p.legR);
    set(pShinR, p.shinR);
}

// One moment of a clip. Keys are listed in rising t, from 0 to 1.
struct Key {
    float t; // share of the clip length (0..1)
    Pose pose;
};

// Splits a list of whole-body poses into one track per joint channel. Times are shares of the
// length, so t = 0.5 in a 1.6 second clip lands at 0.8 seconds. The list must hold at least one
// key, since the first one is the reference for finding constant channels. The rest pose passed in
// must be the one the model was built with, or a dropped track would leave a joint at the wrong
// angle.
AnimationClip MakeClip(const std::string& name, float length, const std::vector<Key>& keys, const Pose& rest)
{
    AnimationClip c;
    c.name = name;
    c.length = length;
    // Samples one value from each pose, then decides: a changing value keeps all its keys, a
    // constant one that differs from rest keeps one, and a constant one equal to rest gives no
    // track.
    auto track = [&](const char* path, AnimProperty prop, auto get) {
        AnimationTrack t;
        t.path = path;
        t.property = prop;
        bool constant = true;
        for (const Key& k : keys) {
            Vector3 v = get(k.pose);
            t.keys.push_back({ k.t * length, { v.x, v.y, v.z, 0 } });
            // Exact comparison is enough, because unchanged fields are plain copies of the same
            // pose.
            constant = constant && v == get(keys.front().pose);
        }
        // A track that never leaves the rest value adds nothing.
        if (constant && get(keys.front().pose) == get(rest))
            return;
        // One key is enough to hold a value. In Raise, for instance, head.x is 12 in both poses
        // while idle has 0, so the head gets a single key.
        if (constant)
            t.keys.resize(1);
        c.tracks.push_back(std::move(t));
    };
    track(pHips, AnimProperty::Position, [](const Pose& p) { return p.hips; });
    track(pHips, AnimProperty::Rotation, [](const Pose& p) { return p.hipsRot; });
    track(pTorso, AnimProperty::Rotation, [](const Pose& p) { return p.torso; });
    track(pHead, AnimProperty::Rotation, [](const Pose& p) { return p.head; });
    track(pArmL, AnimProperty::Rotation, [](const Pose& p) { return p.armL; });
    track(pForeL, AnimProperty::Rotation, [](const Pose& p) { return p.foreL; });
    // The hand angles are worked out for each key, so a hand gets a track whenever its arm moves,
    // even if the item's own pitch stays put. That counter-turn is what holds a shield or bow
    // steady during a walk.
    track(pOff, AnimProperty::Rotation, [](const Pose& p) { return p.OffLocal(); });
    track(pArmR, AnimProperty::Rotation, [](const Pose& p) { return p.armR; });
    track(pForeR, AnimProperty::Rotation, [](const Pose& p) { return p.foreR; });
    track(pWeapon, AnimProperty::Rotation, [](const Pose& p) { return p.WeaponLocal(); });
    track(pLegL, AnimProperty::Rotation, [](const Pose& p) { return p.legL; });
    track(pShinL, AnimProperty::Rotation, [](const Pose& p) { return p.shinL; });
    track(pLegR, AnimProperty::Rotation, [](const Pose& p) { return p.legR; });
    track(pShinR, AnimProperty::Rotation, [](const Pose& p) { return p.shinR; });
    return c;
}

// Decides who gets a shield and who gets the shorter attack. A staff counts as ranged.
bool IsMelee(Weapon w)
{
    return w == Weapon::Sword || w == Weapon::Axe || w == Weapon::Spear;
}

} // namespace

// These strings end up in controller and clip names, so changing one renames the generated assets.
const char* WeaponName(Weapon w)
{
    switch (w) {
    case Weapon::Sword:
        return "Sword";
    case Weapon::Axe:
        return "Axe";
    case Weapon::Spear:
        return "Spear";
    case Weapon::Bow:
        return "Bow";
    case Weapon::Crossbow:
        return "Crossbow";
    case Weapon::Staff:
        return "Staff";
    }
    // Reached only by a value outside the enum.
    return "Sword";
}

// The one place where the name is formed, for example "Soldier/Axe". The model and its animation
// set both call it, which keeps the link between them intact.
std::string SoldierControllerName(Weapon w)
{
    return std::string("Soldier/") + WeaponName(w);
}

// Chooses the weapon from the ranged flag first, then from words in the name, and from the grade
// only when the name is empty. The first match wins, so the order of the tests is part of the
// rule. It reads the grade as given, before BuildSoldier limits it.
Weapon PickWeapon(const SoldierSpec& s)
{
    const std::string& n = s.name;
    if (!s.ranged) {
        // Spear words are tested before axe words, so a name holding both gets a spear.
        if (Has(n, "Spear") || Has(n, "Halberd") || Has(n, "Guardian") || Has(n, "Warden"))
            return Weapon::Spear;
        if (Has(n, "Militia") || Has(n, "Warlord") || Has(n, "Titan") || Has(n, "Champion") || Has(n, "Axe"))
            return Weapon::Axe;
        // Unnamed melee soldiers cycle with the grade: 3 gives an axe, 4 a sword, 5 a spear, 6 an
        // axe again.
        if (n.empty())
            return s.grade % 3 == 2 ? Weapon::Spear : (s.grade % 3 == 0 ? Weapon::Axe : Weapon::Sword);
        return Weapon::Sword;
    }
    if (Has(n, "Crossbow") || Has(n, "Marksman") || Has(n, "Sharpshooter"))
        return Weapon::Crossbow;
    // The words are stems, so "Sorcer" covers several endings. "caller" is in lower case to match
    // the tail of a compound name; a separate word "Caller" would not match.
    if (Has(n, "Mage") || Has(n, "Sorcer") || Has(n, "Warlock") || Has(n, "Sage") || Has(n, "Arcan")
        || Has(n, "Element") || Has(n, "caller") || Has(n, "Wizard"))
        return Weapon::Staff;
    // Unnamed shooters get a staff from grade 9 on. Below that, grades 4 and 8 get a crossbow and
    // the rest a bow.
    if (n.empty())
        return s.grade >= 9 ? Weapon::Staff : (s.grade % 4 == 0 ? Weapon::Crossbow : Weapon::Bow);
    return Weapon::Bow;
}

// Assembles a soldier in a fixed order: sizes and colours, skeleton, body, headgear, arms, weapon,
// shield, crown, and last the rest pose. Each part hangs on one joint, so moving the joints is all
// the clips need to do.
ModelAsset BuildSoldier(const SoldierSpec& spec)
{
    // Keeps the table lookups in range: accent has 20 entries and is read at g - 1.
    const int g = std::clamp(spec.grade, 1, 20);
    // Five tiers of four grades: 1-4 is tier 0, 5-8 tier 1, up to 17-20 as tier 4. The colour
    // tables below have five entries to match.
    const int tier = std::min(4, (g - 1) / 4);
    const Weapon weapon = PickWeapon(spec);
    // PickWeapon hands out a staff only to ranged soldiers, so a mage is always ranged too. The
    // branches below depend on that when they test ranged before mage.
    const bool mage = weapon == Weapon::Staff;
    // Without a given height, grade 1 gets 2.06 and so a scale of (2.06 - 0.2) / 1.86 = 1, while
    // grade 10 gets 2.6 and a scale of about 1.29. The floor of 0.8 takes over for heights below
    // about 1.69.
    const float uiHeight = spec.uiHeight > 0 ? spec.uiHeight : 2.0f + 0.06f * float(g);
    // Figure is 1.86 tall at scale 1 (helmet top ~1.95); the HP bar sits just above.
    const float scale = std::max(0.8f, (uiHeight - 0.2f) / 1.86f);

    // Three skin tones by grade: 3, 8, 13 and 18 take the first, multiples of 5 the second, all
    // others the third.
    const Color skin = (g % 5 == 3) ? Hex(0xc68a5e) : (g % 5 == 0 ? Hex(0x9a6440) : Hex(0xeec39a));
    const Color acc = Hex(accent[g - 1]);
    const Color dark = Hex(0x2a2622);
    Color metal, trim, cloth = acc, leather = Hex(0x6e4a2c);
    if (!spec.ranged) {
        constexpr std::uint32_t metals[5] = { 0x8b5a2b, 0x7f8992, 0xc9d2da, 0xe0b040, 0x3a3148 };
        constexpr std::uint32_t trims[5] = { 0xc49a5a, 0xb0b8c0, 0x3f6fb5, 0xfff0b0, 0xe0b040 };
        metal = Hex(metals[tier]);
        trim = Hex(trims[tier]);
    } else if (!mage) {
        constexpr std::uint32_t metals[5] = { 0x6b4a2a, 0x3f5f2f, 0x55606a, 0x8a6a30, 0x303840 };
        metal = Hex(metals[tier]);
        trim = tier >= 2 ? Hex(0xd8b040) : Hex(0xa08050);
    } else {
        // A mage wears no metal, so this slot carries the robe colour and the torso and sleeve
        // code can use it as it is.
        metal = acc; // robe
        trim = tier >= 3 ? Hex(0xf0d060) : Hex(0xd0c090);
    }

    Builder b;
    b.m.name = spec.prefab;
    b.m.controller = SoldierControllerName(weapon);
    AddMaterials(b.m);

    // The size sits on Root alone, so the offsets and part sizes below are in unscaled units. No
    // soldier clip has a track for Root, so playing one leaves the scale as it is, and one set of
    // clips fits all grades.
    b.Joint("Root", "", {}, {}, { scale, scale, scale });
    // Each position is an offset from the parent joint. The left side is at +x, the right side
    // mirrors it at -x, and the face looks along +z.
    b.Joint("Hips", "Root", { 0, hipsHeight, 0 });
    b.Joint("Torso", "Hips", { 0, 0.08f, 0 });
    b.Joint("Head", "Torso", { 0, 0.52f, 0 });
    b.Joint("ArmL", "Torso", { 0.29f, 0.45f, 0 });
    b.Joint("ForearmL", "ArmL", { 0, -0.3f, 0 });
    // The hand joints lie at the end of the forearm, where the skin-coloured hand box is centred,
    // so a held item turns about the fist.
    b.Joint("OffHand", "ForearmL", { 0, -0.3f, 0.02f });
    b.Joint("ArmR", "Torso", { -0.29f, 0.45f, 0 });
    b.Joint("ForearmR", "ArmR", { 0, -0.3f, 0 });
    b.Joint("Weapon", "ForearmR", { 0, -0.3f, 0.02f });
    b.Joint("LegL", "Hips", { 0.12f, -0.05f, 0 });
    b.Joint("ShinL", "LegL", { 0, -0.42f, 0 });
    b.Joint("LegR", "Hips", { -0.12f, -0.05f, 0 });
    b.Joint("ShinR", "LegR", { 0, -0.42f, 0 });

    // Legs and boots.
    Color trousers = spec.ranged ? Shade(leather, 1.15f) : (tier >= 2 ? Shade(metal, 0.8f) : Shade(acc, 0.7f));
    Color boots = tier >= 3 && !spec.ranged ? trim : Hex(0x4a3222);
    for (const char* side : { "L", "R" }) {
        std::string leg = std::string("Leg") + side, shin = std::string("Shin") + side;
        b.Box(leg, { 0.17f, 0.44f, 0.19f }, { 0, -0.2f, 0 }, trousers);
        b.Box(shin, { 0.16f, 0.36f, 0.18f }, { 0, -0.18f, 0 }, tier >= 1 && !spec.ranged ? metal : trousers);
        // Puts the sole on the ground when the leg is straight: 0.95 - 0.05 - 0.42 for the shin
        // joint, minus 0.415 to the boot's centre and 0.065 for half its height, gives 0. Changing
        // hipsHeight or a leg length means adjusting this too.
        b.Box(shin, { 0.19f, 0.13f, 0.28f }, { 0, -0.415f, 0.04f }, boots);
        if (!spec.ranged && tier >= 1)
            b.Box(shin, { 0.18f, 0.09f, 0.2f }, { 0, -0.02f, 0.01f }, trim); // knee guard
    }

    // Pelvis, belt, torso.
    b.Box("Hips", { 0.38f, 0.18f, 0.24f }, { 0, 0.0f, 0 }, spec.ranged ? leather : Shade(cloth, 0.8f));
    if (mage) {
        auto& robe = b.Part("Hips", PartShape::Frustum, { 0.62f, 0.62f, 0.5f }, { 0, -0.28f, 0 }, teamShade);
        // The taper and the team mark are set before the hem is added, because adding a part may
        // move the one this reference points to.
        robe.taper = 0.62f;
        b.Team(robe);
        b.Part("Hips", PartShape::Frustum, { 0.64f, 0.06f, 0.52f }, { 0, -0.57f, 0 }, trim).taper = 0.97f;
    }
    b.Box("Torso", { 0.44f, 0.5f, 0.27f }, { 0, 0.25f, 0 }, mage ? metal : (spec.ranged ? Shade(cloth, 0.9f) : cloth));
    if (!spec.ranged) {
        // Breastplate and tabard.
        b.Box("Torso", { 0.46f, 0.34f, 0.29f }, { 0, 0.32f, 0 }, metal);
        // The layers step outwards so they don't share a surface: the breastplate's front is at z
        // = 0.145, the tabard covers 0.145 to 0.165, and the trim strip from tier 2 on ends just
        // beyond 0.169.
        b.Team(b.Box("Torso", { 0.26f, 0.5f, 0.02f }, { 0, 0.22f, 0.155f }, teamWhite));
        b.Team(b.Box("Torso", { 0.3f, 0.46f, 0.02f }, { 0, 0.26f, -0.155f }, teamWhite));
        if (tier >= 2)
            b.Box("Torso", { 0.06f, 0.22f, 0.015f }, { 0, 0.3f, 0.162f }, trim);
    } else if (!mage) {
        // The jerkin is slightly larger than the torso box on all sides it shows, so the team
        // colour isn't buried in it.
        b.Team(b.Box("Torso", { 0.46f, 0.28f, 0.29f }, { 0, 0.3f, 0 }, teamWhite)); // jerkin
        b.Box("Torso", { 0.07f, 0.52f, 0.3f }, { 0.1f, 0.26f, 0 }, leather, { 0, 0, -40 }); // strap
    } else {
        b.Box("Torso", { 0.12f, 0.5f, 0.02f }, { 0, 0.25f, 0.14f }, trim); // robe trim
    }
    b.Box("Torso", { 0.47f, 0.07f, 0.3f }, { 0, 0.03f, 0 }, Hex(0x3a2a1a)); // belt
    b.Box("Torso", { 0.08f, 0.07f, 0.02f }, { 0, 0.03f, 0.155f }, Hex(0xd8b040)); // buckle

    // Cape from mid grades.
    if ((!spec.ranged && g >= 10) || (mage && g >= 15)) {
        // The cape has no joint of its own; it hangs on Torso and leans with it. Melee soldiers
        // get it from grade 10, mages from 15.
        b.Team(b.Box("Torso", { 0.42f, 0.9f, 0.03f }, { 0, 0.05f, -0.16f }, teamShade, { 6, 0, 0 }));
        b.Box("Torso", { 0.46f, 0.06f, 0.06f }, { 0, 0.5f, -0.15f }, trim);
    }

    // Quiver for archers.
    if (weapon == Weapon::Bow) {
        b.Team(b.Part(
            "Torso", PartShape::Cylinder, { 0.14f, 0.45f, 0.14f }, { -0.08f, 0.32f, -0.2f }, teamShade, { 0, 0, 20 }));
        // Three arrow ends side by side at x = -0.16, -0.13 and -0.10, tilted by the same 20
        // degrees as the quiver.
        for (int i = 0; i < 3; ++i)
            b.Part("Torso", PartShape::Cone, { 0.05f, 0.1f, 0.05f }, { -0.16f + 0.03f * float(i), 0.6f, -0.2f },
                Hex(0xf0f0f0), { 0, 0, 20 });
    }

    // Head and face.
    b.Box("Head", { 0.11f, 0.06f, 0.11f }, { 0, 0.02f, 0 }, skin); // neck
    b.Box("Head", { 0.28f, 0.28f, 0.28f }, { 0, 0.17f, 0 }, skin);
    // The head's front face is at z = 0.14, so the eyes, centred there and 0.02 thick, stand out
    // by 0.01.
    b.Box("Head", { 0.045f, 0.05f, 0.02f }, { 0.065f, 0.19f, 0.14f }, dark);
    b.Box("Head", { 0.045f, 0.05f, 0.02f }, { -0.065f, 0.19f, 0.14f }, dark);
    b.Box("Head", { 0.05f, 0.06f, 0.04f }, { 0, 0.14f, 0.15f }, Shade(skin, 0.9f)); // nose
    Color hair = (g % 3 == 0) ? Hex(0x2a1a10) : (g % 3 == 1 ? Hex(0x6a4020) : Hex(0xc89040));
    if (mage && g >= 13)
        b.Box("Head", { 0.22f, 0.16f, 0.06f }, { 0, 0.04f, 0.15f }, Hex(0xeeeeee)); // beard

    // Headgear.
    if (!spec.ranged) {
        // Melee headgear grows with the grade: hair at 1, a leather cap at 2, a metal one with a
        // nose guard at 3, an open helmet from 4, a closed one from 8. Crest, spikes and horns are
        // added on top of the helmets.
        if (g == 1) {
            b.Box("Head", { 0.3f, 0.08f, 0.3f }, { 0, 0.33f, -0.01f }, hair);
            b.Box("Head", { 0.3f, 0.14f, 0.06f }, { 0, 0.25f, -0.13f }, hair);
        } else if (g < 4) {
            b.Box("Head", { 0.31f, 0.12f, 0.31f }, { 0, 0.33f, 0 }, g == 2 ? leather : metal);
            if (g == 3)
                b.Box("Head", { 0.04f, 0.1f, 0.03f }, { 0, 0.22f, 0.155f }, metal); // nasal
        } else {
            // The closed helmet reaches from 0.025 to 0.355, which swallows the head box (0.03 to
            // 0.31) along with the eyes. The dark slit in front of it takes their place.
            bool full = g >= 8;
            b.Box("Head", { 0.32f, full ? 0.33f : 0.16f, 0.32f }, { 0, full ? 0.19f : 0.31f, 0 }, metal);
            if (full) {
                b.Box("Head", { 0.26f, 0.035f, 0.02f }, { 0, 0.2f, 0.162f }, dark); // visor slit
                b.Box("Head", { 0.03f, 0.12f, 0.02f }, { 0, 0.12f, 0.163f }, trim);
            }
            b.Box("Head", { 0.34f, 0.04f, 0.34f }, { 0, full ? 0.05f : 0.24f, 0 }, trim); // rim
            if (g >= 5) {
                // The crest's centre is 0.36 + h / 2, so its lower end stays at 0.36 and only the
                // top rises when h goes from 0.12 to 0.2.
                float h = g >= 10 ? 0.2f : 0.12f;
                b.Team(b.Box("Head", { 0.06f, h, g >= 10 ? 0.38f : 0.26f }, { 0, 0.36f + h * 0.5f, -0.03f },
                    teamWhite)); // crest
            }
            if (g >= 13 && g < 17) {
                for (int i = 0; i < 5; ++i) {
                    // Steps of 45 degrees from -90 to +90. The cosine stays at or above 0, so the
                    // spikes form a half ring over the brow and leave the back free.
                    float a = float(i) * 0.25f * Pi - 0.5f * Pi;
                    b.Part("Head", PartShape::Cone, { 0.06f, 0.1f, 0.06f },
                        { 0.15f * std::sin(a), 0.4f, 0.15f * std::cos(a) }, trim);
                }
            }
            if (g >= 17) {
                b.Part(
                    "Head", PartShape::Cone, { 0.07f, 0.26f, 0.07f }, { 0.2f, 0.38f, 0 }, Hex(0xf5f0e0), { 0, 0, -50 });
                b.Part(
                    "Head", PartShape::Cone, { 0.07f, 0.26f, 0.07f }, { -0.2f, 0.38f, 0 }, Hex(0xf5f0e0), { 0, 0, 50 });
                if (g == 20)
                    b.Glow(b.Part(
                        "Head", PartShape::Sphere, { 0.07f, 0.07f, 0.07f }, { 0, 0.27f, 0.165f }, Hex(0xff5050)));
            }
        }
    } else if (weapon == Weapon::Bow) {
        // At grade 1 this box is the archer's hair; from grade 2 it is a cap and the hood parts
        // join it.
        b.Box("Head", { 0.31f, 0.14f, 0.31f }, { 0, 0.32f, -0.01f }, g == 1 ? hair : Shade(metal, 0.9f));
        if (g >= 2) {
            b.Team(b.Box("Head", { 0.31f, 0.3f, 0.06f }, { 0, 0.2f, -0.14f }, teamShade)); // hood back
            b.Team(b.Part(
                "Head", PartShape::Cone, { 0.18f, 0.16f, 0.18f }, { 0, 0.42f, -0.08f }, teamShade, { -35, 0, 0 }));
        }
        if (g >= 5)
            b.Box("Head", { 0.04f, 0.16f, 0.02f }, { 0.12f, 0.44f, -0.05f }, acc, { 0, 0, -25 }); // feather
    } else if (weapon == Weapon::Crossbow) {
        b.Part("Head", PartShape::Cylinder, { 0.46f, 0.03f, 0.46f }, { 0, 0.31f, 0 }, leather); // brim
        // Taper and team colour go on at once, before the feather's Box call adds another part.
        auto& crown = b.Part("Head", PartShape::Frustum, { 0.3f, 0.14f, 0.3f }, { 0, 0.39f, 0 }, teamWhite);
        crown.taper = 0.85f;
        b.Team(crown);
        b.Box("Head", { 0.05f, 0.2f, 0.02f }, { -0.12f, 0.48f, -0.06f }, trim, { 0, 0, 20 });
    } else {
        auto& hat
            = b.Part("Head", PartShape::Cone, { 0.36f, 0.5f, 0.36f }, { 0, 0.55f, -0.02f }, teamWhite, { -10, 0, 0 });
        hat.segments = 8;
        b.Team(hat);
        // The brim keeps a darkened grade colour, which separates the team-coloured cone from the
        // face.
        b.Part("Head", PartShape::Cylinder, { 0.5f, 0.03f, 0.5f }, { 0, 0.31f, 0 }, Shade(acc, 0.75f));
        if (tier >= 3)
            b.Part("Head", PartShape::Cylinder, { 0.33f, 0.04f, 0.33f }, { 0, 0.34f, 0 }, trim);
    }

    // Arms.
    Color sleeve = spec.ranged ? (mage ? metal : Shade(cloth, 0.9f)) : Shade(cloth, 0.85f);
    for (const char* side : { "L", "R" }) {
        std::string arm = std::string("Arm") + side, fore = std::string("Forearm") + side;
        b.Box(arm, { 0.14f, 0.32f, 0.15f }, { 0, -0.14f, 0 }, sleeve);
        // Melee forearms turn to metal at tier 1, the same step at which the shins do.
        b.Box(fore, { 0.13f, 0.26f, 0.14f }, { 0, -0.13f, 0 }, !spec.ranged && tier >= 1 ? metal : sleeve);
        b.Box(fore, { 0.12f, 0.1f, 0.12f }, { 0, -0.3f, 0.0f }, skin);
        // Shoulder pads come at grade 3 for melee and grade 6 for archers and crossbowmen; mages
        // get none.
        if ((!spec.ranged && g >= 3) || (spec.ranged && !mage && g >= 6)) {
            float big = (!spec.ranged && g >= 9) ? 1.25f : 1.0f;
            // Mirrors both the sideways offset and the tilt, so the two pads slope away from the
            // neck.
            float sx = side[0] == 'L' ? 1.0f : -1.0f;
            b.Box(arm, { 0.22f * big, 0.1f * big, 0.22f * big }, { 0.02f * sx, 0.02f, 0 },
                spec.ranged ? leather : metal, { 0, 0, 12 * sx });
            if (!spec.ranged && g >= 9)
                b.Box(arm, { 0.24f * big, 0.03f, 0.24f * big }, { 0.02f * sx, -0.03f, 0 }, trim, { 0, 0, 12 * sx });
        }
    }

    // Weapon (in "Weapon", pointing along +y from the grip) and off hand ("OffHand").
    Color wood = Hex(0x7a5230), steel = tier >= 4 ? Hex(0x5a5070) : Hex(0xd8dee4);
    Color edge = tier >= 3 ? Hex(0xfff0b0) : Hex(0xf4f8fa);
    // Each item is modelled upright in its hand joint, with the grip at the origin. That is what
    // makes a pitch of 0 mean "pointing up" in the poses.
    switch (weapon) {
    case Weapon::Sword: {
        float len = 0.62f + 0.012f * float(g);
        b.Box("Weapon", { 0.05f, 0.18f, 0.05f }, { 0, 0.0f, 0 }, Hex(0x4a3020));
        b.Box("Weapon", { 0.07f, 0.06f, 0.07f }, { 0, -0.11f, 0 }, trim);
        b.Box("Weapon", { 0.26f, 0.05f, 0.07f }, { 0, 0.11f, 0 }, trim);
        // The blade starts at 0.13, above the guard. At grade 10 len is 0.74, so it ends at 0.87,
        // and the tip, 0.1 tall and centred at 0.18 + 0.74 = 0.92, begins right there.
        b.Box("Weapon", { 0.08f, len, 0.025f }, { 0, 0.13f + len * 0.5f, 0 }, steel);
        // Thicker than the blade (0.03 against 0.025), so the bright strip shows on both faces.
        // The glowing strip of the top grades is thicker again at 0.035.
        b.Box("Weapon", { 0.02f, len * 0.9f, 0.03f }, { 0, 0.13f + len * 0.47f, 0 }, edge);
        b.Part("Weapon", PartShape::Cone, { 0.08f, 0.1f, 0.025f }, { 0, 0.18f + len, 0 }, steel).segments = 4;
        if (g >= 17)
            b.Glow(b.Box("Weapon", { 0.03f, len * 0.8f, 0.035f }, { 0, 0.13f + len * 0.5f, 0 }, Hex(0xff6a30)));
        break;
    }
    case Weapon::Axe: {
        b.Part("Weapon", PartShape::Cylinder, { 0.05f, 0.95f, 0.05f }, { 0, 0.3f, 0 }, wood);
        float h = 0.26f + 0.008f * float(g);
        // The head lies on the +z side. Pitching the axe forward turns that side downwards, so the
        // cutting edge leads the blow.
        b.Box("Weapon", { 0.035f, h, 0.24f }, { 0, 0.66f, 0.12f }, steel);
        b.Box("Weapon", { 0.04f, h + 0.04f, 0.04f }, { 0, 0.66f, 0.25f }, edge);
        if (g >= 9)
            b.Box("Weapon", { 0.035f, h * 0.8f, 0.18f }, { 0, 0.66f, -0.1f }, steel); // double head
        b.Box("Weapon", { 0.07f, 0.06f, 0.07f }, { 0, 0.79f, 0 }, trim);
        break;
    }
    case Weapon::Spear: {
        float len = 1.7f + 0.01f * float(g);
        // The butt stays 0.5 below the grip at any length, and a longer spear grows only upwards.
        // At grade 10 len is 1.8, the shaft ends at 1.3, and the 0.28 tall point centred at 1.44
        // starts there.
        b.Part("Weapon", PartShape::Cylinder, { 0.045f, len, 0.045f }, { 0, len * 0.5f - 0.5f, 0 }, wood);
        b.Part("Weapon", PartShape::Cone, { 0.11f, 0.28f, 0.11f }, { 0, len - 0.36f, 0 }, steel).segments = 4;
        b.Box("Weapon", { 0.07f, 0.05f, 0.07f }, { 0, len - 0.52f, 0 }, trim);
        if (g >= 7)
            b.Box("Weapon", { 0.3f, 0.04f, 0.04f }, { 0, len - 0.48f, 0 }, steel); // halberd bar
        if (g >= 5)
            b.Box("Weapon", { 0.02f, 0.16f, 0.1f }, { 0, len - 0.6f, 0.06f }, acc); // pennant
        break;
    }
    case Weapon::Bow: {
        float r = 0.42f + 0.008f * float(g);
        Color bowWood = tier >= 3 ? Hex(0xd8b040) : Hex(0x8a5a2a);
        // Limbs bend back towards the archer from the grip.
        b.Box("OffHand", { 0.05f, 0.12f, 0.05f }, { 0, 0, 0.04f }, Hex(0x3a2a1a));
        // Builds the lower and then the upper limb; the sign flips both the offset and the tilt.
        // Sizes follow r, so the string at 1.9 * r grows with the limbs.
        for (int s = -1; s <= 1; s += 2) {
            float fs = float(s);
            b.Box("OffHand", { 0.04f, r * 0.55f, 0.04f }, { 0, fs * r * 0.3f, 0.06f }, bowWood, { fs * -12, 0, 0 });
            b.Box("OffHand", { 0.035f, r * 0.5f, 0.035f }, { 0, fs * r * 0.75f, 0.0f }, bowWood, { fs * -35, 0, 0 });
        }
        // The string is one straight box on the bow's joint, so it keeps its shape while the right
        // arm draws back.
        b.Box("OffHand", { 0.01f, r * 1.9f, 0.01f }, { 0, 0, -0.09f }, Hex(0xf0f0e0)); // string
        break;
    }
    case Weapon::Crossbow: {
        b.Box("Weapon", { 0.07f, 0.55f, 0.08f }, { 0, 0.15f, 0 }, Hex(0x6a4022)); // stock
        b.Box("Weapon", { 0.5f, 0.05f, 0.05f }, { 0, 0.38f, 0.02f }, tier >= 2 ? steel : Hex(0x8a5a2a), { 0, 0, 0 });
        b.Box("Weapon", { 0.48f, 0.01f, 0.01f }, { 0, 0.3f, 0.02f }, Hex(0xf0f0e0));
        b.Box("Weapon", { 0.02f, 0.3f, 0.02f }, { 0, 0.3f, 0.05f }, Hex(0xe0e0e0)); // bolt
        b.Box("Weapon", { 0.06f, 0.08f, 0.06f }, { 0, 0.45f, 0.05f }, steel);
        break;
    }
    case Weapon::Staff: {
        float len = 1.5f + 0.01f * float(g);
        // As with the spear, the lower end is fixed, here 0.55 below the grip. Collar, prongs and
        // orb are placed from len so they stay at the top.
        b.Part("Weapon", PartShape::Cylinder, { 0.05f, len, 0.05f }, { 0, len * 0.5f - 0.55f, 0 }, wood);
        b.Part("Weapon", PartShape::Cylinder, { 0.08f, 0.06f, 0.08f }, { 0, len - 0.58f, 0 }, trim);
        constexpr std::uint32_t orbs[12] = { 0x60d0ff, 0xff5a20, 0x80f0ff, 0xffe040, 0xb050ff, 0x30ff90, 0xff3060,
            0x40a0ff, 0xffffff, 0xff8020, 0x9060ff, 0x60ffd0 };
        // Twelve colours for twenty grades: grade 13 starts over with the first one, and grade 20
        // takes the eighth.
        Color orb = Hex(orbs[(g - 1) % 12]);
        float orbSize = 0.14f + 0.006f * float(g);
        b.Glow(b.Part(
            "Weapon", PartShape::Sphere, { orbSize, orbSize, orbSize }, { 0, len - 0.5f + orbSize * 0.4f, 0 }, orb));
        for (int i = 0; i < 3; ++i) {
            // Three prongs 120 degrees apart around the shaft. The tilt is built from the same
            // angle, so each one leans outwards by 25 degrees: at a = 0 the prong stands at +z and
            // tips towards +z.
            float a = float(i) * 2.0f * Pi / 3.0f;
            b.Box("Weapon", { 0.025f, 0.16f, 0.025f }, { 0.07f * std::sin(a), len - 0.52f, 0.07f * std::cos(a) }, trim,
                { std::cos(a) * 25, 0, -std::sin(a) * 25 });
        }
        break;
    }
    }
    // Every melee soldier carries a shield (a small one in the lowest
    // grades): with the blade it tells the kind apart from behind.
    if (IsMelee(weapon)) {
        // Position is scaled along with size, so the small shield shrinks towards the hand and its
        // rim still fits: a 0.48 tall face becomes 0.384.
        const float k = g < 4 ? 0.8f : 1.0f;
        auto box = [&](Vector3 size, Vector3 pos, Color c) { return &b.Box("OffHand", size * k, pos * k, c); };
        b.Team(*box({ 0.4f, 0.48f, 0.05f }, { 0.02f, 0.06f, 0.1f }, teamWhite));
        box({ 0.44f, 0.05f, 0.06f }, { 0.02f, 0.3f, 0.1f }, trim);
        box({ 0.44f, 0.05f, 0.06f }, { 0.02f, -0.18f, 0.1f }, trim);
        box({ 0.05f, 0.48f, 0.06f }, { 0.22f, 0.06f, 0.1f }, trim);
        box({ 0.05f, 0.48f, 0.06f }, { -0.18f, 0.06f, 0.1f }, trim);
        if (tier >= 2)
            box({ 0.08f, 0.3f, 0.02f }, { 0.02f, 0.06f, 0.13f }, trim);
        if (tier >= 2)
            box({ 0.24f, 0.07f, 0.02f }, { 0.02f, 0.1f, 0.13f }, trim);
    }
    // A gold crown on the top grades of both kinds.
    if (g >= 18) {
        // The crown's height depends on the headgear under it: helmet, mage hat or the shooters'
        // hats.
        float y = !spec.ranged ? 0.4f : (mage ? 0.34f : 0.42f);
        b.Part("Head", PartShape::Cylinder, { 0.3f, 0.07f, 0.3f }, { 0, y, 0 }, Hex(0xf0c030));
        for (int i = 0; i < 5; ++i) {
            // Steps of 72 degrees give a full ring, unlike the half ring of helmet spikes.
            float a = float(i) * 0.4f * Pi;
            b.Part("Head", PartShape::Cone, { 0.06f, 0.1f, 0.06f },
                { 0.13f * std::sin(a), y + 0.08f, 0.13f * std::cos(a) }, Hex(0xf0c030));
        }
    }

    // Has to come after the Joint calls. It makes the unanimated model stand in the very pose that
    // MakeClip compares against when it drops tracks.
    ApplyRest(b.m, IdlePose(weapon));
    return b.m;
}

// Builds the controller and the five clips for one weapon: Idle, Walk, Atk, Raise and Dead. Poses
// start as copies of idle and change only what moves, so an edit to IdlePose carries through to
// all of them.
AnimatorSet BuildSoldierAnimations(Weapon w)
{
    const Pose idle = IdlePose(w);
    const std::string base = SoldierControllerName(w);
    AnimatorSet set;
    set.controller.name = base;
    set.controller.defaultState = "Idle";
    // Stores a clip and its state in one go, with the same length in both. The clip name is the
    // controller name plus the state, such as "Soldier/Bow/Walk".
    auto add = [&](const std::string& state, float length, bool loop, const std::vector<Key>& keys) {
        std::string clipName = base + "/" + state;
        set.clips[clipName] = MakeClip(clipName, length, keys, idle);
        AnimatorStateDef s;
        s.name = state;
        s.clipName = clipName;
        s.length = length;
        s.loop = loop;
        set.controller.states.push_back(s);
    };

    // Idle: breathing.
    {
        Pose in = idle;
        in.hips.y -= 0.015f;
        // The head tips back by as much as the torso leans forward, which keeps the gaze level.
        in.torso.x += 3;
        in.head.x -= 3;
        in.armL.z += 3;
        in.armR.z -= 3;
        in.foreL.x -= 4;
        in.foreR.x -= 4;
        in.weaponPitch += 2;
        // The first and last key are the same pose, so the loop closes without a jump. Walk and
        // Raise do the same.
        add("Idle", 1.6f, true, { { 0, idle }, { 0.5f, in }, { 1, idle } });
    }
    // Walk: two steps per cycle.
    {
        // Every weapon except the bow is carried in the right hand. A busy arm swings 8 degrees
        // instead of 22.
        bool rightBusy = w != Weapon::Bow;
        // Pose with the legs furthest apart; phase +1 puts the left leg forward, -1 the right. A
        // negative pitch swings a hanging limb forward, so the left arm goes back while the left
        // leg goes ahead.
        auto step = [&](float phase) {
            Pose p = idle;
            float s = phase; // +1: left leg forward
            p.legL.x = -28 * s;
            p.legR.x = 28 * s;
            p.shinL.x = s > 0 ? 8 : 35;
            p.shinR.x = s > 0 ? 35 : 8;
            // With a bow or crossbow the left arm is holding something too, so it swings only 0.3
            // * 22 = 6.6 degrees.
            p.armL.x = idle.armL.x + 22 * s * (w == Weapon::Bow || w == Weapon::Crossbow ? 0.3f : 1.0f);
            p.armR.x = idle.armR.x - (rightBusy ? 8 : 22) * s;
            p.torso.y = 6 * s;
            p.hips.y = hipsHeight - 0.02f;
            return p;
        };
        // Pose between two steps. The hips are 0.05 higher than in step, and that rise and fall
        // gives the walk its bounce.
        auto pass = [&](float s) {
            Pose p = idle;
            p.hips.y = hipsHeight + 0.03f;
            p.shinL.x = s > 0 ? 30 : 5;
            p.shinR.x = s > 0 ? 5 : 30;
            p.legL.x = s > 0 ? 10 : -5;
            p.legR.x = s > 0 ? -5 : 10;
            return p;
        };
        Pose a = step(1), bb = pass(1), c = step(-1), d = pass(-1);
        // Adds the forward lean to all four poses. Only torso.x is set, so the twist that step put
        // in torso.y stays.
        for (Pose* p : { &a, &bb, &c, &d })
            p->torso.x = 6;
        add("Walk", 0.8f, true, { { 0, a }, { 0.25f, bb }, { 0.5f, c }, { 0.75f, d }, { 1, a } });
    }
    // Atk: melee hits at 80 % of the state, ranged shots leave at 30 %.
    {
        std::vector<Key> keys;
        Pose p0 = idle;
        if (w == Weapon::Sword || w == Weapon::Axe) {
            Pose wind = idle, strike = idle, hold = idle;
            // Wind-up: the arm is nearly overhead and the negative pitch tips the weapon back
            // behind the shoulder. In the strike it swings through to 115, a little below level.
            wind.armR = { -165, 0, -12 };
            wind.foreR = { -25, 0, 0 };
            wind.weaponPitch = -70;
            wind.torso = { -6, 22, 0 };
            wind.legL.x = -18;
            wind.legR.x = 12;
            wind.shinR.x = 15;
            strike.armR = { -55, 0, -6 };
            strike.foreR = { -8, 0, 0 };
            strike.weaponPitch = 115;
            strike.torso = { 14, -18, 0 };
            strike.hips.y = hipsHeight - 0.06f;
            strike.legL = { -30, 0, 2 };
            strike.shinL.x = 25;
            strike.legR = { 20, 0, -2 };
            strike.shinR.x = 20;
            // Copied only once strike is complete, so the follow-through differs in just the arm
            // and weapon angles.
            hold = strike;
            hold.armR.x = -42;
            hold.weaponPitch = 128;
            // In the 0.9 second state the hit at 80 % falls at 0.72 seconds, between strike
            // (0.648) and hold (0.738). Moving these keys would separate the visible blow from the
            // hit.
            keys = { { 0, p0 }, { 0.5f, wind }, { 0.72f, strike }, { 0.82f, hold }, { 1, p0 } };
        } else if (w == Weapon::Spear) {
            Pose back = idle, thrust = idle;
            back.armR = { -35, 0, -10 };
            back.foreR = { -95, 0, 0 };
            // The pitch stays near level, 88 here and 92 in the thrust, while the arm straightens.
            // So the spear travels along its own length instead of swinging.
            back.weaponPitch = 88;
            back.torso = { 0, 18, 0 };
            back.legL.x = -20;
            back.legR.x = 15;
            thrust.armR = { -88, 0, -4 };
            thrust.foreR = { -2, 0, 0 };
            thrust.weaponPitch = 92;
            thrust.torso = { 10, -16, 0 };
            // The hips also move 0.1 forward, which turns the thrust into a lunge.
            thrust.hips = { 0, hipsHeight - 0.06f, 0.1f };
            thrust.legL = { -35, 0, 2 };
            thrust.shinL.x = 30;
            thrust.legR = { 25, 0, -2 };
            thrust.shinR.x = 15;
            // The same pose held from 0.78 to 0.86 keeps the spear extended across the hit at 0.8.
            Pose hold = thrust;
            keys = { { 0, p0 }, { 0.55f, back }, { 0.78f, thrust }, { 0.86f, hold }, { 1, p0 } };
        } else if (w == Weapon::Bow) {
            Pose draw = idle, release = idle, follow = idle;
            // The left arm points forward and OffLocal holds the bow upright. The right forearm
            // folds back by 150 degrees to bring the hand to the string.
            draw.armL = { -88, 8, 0 };
            draw.foreL = { 0, 0, 0 };
            draw.offPitch = 0;
            draw.armR = { -86, -10, 0 };
            draw.foreR = { 150, 0, 0 };
            draw.torso = { 0, -25, 0 };
            // Turns the head back against the torso's -25, so the archer still looks almost
            // straight ahead.
            draw.head = { 0, 20, 0 };
            release = draw;
            release.foreR = { 95, 0, 0 };
            release.armR = { -80, -30, -10 };
            follow = release;
            follow.armL.x = -80;
            // The drawn pose is held from 0.24 to 0.3, so the arm is still when the shot leaves,
            // and the release follows after it.
            keys = { { 0, p0 }, { 0.24f, draw }, { 0.3f, draw }, { 0.36f, release }, { 0.6f, follow }, { 1, p0 } };
        } else if (w == Weapon::Crossbow) {
            Pose aim = idle, recoil = idle;
            aim.armR = { -82, 0, -4 };
            aim.foreR = { -6, 0, 0 };
            aim.weaponPitch = 90;
            aim.armL = { -70, 0, 25 };
            aim.foreL = { -30, 0, 0 };
            aim.head = { 6, 0, 0 };
            recoil = aim;
            recoil.armR.x = -100;
            // The kick lifts the front from 90 to 68 while the torso rocks back; the later aim key
            // brings it down again.
            recoil.weaponPitch = 68;
            recoil.torso = { -7, 0, 0 };
            keys = { { 0, p0 }, { 0.22f, aim }, { 0.3f, aim }, { 0.38f, recoil }, { 0.65f, aim }, { 1, p0 } };
        } else {
            Pose raise = idle, cast = idle;
            raise.armR = { -155, 0, -10 };
            raise.foreR = { -10, 0, 0 };
            raise.weaponPitch = -12;
            raise.torso = { -8, 0, 0 };
            raise.armL = { -40, 0, 30 };
            cast.armR = { -95, 0, -5 };
            cast.foreR = { 0, 0, 0 };
            cast.weaponPitch = 70;
            cast.torso = { 10, 0, 0 };
            cast.armL = { -80, 0, 10 };
            cast.foreL = { -10, 0, 0 };
            cast.hips.y = hipsHeight - 0.04f;
            // The staff comes down during 0.22 to 0.3, so the cast pose is reached just as the
            // shot leaves, and it is held until 0.6.
            keys = { { 0, p0 }, { 0.22f, raise }, { 0.3f, cast }, { 0.6f, cast }, { 1, p0 } };
        }
        // Not looped. Melee runs 0.9 seconds and ranged 1.0, so a shot leaves 0.3 seconds in.
        add("Atk", IsMelee(w) ? 0.9f : 1.0f, false, keys);
    }
    // Raise: dangling while dragged.
    {
        Pose a = idle, c = idle;
        // Sets what both poses share. The lines after it then change single angles, so they have
        // to follow this loop.
        for (Pose* p : { &a, &c }) {
            p->armL = { -25, 0, 55 };
            p->armR = { -25, 0, -55 };
            p->foreL.x = -30;
            p->foreR.x = -30;
            p->shinL.x = 25;
            p->shinR.x = 25;
            p->head.x = 12;
        }
        a.legL.x = -15;
        a.legR.x = 10;
        a.armL.z = 65;
        a.armR.z = -45;
        c.legL.x = 10;
        c.legR.x = -15;
        c.armL.z = 45;
        c.armR.z = -65;
        // The arms lean to one side in the first pose and to the other in the second, and the legs
        // swap, so the body seems to swing from the cursor.
        add("Raise", 0.6f, true, { { 0, a }, { 0.5f, c }, { 1, a } });
    }
    // Dead: stagger, fall on the back, settle.
    {
        Pose hit = idle, fall = idle, rest = idle;
        hit.hipsRot = { -18, 0, 0 };
        hit.torso = { -12, 0, 0 };
        hit.head = { -15, 0, 0 };
        hit.hips.y = hipsHeight - 0.1f;
        hit.legL = { -30, 0, 4 };
        hit.shinL.x = 45;
        hit.legR = { -20, 0, -4 };
        hit.shinR.x = 40;
        hit.armL = { -60, 0, 30 };
        hit.armR = { -60, 0, -30 };
        fall.hipsRot = { -88, 0, 0 };
        // Absolute hip position: close to the ground and 0.45 behind the starting point, where the
        // body lands when it tips back by 88 degrees.
        fall.hips = { 0, 0.26f, -0.45f };
        fall.torso = { 0, 0, 0 };
        fall.head = { 10, 0, 0 };
        fall.legL = { -8, 0, 8 };
        fall.legR = { -4, 0, -8 };
        fall.shinL.x = 5;
        fall.shinR.x = 5;
        fall.armL = { -160, 0, 35 };
        fall.armR = { -150, 0, -35 };
        fall.foreL.x = -10;
        fall.foreR.x = -10;
        // Settled pose on the ground, taken from fall with lower hips and the head rolled aside.
        // It is a local pose, not the one tracks are compared with; that is still idle.
        rest = fall;
        rest.hips.y = 0.17f;
        rest.head = { -5, 25, 0 };
        Pose bounce = rest;
        bounce.hips.y = 0.22f;
        // After landing at hip height 0.17 the body lifts to 0.22 and drops back. The settled pose
        // is given twice at the end so the clip finishes at rest.
        add("Dead", 1.2f, false,
            { { 0, idle }, { 0.22f, hit }, { 0.6f, fall }, { 0.72f, rest }, { 0.8f, bounce }, { 0.9f, rest },
                { 1, rest } });
    }
    return set;
}

// ---- Dragon ----------------------------------------------------------------

ModelAsset BuildDragon()
{
    Builder b;
    b.m.name = "Dragon";
    // Must equal the controller name set in BuildDragonAnimations.
    b.m.controller = "Dragon/Dragon";
    AddMaterials(b.m);
    const Color red = Hex(0xc0392b), dark = Hex(0x8e2a20), belly = Hex(0xf0c070), wing = Hex(0xe67e22),
                horn = Hex(0xf5f0e0), spike = Hex(0xf5d040);
    // Body has no parent, so the dragon's paths start with "Body" and not with "Root" as a
    // soldier's do.
    b.Joint("Body", "", { 0, 0, 0 });
    // The neck lifts by 25 degrees and the head turns down by 30, which leaves it facing almost
    // straight ahead. The Fly keys for the neck swing evenly around this -25.
    b.Joint("Neck", "Body", { 0, 0.25f, 0.9f }, { -25, 0, 0 });
    b.Joint("Head", "Neck", { 0, 0, 0.75f }, { 30, 0, 0 });
    b.Joint("Jaw", "Head", { 0, -0.12f, 0.15f });
    b.Joint("Tail1", "Body", { 0, 0.05f, -0.95f });
    b.Joint("Tail2", "Tail1", { 0, 0, -0.7f });
    b.Joint("Tail3", "Tail2", { 0, 0, -0.6f });
    b.Joint("WingL", "Body", { 0.35f, 0.3f, 0.25f });
    b.Joint("WingTipL", "WingL", { 1.3f, 0, 0 });
    b.Joint("WingR", "Body", { -0.35f, 0.3f, 0.25f });
    b.Joint("WingTipR", "WingR", { -1.3f, 0, 0 });
    b.Joint("LegL", "Body", { 0.3f, -0.3f, -0.4f }, { 40, 0, 0 });
    b.Joint("LegR", "Body", { -0.3f, -0.3f, -0.4f }, { 40, 0, 0 });
    b.Joint("ArmL", "Body", { 0.3f, -0.25f, 0.5f }, { 50, 0, 0 });
    b.Joint("ArmR", "Body", { -0.3f, -0.25f, 0.5f }, { 50, 0, 0 });

    // Capsules and frustums are modelled along y; the 90 degree pitch lays them along the body's z
    // axis.
    b.Part("Body", PartShape::Capsule, { 0.9f, 2.1f, 0.8f }, { 0, 0, 0 }, red, { 90, 0, 0 }).segments = 10;
    b.Part("Body", PartShape::Capsule, { 0.7f, 1.7f, 0.5f }, { 0, -0.2f, 0.05f }, belly, { 90, 0, 0 }).segments = 10;
    for (int i = 0; i < 5; ++i)
        b.Part("Body", PartShape::Cone, { 0.14f, 0.26f, 0.2f }, { 0, 0.45f, 0.6f - 0.32f * float(i) }, spike,
             { -20, 0, 0 })
            .segments
            = 4;
    b.Part("Neck", PartShape::Frustum, { 0.5f, 0.9f, 0.45f }, { 0, 0, 0.3f }, red, { 90, 0, 0 }).taper = 0.7f;
    b.Part("Neck", PartShape::Cone, { 0.1f, 0.2f, 0.14f }, { 0, 0.22f, 0.3f }, spike, { -20, 0, 0 }).segments = 4;
    b.Box("Head", { 0.46f, 0.36f, 0.5f }, { 0, 0, 0.1f }, red);
    b.Box("Head", { 0.34f, 0.2f, 0.42f }, { 0, -0.02f, 0.5f }, red);
    b.Box("Jaw", { 0.32f, 0.08f, 0.5f }, { 0, -0.02f, 0.3f }, dark);
    b.Box("Head", { 0.3f, 0.03f, 0.36f }, { 0, -0.12f, 0.52f }, horn); // teeth line
    b.Box("Head", { 0.06f, 0.05f, 0.05f }, { 0.1f, 0.1f, 0.68f }, dark); // nostrils
    b.Box("Head", { 0.06f, 0.05f, 0.05f }, { -0.1f, 0.1f, 0.68f }, dark);
    b.Glow(b.Box("Head", { 0.07f, 0.08f, 0.08f }, { 0.2f, 0.08f, 0.22f }, Hex(0xffe040)));
    b.Glow(b.Box("Head", { 0.07f, 0.08f, 0.08f }, { -0.2f, 0.08f, 0.22f }, Hex(0xffe040)));
    b.Part("Head", PartShape::Cone, { 0.1f, 0.4f, 0.1f }, { 0.14f, 0.3f, -0.18f }, horn, { -55, 0, -15 }).segments = 6;
    b.Part("Head", PartShape::Cone, { 0.1f, 0.4f, 0.1f }, { -0.14f, 0.3f, -0.18f }, horn, { -55, 0, 15 }).segments = 6;
    b.Part("Tail1", PartShape::Frustum, { 0.55f, 0.75f, 0.5f }, { 0, 0, -0.3f }, red, { -90, 0, 0 }).taper = 0.7f;
    b.Part("Tail2", PartShape::Frustum, { 0.38f, 0.65f, 0.35f }, { 0, 0, -0.28f }, red, { -90, 0, 0 }).taper = 0.6f;
    b.Part("Tail3", PartShape::Cone, { 0.24f, 0.6f, 0.22f }, { 0, 0, -0.25f }, red, { -90, 0, 0 });
    b.Part("Tail3", PartShape::Cone, { 0.36f, 0.3f, 0.06f }, { 0, 0, -0.6f }, spike, { -90, 0, 0 }).segments = 4;
    for (const char* side : { "L", "R" }) {
        // Mirrors offsets, tilts and the wing outlines, so both sides come from the same numbers.
        float s = side[0] == 'L' ? 1.0f : -1.0f;
        std::string w = std::string("Wing") + side, tip = std::string("WingTip") + side;
        // Turned to lie along x, the bone covers 1.35 around x = 0.65 and just reaches the tip
        // joint at 1.3.
        b.Part(w, PartShape::Cylinder, { 0.1f, 1.35f, 0.1f }, { 0.65f * s, 0, 0.05f }, dark, { 0, 0, 90 });
        b.Part(tip, PartShape::Cone, { 0.08f, 1.0f, 0.08f }, { 0.5f * s, 0, -0.2f }, dark, { 0, 20 * s, -90 * s });
        // Membranes: flat fans drawn from both sides.
        auto membrane = [&](const std::string& joint, const std::vector<Vector2>& outline) {
            // Filled in by hand because Part has no way to take a mesh.
            ModelPart p;
            p.joint = b.m.FindJoint(joint);
            p.shape = PartShape::Mesh;
            p.color = wing;
            for (Vector2 v : outline)
                p.mesh.positions.push_back({ v.x * s, 0, v.y });
            auto n = std::uint32_t(outline.size());
            // Fans triangles out from the first outline point, each one twice with opposite
            // winding so that it shows from above and below. Six points give 4 triangles, doubled
            // to 8, or 24 indices. Having both windings also means the mirrored right wing needs
            // no special case. Fewer than three points give no triangles.
            for (std::uint32_t i = 1; i + 1 < n; ++i) {
                p.mesh.indices.insert(p.mesh.indices.end(), { 0, i, i + 1 });
                p.mesh.indices.insert(p.mesh.indices.end(), { 0, i + 1, i });
            }
            b.m.parts.push_back(std::move(p));
        };
        membrane(
            w, { { 0, 0.1f }, { 1.3f, 0.05f }, { 1.3f, -0.55f }, { 0.8f, -0.75f }, { 0.3f, -0.85f }, { 0, -0.6f } });
        membrane(tip, { { 0, 0.05f }, { 0.95f, -0.25f }, { 0.7f, -0.6f }, { 0.3f, -0.55f }, { 0, -0.55f } });
        b.Part(std::string("Leg") + side, PartShape::Capsule, { 0.2f, 0.5f, 0.22f }, { 0, -0.2f, 0 }, red);
        b.Part(std::string("Leg") + side, PartShape::Box, { 0.18f, 0.08f, 0.26f }, { 0, -0.45f, 0.05f }, horn);
        b.Part(std::string("Arm") + side, PartShape::Capsule, { 0.14f, 0.4f, 0.14f }, { 0, -0.16f, 0 }, red);
    }
    return b.m;
}

// Builds the dragon's single looping state. No rest pose is compared here, so every track listed
// is written out in full.
AnimatorSet BuildDragonAnimations()
{
    AnimatorSet set;
    set.controller.name = "Dragon/Dragon";
    set.controller.defaultState = "Fly";
    AnimationClip fly;
    fly.name = "Dragon/Fly";
    fly.length = 0.9f;
    // Adds a rotation track with times given as shares of the clip. It reads fly.length when
    // called, so the length has to be set first: 0.5 becomes 0.45 seconds.
    auto rot = [&](const std::string& path, const std::vector<std::pair<float, Vector3>>& keys) {
        AnimationTrack t;
        t.path = path;
        t.property = AnimProperty::Rotation;
        for (auto& [time, v] : keys)
            t.keys.push_back({ time * fly.length, { v.x, v.y, v.z, 0 } });
        fly.tracks.push_back(std::move(t));
    };
    // The wing beats from 40 degrees up to 30 down. The right wing has the signs reversed, so a
    // change here must be mirrored there.
    rot("Body/WingL", { { 0, { 0, 0, 40 } }, { 0.5f, { 0, 0, -30 } }, { 1, { 0, 0, 40 } } });
    // The tip's extremes don't coincide with the wing's: it is lowest at 0.6, after the wing at
    // 0.5, which gives the beat a trailing bend.
    rot("Body/WingL/WingTipL",
        { { 0, { 0, 0, 10 } }, { 0.25f, { 0, 0, 25 } }, { 0.6f, { 0, 0, -25 } }, { 1, { 0, 0, 10 } } });
    rot("Body/WingR", { { 0, { 0, 0, -40 } }, { 0.5f, { 0, 0, 30 } }, { 1, { 0, 0, -40 } } });
    rot("Body/WingR/WingTipR",
        { { 0, { 0, 0, -10 } }, { 0.25f, { 0, 0, -25 } }, { 0.6f, { 0, 0, 25 } }, { 1, { 0, 0, -10 } } });
    rot("Body/Tail1", { { 0, { 5, 8, 0 } }, { 0.5f, { -5, -8, 0 } }, { 1, { 5, 8, 0 } } });
    // The sideways swing widens from 8 to 12 to 15 degrees along the tail, so it whips towards the
    // end.
    rot("Body/Tail1/Tail2", { { 0, { 8, 12, 0 } }, { 0.5f, { -6, -12, 0 } }, { 1, { 8, 12, 0 } } });
    rot("Body/Tail1/Tail2/Tail3", { { 0, { 10, 15, 0 } }, { 0.5f, { -8, -15, 0 } }, { 1, { 10, 15, 0 } } });
    rot("Body/Neck", { { 0, { -20, 0, 0 } }, { 0.5f, { -30, 0, 0 } }, { 1, { -20, 0, 0 } } });
    rot("Body/Neck/Head/Jaw", { { 0, { 0, 0, 0 } }, { 0.5f, { 12, 0, 0 } }, { 1, { 0, 0, 0 } } });
    AnimationTrack bob;
    bob.path = "Body";
    bob.property = AnimProperty::Position;
    // These times are already in seconds. The body is highest at 0.45 of the clip, near the bottom
    // of the wing beat, as if the stroke lifted it.
    bob.keys = { { 0, { 0, -0.08f, 0, 0 } }, { 0.45f * fly.length, { 0, 0.12f, 0, 0 } },
        { fly.length, { 0, -0.08f, 0, 0 } } };
    fly.tracks.push_back(bob);
    // Stores a copy, so all tracks have to be in place by now.
    set.clips[fly.name] = fly;
    AnimatorStateDef s;
    s.name = "Fly";
    s.clipName = fly.name;
    s.length = fly.length;
    s.loop = true;
    set.controller.states.push_back(s);
    return set;
}

AnimatorSet BuildCameraAnimations()
{
    // The rig node carries the camera (looking along its +z); the player's
    // side is z < 0, the enemy's z > 0. The move rises from the placement
    // view to an overview of the whole field.
    AnimatorSet set;
    set.controller.name = "Camera/CameraRig";
    set.controller.defaultState = "CameraMovement";
    AnimationClip c;
    c.name = "Camera/CameraMovement";
    c.length = 2.0f;
    // The empty path addresses the rig node itself, not a child of it.
    AnimationTrack pos { "", AnimProperty::Position, {}, {} }, rot { "", AnimProperty::Rotation, {}, {} };
    // The placement pose frames the whole 5 x 3 grid above the bottom
    // buttons (portrait window) with the enemy's rows under the top bands.
    // It looks down steeply enough that a unit's grade badge clears the feet
    // of the unit one row further on, so no unit or badge hides another.
    pos.keys = { { 0, { 0, 20, -11.5f, 0 } }, { 0.7f, { 0, 20.6f, -11.0f, 0 } }, { 1.5f, { 0, 21.4f, -10.2f, 0 } },
        { 2.0f, { 0, 21.5f, -10.0f, 0 } } };
    // Times are in seconds, match those of the position keys and end at the clip's length.
    // Position and pitch have to change together: from height 20 at 62 degrees the view centre
    // meets the ground near z = -0.9, and from 21.5 at 65.5 degrees near z = -0.2, so the middle
    // of the field stays in view.
    rot.keys = { { 0, { 62, 0, 0, 0 } }, { 0.7f, { 63.5f, 0, 0, 0 } }, { 1.5f, { 65.4f, 0, 0, 0 } },
        { 2.0f, { 65.5f, 0, 0, 0 } } };
    c.tracks = { pos, rot };
    set.clips[c.name] = c;
    AnimatorStateDef s;
    s.name = "CameraMovement";
    s.clipName = c.name;
    s.length = c.length;
    set.controller.states.push_back(s);
    return set;
}

} // namespace modelgen
