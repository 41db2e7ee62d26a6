#pragma once
// The exceptions of the one error policy (docs/ARCHITECTURE.md, "Error
// policy"). engine::Error is the base of every exception the engine and the
// game throw for bad data or a refused operation; its message names the file
// and the thing. DataError (templates, scenes, machines, tables, saves),
// renderjson::AssetError (render asset files) and the game's GameException
// derive from it, so code that only reports a failure catches Error.
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bad data; the message names the file, node and thing.
class DataError : public Error {
public:
    using Error::Error;
};

// "<file>: <what>", the one shape of a message about a file's content.
inline std::string InFile(std::string_view file, std::string_view what)
{
    std::string out(file);
    out += ": ";
    out += what;
    return out;
}

} // namespace engine
