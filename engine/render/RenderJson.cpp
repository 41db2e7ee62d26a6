/*
 * Turns parsed JSON into typed values and writes a few back in a stable form. ParseText yields the
 * document, ExpectObject vets an object's keys, and the Opt functions look up a key and hand it to
 * the matching Read function. A reader returns a checked value or throws through Fail, and the
 * field string grows by key or index on the way down, so an error names the exact spot.
 */
#include "engine/render/RenderJson.h"

#include "engine/core/JsonParse.h"

#include <cmath>

namespace engine::renderjson {

using nlohmann::json;

float ReadFloat(const json& j, const std::string& field)
{
    float v = 0;
    std::string error;
    if (!JsonToFloat(j, v, error))
        Fail(field, error);
    return v;
}

bool ReadBool(const json& j, const std::string& field)
{
    if (!j.is_boolean())
        Fail(field, "expected true or false");
    return j.get<bool>();
}

std::string ReadString(const json& j, const std::string& field)
{
    if (!j.is_string())
        Fail(field, "expected a string");
    return j.get<std::string>();
}

// Writes to out as it goes, so out needs room for count floats. A bad second number in a field
// called pos is reported as pos[1].
static void ReadFloats(const json& j, const std::string& field, float* out, std::size_t count)
{
    if (!j.is_array() || j.size() != count)
        Fail(field, "expected an array of " + std::to_string(count) + " numbers");
    for (std::size_t i = 0; i < count; ++i)
        out[i] = ReadFloat(j[i], field + "[" + std::to_string(i) + "]");
}

Vector2 ReadVector2(const json& j, const std::string& field)
{
    float f[2];
    ReadFloats(j, field, f, 2);
    return { f[0], f[1] };
}

Vector3 ReadVector3(const json& j, const std::string& field)
{
    float f[3];
    ReadFloats(j, field, f, 3);
    return { f[0], f[1], f[2] };
}

// Gives -1 for anything but a hex digit; ReadColor relies on the negative value.
static int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

Color ReadColor(const json& j, const std::string& field)
{
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            Fail(field, "expected \"#rrggbb\" or \"#rrggbbaa\"");
        float c[4] = { 1, 1, 1, 1 };
        // Steps over digit pairs: "#ff8000" gives 255, 128 and 0, stored as 1, about 0.502 and 0,
        // with alpha left at 1. The lengths allowed above are odd, so i + 2 stays inside the
        // string.
        for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            if (hi < 0 || lo < 0)
                Fail(field, "bad hex digit in \"" + s + "\"");
            c[i / 2] = float(hi * 16 + lo) / 255.0f;
        }
        return { c[0], c[1], c[2], c[3] };
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        Fail(field, "expected [r, g, b] or [r, g, b, a] or \"#rrggbb\"");
    float c[4] = { 1, 1, 1, 1 };
    for (std::size_t i = 0; i < j.size(); ++i)
        c[i] = ReadFloat(j[i], field + "[" + std::to_string(i) + "]");
    return { c[0], c[1], c[2], c[3] };
}

static std::string Member(const std::string& path, const char* key)
{
    return path.empty() ? std::string(key) : path + "." + key;
}

float OptFloat(const json& obj, const char* key, float fallback, const std::string& path)
{
    // find returns end() for a value that is not an object, which would quietly give the fallback;
    // calling ExpectObject first turns that case into an error.
    auto it = obj.find(key);
    return it == obj.end() ? fallback : ReadFloat(*it, Member(path, key));
}
bool OptBool(const json& obj, const char* key, bool fallback, const std::string& path)
{
    auto it = obj.find(key);
    return it == obj.end() ? fallback : ReadBool(*it, Member(path, key));
}
std::string OptString(const json& obj, const char* key, const std::string& fallback, const std::string& path)
{
    auto it = obj.find(key);
    return it == obj.end() ? fallback : ReadString(*it, Member(path, key));
}
Vector3 OptVector3(const json& obj, const char* key, Vector3 fallback, const std::string& path)
{
    auto it = obj.find(key);
    return it == obj.end() ? fallback : ReadVector3(*it, Member(path, key));
}
Color OptColor(const json& obj, const char* key, Color fallback, const std::string& path)
{
    auto it = obj.find(key);
    return it == obj.end() ? fallback : ReadColor(*it, Member(path, key));
}

json ParseText(std::string_view text)
{
    json j;
    std::string error;
    if (!TryParseJsonLimited(text, "", j, error))
        throw AssetError(error);
    return j;
}

// A newly supported member must also be added to the caller's known list, or files that use it are
// rejected.
void ExpectObject(const json& j, const std::string& field, std::initializer_list<const char*> known)
{
    if (!j.is_object())
        Fail(field.empty() ? "(root)" : field, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* k : known)
            ok = ok || it.key() == k;
        if (!ok)
            Fail(Member(field, TextExcerpt(it.key()).c_str()), "unknown field");
    }
}

// Keeps four decimals, computed in double: 0.1f widens to about 0.1000000015 and comes out as 0.1.
// A tiny negative such as -0.00001 rounds to negative zero, which compares equal to 0.0 and is
// replaced.
double RoundForJson(float v)
{
    double r = std::round(double(v) * 10000.0) / 10000.0;
    return r == 0.0 ? 0.0 : r; // no "-0"
}

json WriteVector3(Vector3 v)
{
    return json::array({ RoundForJson(v.x), RoundForJson(v.y), RoundForJson(v.z) });
}

json WriteColor(Color c)
{
    // Clamping first keeps a channel within 0..255, so two hex digits are enough; 0.5 becomes
    // 127.5, rounds to 128 and is written as 80.
    auto b = [](float v) { return int(std::lround(Clamp01(v) * 255.0f)); };
    char buf[16];
    // An alpha that rounds to 255 is left out, since ReadColor assumes 1 when it is absent.
    if (b(c.a) == 255)
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", b(c.r), b(c.g), b(c.b));
    else
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", b(c.r), b(c.g), b(c.b), b(c.a));
    return std::string(buf);
}

} // namespace engine::renderjson
