#pragma once
// A blocking error box (SDL's simple message box) for a failure a windowed
// player must see before the game has a window of its own, such as a start
// that cannot go on. Main thread only; needs no open window or SDL_Init.
#include <string>

namespace engine {

// Returns false when no box could be shown (no display server, no
// toolkit); the caller reports the failure elsewhere as well.
bool ShowErrorMessageBox(const std::string& title, const std::string& message);

} // namespace engine
