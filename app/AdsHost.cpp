/*
 * Connects the simulated ad SDK to the host. ConfigureAds parses the command-line flags, lays them
 * over the settings file and leaves the headless choice and the tap script in a shared static
 * state; AttachAdsServices reads that state, so it has to run afterwards. It puts the ad service
 * and the overlay component on a scene node and wraps the world's frame-start hook, which plays
 * scripted taps and then delivers the SDK's notifications. The overlay lays out its widgets from
 * the SDK's screen state and turns a tap on the close control into a close press.
 */
#include "app/AdsHost.h"

#include "ads/MobileAdsMono.h"
#include "app/AdsDemo.h"
#include "engine/ads/AdOverlay.h"
#include "engine/ads/MobileAds.h"
#include "engine/core/Display.h"
#include "engine/core/FromChars.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <unordered_map>

using engine::ads::MobileAds;

namespace {

// ---- flags ------------------------------------------------------------------

template <class T> bool ParseNumber(const std::string& text, T& out)
{
    // The whole text must be used up: "12" passes, "12ms" and an empty text fail. Callers rely on
    // `out` only when the result is true.
    const char* end = text.data() + text.size();
    auto [ptr, ec] = engine::FromChars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

bool ParseRate(const std::string& text, double& out)
{
    // Both ends are valid. A NaN, should one parse, fails the comparisons and is refused like any
    // value out of range.
    return ParseNumber(text, out) && out >= 0.0 && out <= 1.0;
}

bool ParseSwitch(const std::string& text, bool& out)
{
    if (text != "0" && text != "1")
        return false;
    out = text == "1";
    return true;
}

constexpr int MaxLatencyMs = 3600 * 1000;

// Takes "500" as lo = hi = 500 and "300-1500" as a range. A reversed range such as "1500-300" is
// refused, and so is anything above MaxLatencyMs; checking only hi is enough because lo is not
// above it.
bool ParseLatency(const std::string& text, int& lo, int& hi)
{
    // The search starts at the second character so that a leading minus stays part of the number:
    // "-5" parses as -5 and fails the range check below instead of being split into "" and "5".
    size_t dash = text.find('-', 1);
    if (dash == std::string::npos) {
        if (!ParseNumber(text, lo))
            return false;
        hi = lo;
    } else if (!ParseNumber(text.substr(0, dash), lo) || !ParseNumber(text.substr(dash + 1), hi)) {
        return false;
    }
    return lo >= 0 && hi >= lo && hi <= MaxLatencyMs;
}

// One step of a tap script. `frames` matters only for Wait, `node` only for TapNode and `point`
// only for TapPoint; Close uses none of them.
struct ScriptStep {
    enum Kind { Wait, TapNode, TapPoint, Close } kind = Wait;
    int frames = 1;
    std::string node;
    engine::Vector2 point;
};

// Returns an error text at the first bad step, or nothing on success; steps before the bad one are
// in `out` by then. "wait:30;tap:10,20;close" gives a wait of 30 frames, a tap at (10, 20) and a
// close.
std::optional<std::string> ParseScript(const std::string& text, std::vector<ScriptStep>& out)
{
    size_t at = 0;
    // The last piece ends at the text's size, which sets `at` to size + 1 and ends the loop. An
    // empty text or a trailing ';' yields one empty piece, which is skipped.
    while (at <= text.size()) {
        size_t end = text.find(';', at);
        if (end == std::string::npos)
            end = text.size();
        std::string step = text.substr(at, end - at);
        at = end + 1;
        // Spaces are dropped everywhere in the step, inside a node name too: "tap:Play Button"
        // looks for "PlayButton".
        std::erase_if(step, [](char c) { return c == ' '; });
        if (step.empty())
            continue;
        ScriptStep s;
        auto bad = [&] { return "--ads-script: bad step '" + step + "' (wait:N, tap:NODE, tap:X,Y or close)"; };
        if (step == "close") {
            s.kind = ScriptStep::Close;
        } else if (step.rfind("wait:", 0) == 0) {
            if (!ParseNumber(step.substr(5), s.frames) || s.frames < 1)
                return bad();
        } else if (step.rfind("tap:", 0) == 0) {
            std::string arg = step.substr(4);
            size_t comma = arg.find(',');
            if (arg.empty())
                return bad();
            // The comma alone tells a point from a node name, so a name holding a comma is read as
            // coordinates.
            if (comma != std::string::npos) {
                s.kind = ScriptStep::TapPoint;
                if (!ParseNumber(arg.substr(0, comma), s.point.x) || !ParseNumber(arg.substr(comma + 1), s.point.y))
                    return bad();
            } else {
                s.kind = ScriptStep::TapNode;
                s.node = arg;
            }
        } else {
            return bad();
        }
        out.push_back(s);
    }
    return std::nullopt;
}

// What ConfigureAds settled for AttachAdsServices.
struct HostAdsState {
    bool headless = false;
    std::vector<ScriptStep> script;
};

// One state for the whole process: ConfigureAds overwrites it and AttachAdsServices takes its copy
// from it.
HostAdsState& State()
{
    static HostAdsState state;
    return state;
}

// ---- scripted taps ---------------------------------------------------------------

engine::Vector2 Center(engine::Rect r)
{
    return { r.x + r.width * 0.5f, r.y + r.height * 0.5f };
}

void Tap(engine::Vector2 p)
{
    // Both edges fall in the same frame, so code that reads them must handle the press before the
    // release.
    engine::Input::Press(p);
    engine::Input::Release(p);
}

// Plays the steps in order, finishing at most one per call and keeping its place between frames.
// Past the last step it does nothing.
class ScriptRunner {
public:
    explicit ScriptRunner(std::vector<ScriptStep> steps)
        : steps(std::move(steps))
    {
    }

    // Applies this frame's step (a wait spans its frames).
    void Step(engine::World& world)
    {
        if (next >= steps.size())
            return;
        const ScriptStep& s = steps[next];
        switch (s.kind) {
        case ScriptStep::Wait:
            // wait:N takes N calls in all. With N = 3 the first two return here, the third resets
            // the counter and moves on, and the next step runs on the fourth call.
            if (++waited < s.frames)
                return;
            waited = 0;
            break;
        case ScriptStep::TapPoint:
            Tap(s.point);
            break;
        case ScriptStep::TapNode:
            TapNode(world, s.node);
            break;
        case ScriptStep::Close: {
            // Built from the SDK's current screen, as the overlay does it, so the tap lands where
            // the close control is now even if the widgets have not been refreshed yet.
            auto layout = engine::ads::BuildOverlay(
                MobileAds::Screen(), float(engine::Display::width), float(engine::Display::height));
            if (layout.fullScreen && !layout.canClose)
                return; // a rewarded video not yet watched: wait for its close control
            if (layout.fullScreen)
                Tap(Center(layout.closeButton));
            else
                engine::LogWarning("--ads-script: 'close' with no full-screen ad showing");
            break;
        }
        }
        // A close with no ad showing and a tap on a missing node get here as well: they are logged
        // and the script goes on. Only an unfinished wait and a close that is not yet allowed
        // repeat on the next frame.
        ++next;
    }

private:
    static void TapNode(engine::World& world, const std::string& name)
    {
        engine::Node* node = world.FindNodeByName(name);
        auto* rect = node ? node->GetComponent<engine::RectTransform>() : nullptr;
        if (!rect) {
            engine::LogError("--ads-script: no active node '" + name + "' with a rectangle to tap");
            return;
        }
        // Brings pending layout up to date first, so that the rectangle read next is where the
        // node really is.
        engine::Canvas::ForceUpdateCanvases();
        Tap(Center(engine::RectTransformUtility::ScreenRect(rect)));
    }

    std::vector<ScriptStep> steps;
    size_t next = 0;
    int waited = 0;
};

// ---- the overlay on screen -------------------------------------------------------

engine::Color Rgb(float r, float g, float b, float a = 1)
{
    return engine::Color(r, g, b, a);
}

} // namespace

// Draws what the simulated SDK has on screen as widgets of its own canvas
// (above every game canvas) and presses the close control on a tap inside
// it: a press and a release both on the control. The full-screen panel takes
// every other touch, so nothing below reacts while an ad shows. Built under
// its node on Awake; refreshed in LateUpdate, after the taps of the frame,
// when the SDK's screen or the display size changed since the last layout.
class AdOverlayView : public engine::Component {
public:
    static constexpr int SortingOrder = 32000;

