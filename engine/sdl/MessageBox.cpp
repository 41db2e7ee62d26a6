/*
 * Shows an error through the installed presenter if there is one, otherwise through SDL's own box.
 */
#include "engine/sdl/MessageBox.h"

#include <SDL.h>

namespace engine {
namespace {
std::function<void(const std::string&, const std::string&)>& Presenter()
{
    static std::function<void(const std::string&, const std::string&)> presenter;
    return presenter;
}
} // namespace

bool ShowErrorMessageBox(const std::string& title, const std::string& text)
{
    // An empty std::function tests false, so installing null brings the SDL box back. A
    // presenter's call always counts as shown.
    if (Presenter()) {
        Presenter()(title, text);
        return true;
    }
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

void SetMessageBoxPresenterForTests(std::function<void(const std::string& title, const std::string& text)> presenter)
{
    Presenter() = std::move(presenter);
}

} // namespace engine
