/*
 * Turns the ad SDK's current screen state into rectangles and texts, then into quads, and feeds
 * time and taps back to the SDK. BuildOverlay depends only on the state and the screen size;
 * DrawOverlay and TapOverlay work from its layout, so the drawn button and the pressable area
 * agree when both use the same size. AdOverlay has no members of its own: Build and Tap each ask
 * MobileAds for the state afresh.
 */
#include "engine/ads/AdOverlay.h"

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/RenderRegistration.h"

#include <algorithm>
#include <cmath>

namespace engine::ads {

namespace {
// Rounds up, so 2.1 gives "3 s" and "0 s" appears only once no time is left; negative input counts
// as 0.
std::string Seconds(float s)
{
    return std::to_string(static_cast<int>(std::ceil(std::max(0.0f, s)))) + " s";
}
} // namespace

AdOverlayLayout BuildOverlay(const ScreenState& state, float width, float height)
{
    AdOverlayLayout out;
    const FullScreenState& fs = state.fullScreen;
    // Layout step: a twentieth of the shorter side, at least 1 pixel. On 1080 x 1920 it is 54, so
    // the close button is 216 x 108 at (837, 1785).
    float unit = std::max(1.0f, std::min(width, height) / 20.0f);
    if (fs.showing) {
        out.fullScreen = true;
        out.panel = { 0, 0, width, height };
        out.canClose = fs.canClose;
        if (fs.canClose)
            out.closeButton = { width - unit * 4.5f, height - unit * 2.5f, unit * 4, unit * 2 };
        out.headlinePos = { unit, height * 0.6f };
        out.countdownPos = { unit, height * 0.6f - unit * 2 };
        out.headline = fs.testAd ? "Test ad" : "Mergefront house ad";
        out.rewardEarned = fs.rewardEarned;
        if (fs.format == AdFormat::Rewarded)
            out.countdown = fs.rewardEarned ? "Reward earned" : "Reward in " + Seconds(fs.Remaining());
        else
            out.countdown = fs.Remaining() > 0 ? "Closes in " + Seconds(fs.Remaining()) : "Tap close to continue";
    }
    // The newest visible banner is the one on top; the others are covered.
    if (!state.banners.empty()) {
        const BannerState& b = state.banners.back();
        // At width 1080 the scale is 3: a 320 x 50 banner becomes 960 x 150 and starts at x = 60.
        // Width is capped at the screen's, height is not.
        float scale = std::clamp(width / 360.0f, 0.5f, 4.0f);
        float w = std::min(width, b.size.width * scale), h = b.size.height * scale;
        bool top
            = b.position == AdPosition::Top || b.position == AdPosition::TopLeft || b.position == AdPosition::TopRight;
        out.banner = true;
        out.bannerStrip = { (width - w) * 0.5f, top ? height - h : 0.0f, w, h };
        out.bannerLabelPos = { out.bannerStrip.x + unit * 0.5f, out.bannerStrip.y + h * 0.3f };
        out.bannerLabel = b.testAd ? "Test ad" : "Ad";
    }
    return out;
}

void DrawOverlay(const AdOverlayLayout& layout, UiCanvas& canvas)
{
    // The layout may hold a banner and a full-screen ad together; the strip is then left out.
    if (layout.banner && !layout.fullScreen) {
        UiQuad q;
        q.rect = layout.bannerStrip;
        q.color = Color(0.12f, 0.12f, 0.16f, 1);
        canvas.quads.push_back(q);
    }
    if (layout.fullScreen) {
        UiQuad panel;
        panel.rect = layout.panel;
        panel.color = layout.rewardEarned ? Color(0.08f, 0.22f, 0.12f, 1) : Color(0.06f, 0.06f, 0.10f, 1);
        canvas.quads.push_back(panel);
        if (layout.canClose) {
            UiQuad close;
            close.rect = layout.closeButton;
            close.color = Color(0.85f, 0.85f, 0.85f, 1);
            canvas.quads.push_back(close);
        }
    }
}

bool TapOverlay(const AdOverlayLayout& layout, Vector2 screenPos)
{
    if (!layout.fullScreen || !layout.canClose || !layout.closeButton.Contains(screenPos))
        return false;
    return MobileAds::PressClose();
}

void AdOverlay::Update()
{
    // Several overlays in a scene still advance the countdown once a frame.
    static const World* lastWorld = nullptr;
    static long long lastFrame = -1;
    // The world is compared as well, so a new world that reaches the same frame number still gets
    // its tick.
    if (lastWorld == World::Current() && lastFrame == Time::frameCount)
        return;
    lastWorld = World::Current();
    lastFrame = Time::frameCount;
    MobileAds::Tick(Time::unscaledDeltaTime);
}

AdOverlayLayout AdOverlay::Build(float width, float height) const
{
    return BuildOverlay(MobileAds::Screen(), width, height);
}

bool AdOverlay::Tap(Vector2 screenPos, float width, float height) const
{
    return TapOverlay(Build(width, height), screenPos);
}

void RegisterAdsEngineTypes()
{
    static bool done = false;
    if (!FirstRegistration(done))
        return;
    RegisterRenderTypes();
    RegisterType<AdOverlay>("AdOverlay");
}

} // namespace engine::ads