    void Awake() override
    {
        engine::Node* root = engine::TheWorld().CreateNode("AdOverlayCanvas", GetNode());
        auto* canvas = root->AddComponent<engine::Canvas>();
        canvas->sortingOrder = SortingOrder;
        canvas->overrideSorting = true;
        canvas->UpdateCanvas();
        canvasNode = engine::Ref<engine::Node>(root);

        // Of all the widgets only this strip and the full-screen panel block touches. The close
        // control needs no raycast: Update tests the pointer against the layout's rectangle.
        banner = Add("Banner", Rgb(0.10f, 0.11f, 0.15f), true);
        bannerAccent = Add("BannerAccent", Rgb(0.98f, 0.76f, 0.22f));
        bannerBadge = Add("BannerBadge", Rgb(0.98f, 0.76f, 0.22f));
        bannerBadgeText = AddText("BannerBadgeText", Rgb(0.10f, 0.11f, 0.15f));
        bannerText = AddText("BannerText", Rgb(0.92f, 0.93f, 0.96f));

        panel = Add("Panel", Rgb(0.06f, 0.06f, 0.10f), true);
        card = Add("Card", Rgb(0.14f, 0.16f, 0.24f));
        cardStripe = Add("CardStripe", Rgb(0.98f, 0.76f, 0.22f));
        headline = AddText("Headline", Rgb(1, 1, 1));
        tagline = AddText("Tagline", Rgb(0.75f, 0.80f, 0.90f));
        countdown = AddText("Countdown", Rgb(1, 1, 1));
        progressBack = Add("ProgressBack", Rgb(0.22f, 0.24f, 0.32f));
        progressFill = Add("ProgressFill", Rgb(0.98f, 0.76f, 0.22f));
        kind = AddText("Kind", Rgb(0.75f, 0.80f, 0.90f));
        closeButton = Add("Close", Rgb(0.90f, 0.91f, 0.94f));
        closeText = AddText("CloseText", Rgb(0.08f, 0.08f, 0.12f));
        // The widgets start inactive (see Child); this first pass shows whatever the SDK already
        // has on screen.
        Refresh();
    }

