#pragma once
// SaveNotice: how a store that cannot write its file tells the player. Each
// store (the save file, the ad counters, the preferences) reports every write
// with Failed or Succeeded under its own name. The first failure after a
// success (or after start) shows "Progress could not be saved: <reason>"
// through the presenter once; further failures of the same store stay in
// the error log only, until a write of that store succeeds again. When the
// last failing store writes again, "Progress saved" is shown once.
//
// The presenter is installed by the host once the UI exists (a floating
// notice); a notice raised before that waits and is shown on installation.
// Main thread only.
#include <functional>
#include <string>

class SaveNotice {
public:
    static constexpr const char* Text = "Progress could not be saved: ";
    static constexpr const char* SavedText = "Progress saved";
    using Presenter = std::function<void(const std::string& text)>;

    // `reason` is the file system's error text; only its last part (after
    // the last ": ") is shown, the log keeps the whole text.
    static void Failed(const std::string& store, const std::string& reason);
    static void Succeeded(const std::string& store);

    // Null uninstalls. A waiting notice is shown at once.
    static void SetPresenter(Presenter presenter);
    // Notices shown so far (tests).
    static int ShownCount();
    // Forgets presenter, failures and counts (tests).
    static void ResetForTests();
};
