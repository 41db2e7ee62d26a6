/*
 * Reads model JSON into a ModelAsset, writes it back, and turns its parts into skinned meshes and
 * its joints into matrices. ParseModel settles the rules the rest leans on: a parent precedes its
 * children, joint names are unique, and the joint, material and vertex indices it stores are in
 * range. The builders index the arrays on that basis, so an asset filled by hand has to keep the
 * same rules. Meshes go from BuildPartMesh (joint space) through BuildModelMesh (one material) to
 * BuildModelMeshes. Poses go from local matrices through ComputeJointMatrices, which ModelPoser
 * runs again on each Update.
 */
#include "engine/render/Model.h"

#include "engine/render/RenderJson.h"

#include <cassert>
#include <utility>

namespace engine {

using nlohmann::json;
using namespace renderjson;

// Linear search by exact name. ParseModel also calls it on the half-filled asset, where it sees
// just the joints read so far.
int ModelAsset::FindJoint(std::string_view n) const
{
    for (std::size_t i = 0; i < joints.size(); ++i)
        if (joints[i].name == n)
            return int(i);
    return -1;
}

// Matches the whole path from the root joint down, so "Hips/Body" finds that joint while "Body"
// alone finds it only if Body is a root.
int ModelAsset::FindJointByPath(std::string_view p) const
{
    for (std::size_t i = 0; i < joints.size(); ++i)
        if (joints[i].path == p)
            return int(i);
    return -1;
}

namespace {

struct ShapeName {
    PartShape shape;
    const char* name;
};
// Used in both directions: ParseModel looks up the shape by name, ShapeToName the name by shape. A
// new shape needs a row here, a case in BuildPartMesh and a mention in ParseModel's "unknown
// shape" message.
constexpr ShapeName shapeNames[] = { { PartShape::Box, "box" }, { PartShape::Sphere, "sphere" },
    { PartShape::Cylinder, "cylinder" }, { PartShape::Capsule, "capsule" }, { PartShape::Cone, "cone" },
    { PartShape::Frustum, "frustum" }, { PartShape::Mesh, "mesh" } };

const char* ShapeToName(PartShape s)
{
    for (const auto& n : shapeNames)
        if (n.shape == s)
            return n.name;
    return "box";
}

// Reads the arrays of a "mesh" part; f is the field path put in front of error messages. Positions
// come first because the index and colour checks compare against their count. Empty arrays pass,
// since 0 is a multiple of 3.
PartMesh ParseInlineMesh(const json& j, const std::string& f)
{
    ExpectObject(j, f, { "positions", "indices", "colors" });
    PartMesh m;
    auto pit = j.find("positions");
    auto iit = j.find("indices");
    if (pit == j.end() || !pit->is_array() || pit->size() % 3 != 0)
        Fail(f + ".positions", "expected an array of x, y, z numbers");
    if (iit == j.end() || !iit->is_array() || iit->size() % 3 != 0)
        Fail(f + ".indices", "expected an array of triangle indices (a multiple of 3)");
    for (std::size_t i = 0; i < pit->size(); i += 3)
        m.positions.push_back({ ReadFloat((*pit)[i], f + ".positions"), ReadFloat((*pit)[i + 1], f + ".positions"),
            ReadFloat((*pit)[i + 2], f + ".positions") });
    for (std::size_t i = 0; i < iit->size(); ++i) {
        const json& v = (*iit)[i];
        // The range test runs on 64 bits before the value is narrowed, so 4294967296 is refused
        // instead of wrapping to 0. Negative and fractional numbers fail the unsigned test. With 4
        // vertices the valid indices are 0 to 3.
        if (!v.is_number_unsigned() || v.get<std::uint64_t>() >= m.positions.size())
            Fail(f + ".indices[" + std::to_string(i) + "]",
                "expected a vertex index below " + std::to_string(m.positions.size()));
        m.indices.push_back(v.get<std::uint32_t>());
    }
    if (auto cit = j.find("colors"); cit != j.end()) {
        // Colours are looked up with the same index as positions, so the counts must agree: 3
        // vertices mean 9 position numbers and 12 colour numbers.
        if (!cit->is_array() || cit->size() != m.positions.size() * 4)
            Fail(f + ".colors", "expected r, g, b, a for every vertex");
        for (std::size_t i = 0; i < cit->size(); i += 4)
            m.colors.push_back({ ReadFloat((*cit)[i], f + ".colors"), ReadFloat((*cit)[i + 1], f + ".colors"),
                ReadFloat((*cit)[i + 2], f + ".colors"), ReadFloat((*cit)[i + 3], f + ".colors") });
    }
    return m;
}

} // namespace

// Everything is read into a local asset that is moved to out as the last step, so a failed parse
// leaves out as it was. Errors inside the lambda are thrown, and CatchAssetErrors turns them into
// the return value and the error text.
bool ParseModel(std::string_view file, std::string_view text, ModelAsset& out, std::string& error)
{
    return CatchAssetErrors(file, error, [&] {
        json j = ParseText(text);
        ExpectObject(j, "", { "controller", "materials", "joints", "parts" });
        ModelAsset m;
        m.name = std::string(file);
        m.controller = OptString(j, "controller", "", "");

        if (auto it = j.find("materials"); it != j.end()) {
            if (!it->is_array())
                Fail("materials", "expected an array");
            for (std::size_t i = 0; i < it->size(); ++i) {
                std::string f = "materials[" + std::to_string(i) + "]";
                std::string err;
                Material mat;
                // ParseMaterial takes text, so the element is dumped back to a string, with the
                // field path in place of a file name. Its error is thrown again to leave by the
                // same route as the others.
                if (!ParseMaterial(f, (*it)[i].dump(), mat, err))
                    throw AssetError(err);
                // Parts refer to materials by name, so the name is required here.
                if (!(*it)[i].contains("name"))
                    Fail(f + ".name", "missing");
                m.materials.push_back(std::move(mat));
            }
        }
        // Also covers an empty "materials" array. A part that names no material keeps index 0,
        // which therefore has to exist.
        if (m.materials.empty()) {
            Material mat;
            mat.name = "default";
            m.materials.push_back(mat);
        }

        auto jit = j.find("joints");
        if (jit == j.end() || !jit->is_array() || jit->empty())
            Fail("joints", "expected a non-empty array");
        if (jit->size() > std::size_t(MaxSkinJoints))
            Fail("joints", "has " + std::to_string(jit->size()) + " joints, at most " + std::to_string(MaxSkinJoints));
        for (std::size_t i = 0; i < jit->size(); ++i) {
            std::string f = "joints[" + std::to_string(i) + "]";
            const json& jj = (*jit)[i];
            ExpectObject(jj, f, { "name", "parent", "position", "rotation", "scale" });
            ModelJoint joint;
            if (!jj.contains("name"))
                Fail(f + ".name", "missing");
            joint.name = ReadString(jj["name"], f + ".name");
            // '/' separates the steps of a joint path; a root named "A/B" would have the same path
            // as a joint B under A.
            if (joint.name.empty() || joint.name.find('/') != std::string::npos)
                Fail(f + ".name", "must be non-empty and contain no '/'");
            // Parents, parts and WriteModel refer to joints by name, which works only while names
            // are unique.
            if (m.FindJoint(joint.name) >= 0)
                Fail(f + ".name", "duplicate joint \"" + joint.name + "\"");
            std::string parent = OptString(jj, "parent", "", f);
            if (!parent.empty()) {
                // The joint itself is not in m.joints yet, so only earlier joints can be found.
                // This rules out cycles and self-parenting and gives parent < i, which
                // ComputeJointMatrices needs.
                joint.parent = m.FindJoint(parent);
                if (joint.parent < 0)
                    Fail(f + ".parent", "unknown joint \"" + parent + "\" (parents must come first)");
            }
            joint.position = OptVector3(jj, "position", {}, f);
            joint.rotation = OptVector3(jj, "rotation", {}, f);
            joint.scale = OptVector3(jj, "scale", Vector3::One(), f);
            // The parent's path is already complete, so one step is enough: "Hips/Body" and "ArmL"
            // give "Hips/Body/ArmL".
            joint.path = joint.parent < 0 ? joint.name : m.joints[std::size_t(joint.parent)].path + "/" + joint.name;
            m.joints.push_back(std::move(joint));
        }

        if (auto it = j.find("parts"); it != j.end()) {
            if (!it->is_array())
                Fail("parts", "expected an array");
            for (std::size_t i = 0; i < it->size(); ++i) {
                std::string f = "parts[" + std::to_string(i) + "]";
                const json& pj = (*it)[i];
                ExpectObject(pj, f,
                    { "joint", "material", "shape", "size", "taper", "segments", "position", "rotation", "color",
                        "mesh" });
                ModelPart part;
                if (!pj.contains("joint"))
                    Fail(f + ".joint", "missing");
                std::string jn = ReadString(pj["joint"], f + ".joint");
                part.joint = m.FindJoint(jn);
                if (part.joint < 0)
                    Fail(f + ".joint", "unknown joint \"" + jn + "\"");
                std::string mn = OptString(pj, "material", "", f);
                if (!mn.empty()) {
                    // Replaces the default 0 by -1 so that a name without a match can be told
                    // apart from the first material. The loop does not stop at a match, so the
                    // last of several equal names is taken.
                    part.material = -1;
                    for (std::size_t k = 0; k < m.materials.size(); ++k)
                        if (m.materials[k].name == mn)
                            part.material = int(k);
                    if (part.material < 0)
                        Fail(f + ".material", "unknown material \"" + mn + "\"");
                }
                // A part with a "mesh" field and no "shape" counts as a mesh. Naming another shape
                // next to "mesh" is refused further down.
                std::string shape = OptString(pj, "shape", pj.contains("mesh") ? "mesh" : "box", f);
                bool found = false;
                for (const auto& n : shapeNames)
                    if (shape == n.name) {
                        part.shape = n.shape;
                        found = true;
                    }
                if (!found)
                    Fail(f + ".shape",
                        "unknown shape \"" + shape + "\" (box, sphere, cylinder, capsule, cone, frustum, mesh)");
                part.size = OptVector3(pj, "size", Vector3::One(), f);
                // Zero is refused too: BuildPartMesh divides by size.x for a capsule, and a flat
                // shape would have triangles without area.
                if (part.size.x <= 0 || part.size.y <= 0 || part.size.z <= 0)
                    Fail(f + ".size", "every component must be above 0");
                // 0 is allowed and brings the top of a frustum to a point; a value above 1 makes
                // the top wider than the base.
                part.taper = OptFloat(pj, "taper", 0.5f, f);
                if (part.taper < 0)
                    Fail(f + ".taper", "must not be negative");
                float seg = OptFloat(pj, "segments", 10, f);
                // The range is tested before the cast, so int(seg) cannot overflow. 10.5 becomes
                // 10, differs from the input and is refused.
                if (seg < 3 || seg > 64 || seg != float(int(seg)))
                    Fail(f + ".segments", "expected a whole number from 3 to 64");
                part.segments = int(seg);
                part.position = OptVector3(pj, "position", {}, f);
                part.rotation = OptVector3(pj, "rotation", {}, f);
                part.color = OptColor(pj, "color", Color::White(), f);
                if (part.shape == PartShape::Mesh) {
                    if (!pj.contains("mesh"))
                        Fail(f + ".mesh", "missing for shape \"mesh\"");
                    part.mesh = ParseInlineMesh(pj["mesh"], f + ".mesh");
                } else if (pj.contains("mesh")) {
                    Fail(f + ".mesh", "only allowed with shape \"mesh\"");
                }
                m.parts.push_back(std::move(part));
            }
        }
        out = std::move(m);
    });
}

// Leaves out most fields that hold the value ParseModel fills in by itself, and writes joint and
// material references as names. nlohmann::json sorts object keys, so the order of the assignments
// below does not affect the output; the arrays keep the asset's order.
std::string WriteModel(const ModelAsset& m)
{
    json j = json::object();
    if (!m.controller.empty())
        j["controller"] = m.controller;
    json mats = json::array();
    for (const Material& mat : m.materials) {
        json o = { { "name", mat.name }, { "shader", ShaderKindName(mat.shader) }, { "color", WriteColor(mat.color) } };
        if (!mat.textureName.empty())
            o["texture"] = mat.textureName;
        if (mat.transparent)
            o["transparent"] = true;
        if (mat.doubleSided)
            o["doubleSided"] = true;
        mats.push_back(std::move(o));
    }
    j["materials"] = std::move(mats);
    json joints = json::array();
    for (const ModelJoint& jt : m.joints) {
        json o = { { "name", jt.name } };
        if (jt.parent >= 0)
            o["parent"] = m.joints[std::size_t(jt.parent)].name;
        if (!(jt.position == Vector3 {}))
            o["position"] = WriteVector3(jt.position);
        if (!(jt.rotation == Vector3 {}))
            o["rotation"] = WriteVector3(jt.rotation);
        if (!(jt.scale == Vector3::One()))
            o["scale"] = WriteVector3(jt.scale);
        joints.push_back(std::move(o));
    }
    j["joints"] = std::move(joints);
    json parts = json::array();
    for (const ModelPart& p : m.parts) {
        json o = { { "joint", m.joints[std::size_t(p.joint)].name }, { "shape", ShapeToName(p.shape) } };
        // Index 0 is what the parser assumes when the field is absent.
        if (p.material != 0)
            o["material"] = m.materials[std::size_t(p.material)].name;
        // BuildPartMesh ignores size for a mesh part, so it is not written and reads back as one.
        if (p.shape != PartShape::Mesh)
            o["size"] = WriteVector3(p.size);
        if (p.shape == PartShape::Frustum)
            o["taper"] = RoundForJson(p.taper);
        // Boxes and meshes have no segments. The 10 must stay equal to the default in ParseModel,
        // or an omitted value would read back as a different one.
        if (p.shape != PartShape::Box && p.shape != PartShape::Mesh && p.segments != 10)
            o["segments"] = p.segments;
        if (!(p.position == Vector3 {}))
            o["position"] = WriteVector3(p.position);
        if (!(p.rotation == Vector3 {}))
            o["rotation"] = WriteVector3(p.rotation);
        o["color"] = WriteColor(p.color);
        if (p.shape == PartShape::Mesh) {
            json pos = json::array(), idx = json::array();
            for (Vector3 v : p.mesh.positions) {
                pos.push_back(RoundForJson(v.x));
                pos.push_back(RoundForJson(v.y));
                pos.push_back(RoundForJson(v.z));
            }
            for (std::uint32_t i : p.mesh.indices)
                idx.push_back(i);
            o["mesh"] = { { "positions", pos }, { "indices", idx } };
            // Per-vertex colours are part of the mesh: the parser reads them back.
            if (!p.mesh.colors.empty() && p.mesh.colors.size() == p.mesh.positions.size()) {
                json col = json::array();
                for (Color c : p.mesh.colors)
                    for (float v : { c.r, c.g, c.b, c.a })
                        col.push_back(RoundForJson(v));
                o["mesh"]["colors"] = std::move(col);
            }
        }
        parts.push_back(std::move(o));
    }
    j["parts"] = std::move(parts);
    return j.dump(1) + "\n";
}

// Builds the shape around the part's origin, brings it to size, computes normals and only then
// rotates and moves it into joint space.
Mesh BuildPartMesh(const ModelPart& p)
{
    Mesh m;
    Vector3 s = p.size;
    switch (p.shape) {
    case PartShape::Box:
        m = MakeBox(s, p.color);
        break;
    case PartShape::Sphere:
        // Half as many rings as segments, but at least 3: 10 segments give 5 rings, 4 segments
        // give 3.
        m = MakeSphere(0.5f, p.segments, std::max(3, p.segments / 2), p.color);
        break;
    case PartShape::Cylinder:
        m = MakeCylinder(0.5f, 1.0f, p.segments, p.color);
        break;
    case PartShape::Cone:
        m = MakeCone(0.5f, 1.0f, p.segments, p.color);
        break;
    case PartShape::Frustum:
        // Taper is the top radius as a share of the bottom one: 0.5 gives a top radius of 0.25
        // before scaling.
        m = MakeFrustum(0.5f, 0.5f * p.taper, 1.0f, p.segments, p.color);
        break;
    case PartShape::Capsule: {
        // Round caps of radius size.x / 2, stretched in z by size.z / size.x.
        float r = s.x * 0.5f;
        // The height is at least the two caps. Size (0.4, 1, 0.2) gives radius 0.2, height 1 and a
        // z scale of 0.5, so the depth is 0.2; with size.y 0.3 the height would still be 0.4.
        m = MakeCapsule(r, std::max(s.y, 2 * r), p.segments, p.color);
        s = { 1, 1, s.z / s.x };
        break;
    }
    case PartShape::Mesh: {
        // Unweld so every triangle gets a flat normal.
        for (std::uint32_t i : p.mesh.indices) {
            m.positions.push_back(p.mesh.positions[i]);
            m.colors.push_back(p.mesh.colors.empty() ? p.color : p.mesh.colors[i]);
            // The size is read before the push, so the indices run 0, 1, 2 and so on: a quad of 4
            // positions and 6 indices becomes 6 vertices.
            m.indices.push_back(std::uint32_t(m.indices.size()));
        }
        m.uvs.assign(m.positions.size(), Vector2 {});
        // Inline positions are already in part space, so size is not applied.
        s = Vector3::One();
        break;
    }
    }
    // Round shapes other than the capsule were made one unit wide and high, so multiplying by size
    // gives the final extent: radius 0.5 with size.x 2 becomes 1. The box was made at full size
    // and would be scaled twice.
    if (p.shape != PartShape::Box) {
        for (Vector3& v : m.positions)
            v = Scale(v, s);
    }
    // Has to follow the scaling, because an uneven scale changes the direction of the normals.
    m.RecalculateNormals();
    Mesh out;
    // Scale one, since the size is already in the vertices.
    out.Append(m, Matrix4x4::TRS(p.position, Quaternion::Euler(p.rotation), Vector3::One()));
    return out;
}

// Marks materials by index and then collects the marks, which gives ascending order without
// duplicates: parts using 2, 0, 2 return 0, 2. Parts with an index out of range are skipped.
std::vector<int> ModelMeshMaterials(const ModelAsset& model)
{
    std::vector<bool> used(model.materials.size(), false);
    for (const ModelPart& p : model.parts)
        if (p.material >= 0 && std::size_t(p.material) < used.size()
            && (p.shape != PartShape::Mesh || !p.mesh.indices.empty()))
            used[std::size_t(p.material)] = true;
    std::vector<int> out;
    for (std::size_t mat = 0; mat < used.size(); ++mat)
        if (used[mat])
            out.push_back(int(mat));
    return out;
}

Mesh BuildModelMesh(const ModelAsset& model, int material)
{
    Mesh m;
    if (material < 0 || std::size_t(material) >= model.materials.size())
        return m;
    m.name = model.name + "/" + model.materials[std::size_t(material)].name;
    // The parts first, so that every array is taken once at its final
    // size: grown append by append, the arrays would keep up to twice
    // the room they need for as long as the mesh is in memory.
    std::vector<std::pair<Mesh, int>> parts;
    std::size_t vertices = 0, indices = 0;
    bool normals = false, uvs = false, colors = false;
    for (const ModelPart& p : model.parts)
        if (p.material == material) {
            // The reference is used only within this iteration, as the next emplace_back may move
            // the elements. The joint index is kept for the Append below.
            Mesh& part = parts.emplace_back(BuildPartMesh(p), p.joint).first;
            vertices += part.positions.size();
            indices += part.indices.size();
            normals = normals || !part.normals.empty();
            uvs = uvs || !part.uvs.empty();
            colors = colors || !part.colors.empty();
        }
    m.positions.reserve(vertices);
    m.indices.reserve(indices);
    m.joints.reserve(vertices);
    // The optional arrays are reserved only if some part fills them.
    if (normals)
        m.normals.reserve(vertices);
    if (uvs)
        m.uvs.reserve(vertices);
    if (colors)
        m.colors.reserve(vertices);
    // Parts are already in their joint's space, hence the identity; the joint index ties the
    // vertices to that joint.
    for (const auto& [part, joint] : parts)
        m.Append(part, Matrix4x4::Identity(), joint);
    return m;
}

std::vector<ModelMesh> BuildModelMeshes(const ModelAsset& model)
{
    std::vector<ModelMesh> out;
    for (int mat : ModelMeshMaterials(model)) {
        ModelMesh mm { BuildModelMesh(model, mat), mat };
        // A listed material can still build nothing, so a position in the result is not a material
        // index; use ModelMesh::material.
        if (!mm.mesh.positions.empty())
            out.push_back(std::move(mm));
    }
    return out;
}

std::vector<Matrix4x4> RestLocalMatrices(const ModelAsset& model)
{
    std::vector<Matrix4x4> local;
    local.reserve(model.joints.size());
    for (const ModelJoint& j : model.joints)
        local.push_back(j.LocalMatrix());
    return local;
}

// One forward pass is enough because a parent's matrix is finished before its children read it.
// Roots take their local matrix as it is. With unrotated, unscaled joints, a root at x 1 and a
// child at local x 2 put the child at x 3.
void ComputeJointMatrices(const ModelAsset& model, const std::vector<Matrix4x4>& local, std::vector<Matrix4x4>& out)
{
    assert(local.size() == model.joints.size());
    out.resize(model.joints.size());
    for (std::size_t i = 0; i < model.joints.size(); ++i) {
        int p = model.joints[i].parent;
        out[i] = p < 0 ? local[i] : out[std::size_t(p)] * local[i];
    }
}

ModelPoser::ModelPoser(const ModelAsset& m, AnimatorPlayer& p)
    : model(m)
    , player(p)
{
    // Same order as the joints, so a joint index also works for rest and pose. Position and scale
    // have the same type, so swapping them here would still compile.
    for (const ModelJoint& j : model.joints)
        rest.push_back({ j.position, j.scale, j.Rotation() });
    const auto& channels = player.Channels();
    for (std::size_t c = 0; c < channels.size(); ++c) {
        int joint = model.FindJointByPath(channels[c].path);
        if (joint < 0)
            continue;
        const Local& r = rest[std::size_t(joint)];
        switch (channels[c].property) {
        case AnimProperty::Position:
            player.SetRestValue(c, { r.position, 0 });
            break;
        case AnimProperty::Scale:
            player.SetRestValue(c, { r.scale, 0 });
            break;
        case AnimProperty::Rotation:
            player.SetRestValue(c, { r.rotation.x, r.rotation.y, r.rotation.z, r.rotation.w });
            break;
        default:
            // Continues the channel loop, not just the switch, so no binding is added. Update
            // relies on this when it treats what is neither position nor scale as rotation.
            continue;
        }
        bindings.push_back({ c, joint, channels[c].property });
    }
    // Makes Skin() valid right after construction.
    Update();
}

void ModelPoser::Update()
{
    // Starting from rest keeps unbound joints and properties at their rest value and carries
    // nothing over from the previous pose.
    pose = rest;
    const std::vector<Vector4>& values = player.Values();
    for (const Binding& b : bindings) {
        const Vector4& v = values[b.channel];
        Local& l = pose[std::size_t(b.joint)];
        if (b.property == AnimProperty::Position)
            l.position = v.Xyz();
        else if (b.property == AnimProperty::Scale)
            l.scale = v.Xyz();
        else
            l.rotation = { v.x, v.y, v.z, v.w };
    }
    local.resize(pose.size());
    for (std::size_t i = 0; i < pose.size(); ++i)
        local[i] = Matrix4x4::TRS(pose[i].position, pose[i].rotation, pose[i].scale);
    ComputeJointMatrices(model, local, skin);
}

} // namespace engine