    void Update() override
    {
        const bool down = engine::Input::GetMouseButtonDown(0), up = engine::Input::GetMouseButtonUp(0);
        if (!down && !up)
            return; // nothing to hit-test: most frames
        // Computed from the SDK's state rather than read from the widgets, which catch up only in
        // LateUpdate.
        auto layout = Layout();
        engine::Vector3 m = engine::Input::mousePosition();
        engine::Vector2 p { m.x, m.y };
        // The press is handled before the release because a scripted tap brings both in one frame,
        // and the release reads the flag set here. A press elsewhere, or with no full-screen ad,
        // clears the flag.
        if (down)
            pressOnClose = layout.fullScreen && layout.closeButton.Contains(p);
        if (up) {
            // PressClose stands last in the condition, so it is called only for a tap that both
            // began and ended on the control.
            if (pressOnClose && layout.closeButton.Contains(p) && MobileAds::PressClose())
                engine::Log("ads overlay: close pressed");
            pressOnClose = false;
        }
    }

    void LateUpdate() override { Refresh(); }

private:
    static engine::ads::AdOverlayLayout Layout()
    {
        return engine::ads::BuildOverlay(
            MobileAds::Screen(), float(engine::Display::width), float(engine::Display::height));
    }

    engine::Node* Child(const std::string& name)
    {
        engine::Node* n = engine::TheWorld().CreateNode(name, canvasNode.Get());
        auto* rt = n->AddComponent<engine::RectTransform>();
        // With anchors and pivot all at (0, 0), a layout rectangle's x, y, width and height go in
        // unchanged as anchored position and size (see Place).
        rt->anchorMin = rt->anchorMax = rt->pivot = { 0, 0 };
        n->SetActive(false);
        return n;
    }
    engine::UiImage* Add(const std::string& name, engine::Color color, bool blocksTouches = false)
    {
        auto* image = Child(name)->AddComponent<engine::UiImage>();
        image->color = color;
        image->raycastTarget = blocksTouches;
        return image;
    }
    engine::Text* AddText(const std::string& name, engine::Color color)
    {
        auto* text = Child(name)->AddComponent<engine::Text>();
        text->color = color;
        text->alignment = engine::TextAnchor::MiddleCenter;
        text->raycastTarget = false;
        return text;
    }

