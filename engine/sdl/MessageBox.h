#pragma once
// A modal message for the player when the game cannot start in its window
// (SDL's simple message box; it needs no window of the game's own and
// returns when the player dismisses it). Tests install a presenter instead,
// since the box waits for a click. Main thread.
#include <functional>
#include <string>

namespace engine {

// Shows `text` under `title` as an error box. False when no box could be
// shown (no display); the caller has printed the text already.
bool ShowErrorMessageBox(const std::string& title, const std::string& text);

// Replaces the box (null restores it).
void SetMessageBoxPresenterForTests(std::function<void(const std::string& title, const std::string& text)> presenter);

} // namespace engine
