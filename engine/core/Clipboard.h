#pragma once
// The system clipboard as the game sees it: plain text only. A platform
// module (engine/sdl while a window is open) installs a backend; without one
// the text is kept in memory for the run (headless sessions and tests read it
// back from there). Main thread only.
#include <functional>
#include <string>

namespace engine {

class Clipboard {
public:
    // Puts `text` on the clipboard; false when the backend refused it (the
    // text is still kept in memory).
    static bool SetText(const std::string& text);
    // The clipboard's text (the backend's, else the last text set).
    static std::string GetText();

    using Setter = std::function<bool(const std::string& text)>;
    using Getter = std::function<std::string()>;
    // Empty functions remove the backend.
    static void SetBackend(Setter setter, Getter getter);
};

} // namespace engine