    // A widget already where it belongs is left alone (setting its size lays
    // its subtree out again).
    static void Place(engine::Graphic* g, engine::Rect r)
    {
        auto* rt = g->GetNode()->GetComponent<engine::RectTransform>();
        const engine::Vector2 size { r.width, r.height }, at { r.x, r.y };
        if (rt->GetSizeDelta() != size)
            rt->SetSizeDelta(size);
        if (rt->GetAnchoredPosition() != at)
            rt->SetAnchoredPosition(at);
        // Activated last, so a hidden widget comes back already in its new place.
        g->GetNode()->SetActive(true);
    }
    // Sets the text at `size`, shrunk to fit the rectangle's width (measured
    // again only when the text, size or width changes).
    void PlaceText(engine::Text* t, engine::Rect r, const std::string& text, float size)
    {
        // Font sizes are whole numbers and at least 8, both here and after shrinking.
        int wanted = std::max(8, static_cast<int>(size));
        Fit& fit = fits[t];
        // The position is not part of the check: a rectangle that moved but kept its width needs
        // only Place, not a new measurement.
        if (fit.text != text || fit.wanted != wanted || fit.width != r.width) {
            fit = { text, wanted, r.width };
            t->SetText(text);
            t->fontSize = wanted;
            // Measured at the wanted size, then scaled in proportion, leaving 8% of the width
            // free. A text 250 wide at size 20 in a rectangle 200 wide has room for 184 and gets
            // 14 (14.72 cut down). One that would need less than 8 stays at 8 and may run over.
            float w = t->PreferredSize().x, room = r.width * 0.92f;
            if (w > room)
                t->fontSize = std::max(8, static_cast<int>(float(wanted) * room / w));
        }
        Place(t, r);
    }
    static void Hide(engine::Graphic* g) { g->GetNode()->SetActive(false); }

