#pragma once
// The game's one error-raising routine: missing assets, components and state
// machines stop the asking operation with this exception.
#include <stdexcept>
#include <string>

class GameException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ExceptionTool {
public:
    // Throws GameException("ET stop running because " + reason).
    [[noreturn]] static void ThrowException(const std::string& reason);
};
