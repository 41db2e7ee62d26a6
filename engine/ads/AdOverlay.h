#pragma once
// What the ad SDK puts on screen, as data the host renders: a full-screen
// panel with a headline, a countdown line and a close button while an
// interstitial or rewarded ad shows, and a strip at the bottom (or top) for a
// visible banner. Screen pixels, origin bottom-left, y up.
//
// AdOverlay is the small component that drives it: once per frame it
// advances the countdown of the ad on screen by the real frame time (once in
// total, however many overlays exist; MobileAdsMono adds one to its node). The host
// draws Build(...) (quads from Draw, texts where the layout says) and routes
// taps to Tap(...), which presses the close control.
#include "engine/ads/MobileAds.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Render.h"

#include <string>

namespace engine::ads {

struct AdOverlayLayout {
    bool fullScreen = false;
    Rect panel; // whole screen
    Rect closeButton; // top-right corner; empty while there is no close control
    bool canClose = false; // the close control is shown (a rewarded video: once earned)
    Vector2 headlinePos; // bottom-left of the headline text
    Vector2 countdownPos; // bottom-left of the countdown text
    std::string headline; // "Mergefront house ad" / "Test ad"
    std::string countdown; // "Reward in 12 s", "Reward earned", "Closes in 3 s"
    std::string closeLabel = "Close";
    bool rewardEarned = false;

    bool banner = false;
    Rect bannerStrip;
    Vector2 bannerLabelPos;
    std::string bannerLabel; // "Ad" / "Test ad"
};

// Layout of `state` on a screen of `width` x `height` pixels.
AdOverlayLayout BuildOverlay(const ScreenState& state, float width, float height);
// Coloured quads of the layout (panel, button, strip); texts are the host's.
void DrawOverlay(const AdOverlayLayout& layout, UiCanvas& canvas);
// Presses close when `screenPos` falls on the close button. True if it did.
bool TapOverlay(const AdOverlayLayout& layout, Vector2 screenPos);

class AdOverlay : public Component {
public:
    void Update() override;
    AdOverlayLayout Build(float width, float height) const;
    bool Tap(Vector2 screenPos, float width, float height) const;
};

void RegisterAdsEngineTypes();

} // namespace engine::ads
