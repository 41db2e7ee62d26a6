/*
 * Separates two kinds of absence: a missing child throws, while a missing controller is logged and
 * returned as null, which callers must check.
 */
#include "ui/framework/PageParts.h"

#include "base/ExceptionTool.h"
#include "engine/core/Log.h"

engine::Node* PageParts::Need(engine::Node* root, const std::string& path, const char* page)
{
    // A null root is reported just like a missing child.
    engine::Node* n = root ? root->Find(path) : nullptr;
    if (!n)
        ExceptionTool::ThrowException(std::string("Cannot found child '") + path + "' in page '" + page + "'");
    return n;
}

GameControllerApi* PageParts::Controller(const char* operation)
{
    GameControllerApi* api = GameControllerApi::I();
    if (!api)
        engine::Log(std::string(operation) + ": no game controller");
    return api;
}
