/*
 * Keeps the last text and the two backend functions in function-local statics, built on first use,
 * so a call from another file's static initialisation finds them ready.
 */
#include "engine/core/Clipboard.h"

namespace engine {

namespace {
std::string& Kept()
{
    static std::string text;
    return text;
}
Clipboard::Setter& BackendSetter()
{
    static Clipboard::Setter setter;
    return setter;
}
Clipboard::Getter& BackendGetter()
{
    static Clipboard::Getter getter;
    return getter;
}
} // namespace

bool Clipboard::SetText(const std::string& text)
{
    // Stored before the backend is tried, so the copy is there whether it accepts, refuses or is
    // absent.
    Kept() = text;
    return !BackendSetter() || BackendSetter()(text);
}

std::string Clipboard::GetText()
{
    return BackendGetter() ? BackendGetter()() : Kept();
}

void Clipboard::SetBackend(Setter setter, Getter getter)
{
    BackendSetter() = std::move(setter);
    BackendGetter() = std::move(getter);
}

} // namespace engine
