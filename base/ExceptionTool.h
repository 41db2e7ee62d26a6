#pragma once
// The game's one error-raising routine: missing assets, components and state
// machines stop the asking operation with this exception (an engine::Error,
// so the engine's containment reports it like any other).
#include "engine/core/Error.h"

#include <string>

class GameException : public engine::Error {
public:
    using engine::Error::Error;
};

class ExceptionTool {
public:
    // Throws GameException("ET stop running because " + reason).
    [[noreturn]] static void ThrowException(const std::string& reason);
};
