#pragma once
// SaveNotice: how a store that cannot write its file tells the player. Each
// store (the save file, the ad counters, the preferences) reports every write
// with Failed or Succeeded under its own name. The first failure after a
// success (or after start) shows "Progress could not be saved: <reason>"
// once; further failures of the same store stay in
// the error log only, until a write of that store succeeds again. When the
// last failing store writes again, "Progress saved" is shown once.
//
// A notice is shown by raising the game event OnSaveNotice with its text;
// the user interface subscribes to it once it exists (a floating notice,
// UGUITip::ShowSaveNotices). A notice raised while nothing subscribes waits
// and is shown by ShowWaiting, which the subscriber calls. Main thread only.
#include <string>

class SaveNotice {
public:
    static constexpr const char* Text = "Progress could not be saved: ";
    static constexpr const char* SavedText = "Progress saved";

    // `reason` is the file system's error text; only its last part (after
    // the last ": ") is shown, the log keeps the whole text.
    static void Failed(const std::string& store, const std::string& reason);
    static void Succeeded(const std::string& store);

    // Shows the notice that waits for a subscriber, if any and if OnSaveNotice
    // has one now.
    static void ShowWaiting();
    // Notices shown so far (tests).
    static int ShownCount();
    // Forgets the waiting notice, failures and counts (tests).
    static void ResetForTests();
};
