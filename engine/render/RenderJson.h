#pragma once
// JSON readers for the render asset formats (materials, models, clips,
// controllers). Each reader throws AssetError with the field path; the public
// Parse* functions catch it and prefix the file name.
#include "engine/core/Error.h"
#include "engine/core/Math.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace engine::renderjson {

// A field of a render asset file is wrong; the message is "<field>: <problem>".
struct AssetError : engine::Error {
    using engine::Error::Error;
};

[[noreturn]] inline void Fail(const std::string& field, const std::string& problem)
{
    throw AssetError(field + ": " + problem);
}

float ReadFloat(const nlohmann::json& j, const std::string& field);
bool ReadBool(const nlohmann::json& j, const std::string& field);
std::string ReadString(const nlohmann::json& j, const std::string& field);
// [x, y] / [x, y, z] arrays of numbers.
Vector2 ReadVector2(const nlohmann::json& j, const std::string& field);
Vector3 ReadVector3(const nlohmann::json& j, const std::string& field);
// [r, g, b] or [r, g, b, a] (0..1), or "#rrggbb" / "#rrggbbaa".
Color ReadColor(const nlohmann::json& j, const std::string& field);

// Optional members: `fallback` when absent.
float OptFloat(const nlohmann::json& obj, const char* key, float fallback, const std::string& path);
bool OptBool(const nlohmann::json& obj, const char* key, bool fallback, const std::string& path);
std::string OptString(const nlohmann::json& obj, const char* key, const std::string& fallback, const std::string& path);
Vector3 OptVector3(const nlohmann::json& obj, const char* key, Vector3 fallback, const std::string& path);
Color OptColor(const nlohmann::json& obj, const char* key, Color fallback, const std::string& path);

// Runs `parse`, a reader that throws AssetError or JSON errors: true when it
// returns, else false with `error` = "<file>: <what went wrong>". The one
// catch of the public Parse* functions.
template <class F> bool CatchAssetErrors(std::string_view file, std::string& error, F&& parse)
{
    try {
        parse();
        return true;
    } catch (const AssetError& e) {
        error = InFile(file, e.what());
    } catch (const nlohmann::json::exception& e) {
        error = InFile(file, e.what());
    }
    return false;
}

// Parses text; syntax errors become AssetError naming the position.
nlohmann::json ParseText(std::string_view text);
// Throws unless `j` is an object; rejects members not in `known` (catches typos).
void ExpectObject(const nlohmann::json& j, const std::string& field, std::initializer_list<const char*> known);

// Writers used by the generator (compact fixed-precision numbers so output is stable).
nlohmann::json WriteVector3(Vector3 v);
nlohmann::json WriteColor(Color c);
double RoundForJson(float v);

} // namespace engine::renderjson
