/*
 * Puts a fixed prefix before the reason and throws the result.
 */
#include "base/ExceptionTool.h"

void ExceptionTool::ThrowException(const std::string& reason)
{
    throw GameException("ET stop running because " + reason);
}
