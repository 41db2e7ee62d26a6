/*
 * Logs exceptions caught from game code and frees destroyed objects when the last scope closes.
 * Report counts the failure, recovers its reason and names the owner as far as it is known.
 */
#include "engine/core/GameCall.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"

namespace engine {

void GameCall::Report(const Component* owner, std::string_view what, std::exception_ptr error)
{
    ++failures;
    std::string reason;
    try {
        // An exception_ptr cannot be read directly; throwing it again lets the handlers pick out a
        // message.
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
        reason = "an exception that is not a std::exception";
    }
    std::string where;
    if (owner) {
        where = " of " + owner->TypeName();
        Node* n = owner->GetNode();
        where += n ? " on '" + n->GetPath() + "'" : std::string(" (no node)");
    }
    LogException(std::string(what) + where + " failed: " + reason);
}

void GameCall::Settle()
{
    // With no current world there is nothing to free.
    if (World* w = World::Current())
        w->FreeDestroyed();
}

} // namespace engine