    void Refresh()
    {
        // Without the canvas node there are no widgets to place, and the pointers below must not
        // be used.
        if (!canvasNode)
            return;
        engine::ads::ScreenState screen = MobileAds::Screen();
        float w = float(engine::Display::width), h = float(engine::Display::height);
        // The widgets show `shown` already: most frames nothing changed.
        if (shown && *shown == screen && shownWidth == w && shownHeight == h)
            return;
        shownWidth = w;
        shownHeight = h;
        // Recorded before the early return further down, so a screen without a full-screen ad is
        // remembered too and not laid out again each frame.
        shown = screen;
        auto layout = engine::ads::BuildOverlay(screen, w, h);
        // A twentieth of the shorter side, but at least 1; the card and its rows are measured in
        // it. A display of 1080 x 1920 gives 54.
        float unit = std::max(1.0f, std::min(w, h) / 20.0f);

        // A full-screen ad hides the strip even while a banner is still up.
        if (layout.banner && !layout.fullScreen) {
            engine::Rect s = layout.bannerStrip;
            Place(banner, s);
            // The accent line runs along the strip's YMax edge at 6% of its height, with a floor
            // of 2 so that it does not vanish on a thin strip.
            Place(bannerAccent,
                { s.x, s.YMax() - std::max(2.0f, s.height * 0.06f), s.width, std::max(2.0f, s.height * 0.06f) });
            engine::Rect badge { s.x + s.height * 0.2f, s.y + s.height * 0.25f, s.height * 0.8f, s.height * 0.5f };
            Place(bannerBadge, badge);
            // Any label other than "Ad" is presented as a test ad, here and in the text beside it.
            PlaceText(bannerBadgeText, badge, layout.bannerLabel == "Ad" ? "Ad" : "Test", badge.height * 0.7f);
            engine::Rect label { badge.XMax(), s.y, s.XMax() - badge.XMax(), s.height };
            PlaceText(bannerText, label,
                layout.bannerLabel == "Ad" ? "Mergefront: merge and battle" : "Test ad: nothing is paid",
                s.height * 0.36f);
        } else {
            // The casts give the list a single element type; image and text pointers mixed would
            // not compile here.
            for (engine::Graphic* g : { (engine::Graphic*)banner, (engine::Graphic*)bannerAccent,
                     (engine::Graphic*)bannerBadge, (engine::Graphic*)bannerBadgeText, (engine::Graphic*)bannerText })
                Hide(g);
        }

        // Everything that belongs to a full-screen ad. A widget added for one must be listed here
        // too, or it would stay up after the ad has gone.
        engine::Graphic* full[] = { panel, card, cardStripe, headline, tagline, countdown, progressBack, progressFill,
            kind, closeButton, closeText };
        if (!layout.fullScreen) {
            for (engine::Graphic* g : full)
                Hide(g);
            return;
        }
        const engine::ads::FullScreenState& fs = screen.fullScreen;
        bool rewarded = fs.format == engine::ads::AdFormat::Rewarded;
        // The colours are set both ways on each pass because the same widgets serve the next ad:
        // the green of an earned reward must not carry over.
        panel->color = layout.rewardEarned ? Rgb(0.05f, 0.16f, 0.09f) : Rgb(0.06f, 0.06f, 0.10f);
        Place(panel, layout.panel);

        // Centred on the display's height. At 1080 x 1920 the unit is 54, so the card lies at (54,
        // 744) and is 972 wide and 432 high; the rows that follow are offsets from its corner.
        engine::Rect c { unit, h * 0.5f - unit * 4, w - unit * 2, unit * 8 };
        Place(card, c);
        Place(cardStripe, { c.x, c.YMax() - unit * 0.3f, c.width, unit * 0.3f });
        PlaceText(headline, { c.x, c.y + unit * 4.5f, c.width, unit * 2.2f }, layout.headline, unit * 1.4f);
        PlaceText(tagline, { c.x, c.y + unit * 3.0f, c.width, unit * 1.4f },
            fs.testAd ? "A test ad: it pays nothing" : "Merge soldiers. Win battles.", unit * 0.8f);
        countdown->color = layout.rewardEarned ? Rgb(0.55f, 0.95f, 0.6f) : Rgb(1, 1, 1);
        PlaceText(countdown, { c.x, c.y + unit * 1.4f, c.width, unit * 1.4f }, layout.countdown, unit * 1.0f);
        engine::Rect bar { c.x + unit, c.y + unit * 0.6f, c.width - unit * 2, unit * 0.4f };
        Place(progressBack, bar);
        // An ad of length 0 counts as finished, which also avoids dividing by zero. Otherwise 3
        // elapsed of a length of 12 fills a quarter of the bar, and time past the end stays at
        // full width.
        float share = fs.length > 0 ? std::clamp(fs.elapsed / fs.length, 0.0f, 1.0f) : 1.0f;
        progressFill->color = layout.rewardEarned ? Rgb(0.40f, 0.85f, 0.45f) : Rgb(0.98f, 0.76f, 0.22f);
        if (share > 0)
            Place(progressFill, { bar.x, bar.y, bar.width * share, bar.height });
        else
            Hide(progressFill);
        PlaceText(kind, { unit * 0.5f, h - unit * 2.5f, unit * 9, unit * 2 },
            rewarded ? "Rewarded video" : "Interstitial", unit * 0.8f);

        if (layout.canClose) {
            closeButton->color = Rgb(0.90f, 0.91f, 0.94f);
            Place(closeButton, layout.closeButton);
            PlaceText(closeText, layout.closeButton, layout.closeLabel, layout.closeButton.height * 0.45f);
        } else {
            // A rewarded video before its end: no close control to tap.
            Hide(closeButton);
            Hide(closeText);
        }
    }

    engine::Ref<engine::Node> canvasNode;
    // The widgets belong to their nodes under canvasNode. These pointers are set in Awake, and
    // Refresh touches them only while that node exists.
    engine::UiImage* banner = nullptr;
    engine::UiImage* bannerAccent = nullptr;
    engine::UiImage* bannerBadge = nullptr;
    engine::Text* bannerBadgeText = nullptr;
    engine::Text* bannerText = nullptr;
    engine::UiImage* panel = nullptr;
    engine::UiImage* card = nullptr;
    engine::UiImage* cardStripe = nullptr;
    engine::Text* headline = nullptr;
    engine::Text* tagline = nullptr;
    engine::Text* countdown = nullptr;
    engine::UiImage* progressBack = nullptr;
    engine::UiImage* progressFill = nullptr;
    engine::Text* kind = nullptr;
    engine::UiImage* closeButton = nullptr;
    engine::Text* closeText = nullptr;
    // What a text was last fitted for. The initial `wanted` of 0 matches no request, since those
    // are at least 8, so the first PlaceText for a text measures it.
    struct Fit {
        std::string text;
        int wanted = 0;
        float width = -1;
    };
    std::unordered_map<const engine::Text*, Fit> fits;
    // Carries the start of a tap over to the frame of its release, which may be a later one.
    bool pressOnClose = false;
    // What the widgets were laid out for last.
    std::optional<engine::ads::ScreenState> shown;
    float shownWidth = 0, shownHeight = 0;
};

// Returns an error text at the first bad "--ads-" option, or nothing when all are good. A flag
// that is absent leaves its field in `out` alone, which ConfigureAds reads as "keep the setting".
std::optional<std::string> ParseAdsFlags(const std::vector<std::string>& extra, AdsFlags& out)
{
    for (size_t i = 0; i < extra.size(); ++i) {
        const std::string& flag = extra[i];
        if (flag.rfind("--ads-", 0) != 0)
            continue; // another module's flag (--analytics-*) or its value
        // An argument starting with "--" is the next flag, not a value. A single dash still counts
        // as a value, so "-5" reaches the parser and is quoted in the error.
        bool hasValue = i + 1 < extra.size() && extra[i + 1].rfind("--", 0) != 0;
        std::string value = hasValue ? extra[i + 1] : "";
        auto need
            = [&](const char* what) { return flag + " needs " + what + (hasValue ? ", not '" + value + "'" : ""); };
        if (flag == "--ads-fill-rate") {
            double r = 0;
            if (!hasValue || !ParseRate(value, r))
                return need("a share of filled requests from 0 to 1");
            out.fillRate = r;
        } else if (flag == "--ads-latency-ms") {
            int lo = 0, hi = 0;
            if (!hasValue || !ParseLatency(value, lo, hi))
                return need("milliseconds MS or a range MIN-MAX (0 to 3600000)");
            out.latencyMinMs = lo;
            out.latencyMaxMs = hi;
        } else if (flag == "--ads-show-failure-rate") {
            double r = 0;
            if (!hasValue || !ParseRate(value, r))
                return need("a share of failed shows from 0 to 1");
            out.showFailureRate = r;
        } else if (flag == "--ads-test-mode" || flag == "--ads-auto-close") {
            bool on = false;
            if (!hasValue || !ParseSwitch(value, on))
                return need("0 or 1");
            (flag == "--ads-test-mode" ? out.testMode : out.autoClose) = on;
        } else if (flag == "--ads-seed") {
            std::uint64_t seed = 0;
            if (!hasValue || !ParseNumber(value, seed))
                return need("a whole number");
            out.seed = seed;
        } else if (flag == "--ads-script") {
            if (!hasValue)
                return need("steps such as 'wait:30;tap:Button;close'");
            // Parsed here only to report a bad script before the SDK is touched; the text itself
            // is kept, and ConfigureAds parses it again.
            std::vector<ScriptStep> steps;
            if (auto error = ParseScript(value, steps))
                return error;
            out.script = value;
        } else {
            return "unknown option '" + flag + "' (see --help)";
        }
        ++i; // the value
    }
    return std::nullopt;
}

// A bad flag prints a message and returns false before the SDK is touched; a bad settings file is
// only logged and the run goes on. Headless runs close ads by themselves unless the flag says 0,
// whatever the file says.
bool ConfigureAds(const HostOptions& options, bool headless)
{
    AdsFlags flags;
    if (auto error = ParseAdsFlags(options.extra, flags)) {
        std::fprintf(stderr, "mergefront: %s\n", error->c_str());
        return false;
    }
    // A fresh SDK for the run, from the defaults, the settings file, then the flags.
    MobileAds::Shutdown();
    MobileAds::ApplySettings(engine::ads::AdsSettings {});
    std::string fileError;
    if (!MobileAds::LoadSettingsFile(&fileError))
        engine::LogError("ad SDK settings ignored: " + fileError);
    engine::ads::AdsSettings s = MobileAds::Settings();
    // Each flag given wins; otherwise the value from the file, or the default, stays. With 0.5 in
    // the file and no flag, the fill rate remains 0.5.
    s.fillRate = flags.fillRate.value_or(s.fillRate);
    // Both latency ends come from the same flag, so they are replaced together and stay in order.
    s.loadLatencyMinMs = flags.latencyMinMs.value_or(s.loadLatencyMinMs);
    s.loadLatencyMaxMs = flags.latencyMaxMs.value_or(s.loadLatencyMaxMs);
    s.showFailureRate = flags.showFailureRate.value_or(s.showFailureRate);
    s.testMode = flags.testMode.value_or(s.testMode);
    s.seed = flags.seed.value_or(s.seed);
    // Nobody can press close in a headless run.
    s.autoClose = flags.autoClose.value_or(headless || s.autoClose);
    MobileAds::ApplySettings(s);

    HostAdsState& state = State();
    state.headless = headless;
    // ParseScript appends, so without this a second call would also replay the earlier steps. Its
    // result can be ignored: ParseAdsFlags has accepted the same text.
    state.script.clear();
    ParseScript(flags.script, state.script);
    return true;
}

// Existing services are reused, but each call wraps the frame-start hook once more: a second call
// on the same world would play the script twice.
void AttachAdsServices(engine::World& world)
{
    engine::Node* services = nullptr;
    for (auto& scene : world.Scenes())
        for (auto& root : scene->Roots())
            if (!services && root->GetName() == "Services")
                services = root.get();
    if (!services)
        services = world.CreateNode("Services");
    // A scene may bring its own service (with its own timings); one is enough.
    if (!world.FindObjectOfType<MobileAdsMono>())
        services->AddComponent<MobileAdsMono>();
    if (!services->GetComponent<AdOverlayView>())
        services->AddComponent<AdOverlayView>();

    const HostAdsState& state = State();
    bool headless = state.headless;
    // The shared pointer keeps one runner, and with it one place in the script, even if the hook
    // is copied.
    auto script = state.script.empty() ? nullptr : std::make_shared<ScriptRunner>(state.script);
    // Goes with DeliverPending in the hook below, which hands over the SDK's answers at a fixed
    // point of a headless frame.
    if (headless)
        MobileAds::SetManualDelivery(true);
    // An earlier hook is moved into the new one and called from there, so it keeps running.
    auto previous = std::move(world.onFrameStart);
    world.onFrameStart = [previous = std::move(previous), script, headless, w = &world] {
        // No window feeds (and clears) the pointer headless.
        if (headless)
            engine::Input::BeginFrame();
        if (previous)
            previous();
        // Comes after BeginFrame, which would otherwise clear the taps just made, and before the
        // frame's updates that read them.
        if (script)
            script->Step(*w);
        // The SDK's notifications so far land before this frame's updates.
        // In a window with worker threads they arrive on their own; without
        // threads (the browser build) the due ones run here.
        if (headless)
            MobileAds::DeliverPending(5000, 0);
        else
            MobileAds::RunDue();
    };
}

// The flag lets only the first call register, so more than one part of the host may call this.
void RegisterAdsHostTypes()
{
    static bool done = false;
    if (!engine::FirstRegistration(done))
        return;
    RegisterAdsTypes();
    engine::RegisterType<AdOverlayView>("AdOverlayView");
    AdsDemo::Register();
}

const char* AdsHostUsage()
{
    return "  --ads-fill-rate R          share of ad requests that fill, 0..1 (default 0.9)\n"
           "  --ads-latency-ms MS        ad load latency in ms, or a range MIN-MAX (default 300-1500)\n"
           "  --ads-show-failure-rate R  share of ad shows that fail, 0..1 (default 0)\n"
           "  --ads-test-mode 0|1        serve labelled test ads that pay nothing\n"
           "  --ads-seed N               seed of the ad SDK's random draws\n"
           "  --ads-auto-close 0|1       full-screen ads close when their countdown ends (headless: 1)\n"
           "  (the ad SDK also reads <storage-dir>/AdsSdk.json; flags win)\n";
}
