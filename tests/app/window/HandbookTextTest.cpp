// The unit handbook's numbers in a real window (and their font sizes
// headless): readable at a glance, as every text of the pages.
#include "../../flow/PlayFixture.h"
#include "app/HostOptions.h"
#include "app/WindowLoop.h"
#include "engine/assets/BundleAssets.h"
#include "engine/core/Paths.h"
#include "ui/pages/AtlasPage.h"
#include "ui/widgets/ToggleList.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using gamefixture::Save;

class HandbookText : public PlayFixture { };

// The handbook's hit points and attack read at 20 window pixels or more:
// their font size with every scale on the way to the screen (canvas, page,
// grid), on both tabs, and, in a real window, the height of the digits
// drawn (the type's digits are about three quarters of its size, so a
// 20 px font drew them 14 px tall).
TEST_F(HandbookText, StatsAreAtLeastTwentyPixels)
{
    PlayerData::GameData save = Save(3, "0", PlayFixture::ArmyOf({ { 12, 1008 } }));
    save.meleeMaxId = 1008;
    save.remoteMaxId = 2003;
    WriteSave(save);
    Start();
    TapNode(PrepPage()->GetChild("btnAtlas"));
    AtlasPage* atlas = Page<AtlasPage>();
    ASSERT_NE(atlas, nullptr);
    auto stats = [&] {
        std::vector<engine::Text*> out;
        for (engine::Text* text : atlas->GetNode()->GetComponentsInChildren<engine::Text>()) {
            const std::string name = text->GetNode()->GetName();
            if ((name == "txtHp" || name == "txtAtk") && text->GetNode()->ActiveInHierarchy())
                out.push_back(text);
        }
        return out;
    };
    for (int tab = 1; tab >= 0; --tab) {
        SCOPED_TRACE(tab ? "ranged" : "melee");
        TapNode(atlas->toggleList->toggles.at(size_t(tab))->GetNode());
        Frames(30); // popped in and settled
        engine::Canvas::ForceUpdateCanvases();
        std::vector<engine::Text*> shown = stats();
        EXPECT_EQ(shown.size(), 2u * (tab ? 3 : 8)) << "every unlocked grade shows both stats";
        for (engine::Text* text : shown) {
            engine::Vector3 x = text->GetNode()->LocalToWorld().MultiplyVector({ 1, 0, 0 });
            float pixels = float(text->fontSize) * std::sqrt(x.x * x.x + x.y * x.y);
            EXPECT_GE(pixels, 20.0f) << text->GetNode()->GetPath();
        }
    }
    if (!std::getenv("DISPLAY"))
        return;
    // The melee tab drawn in a window: the rows holding the stat colour
    // inside each stat's rectangle.
    WindowLoop window;
    HostOptions o;
    std::string error;
    ASSERT_TRUE(window.Open(o, error)) << error;
    o.screenshot = dir + "/handbook.png";
    int left = 3;
    window.Run(*world, o, [&](float, float) {
        world->Step(Dt);
        return --left > 0;
    });
    engine::Input::Reset();
    std::string bytes;
    ASSERT_TRUE(engine::ReadFile(o.screenshot, bytes));
    engine::Image image;
    ASSERT_TRUE(engine::DecodePng(bytes, image, error)) << error;
    ASSERT_EQ(image.Height(), 960);
    engine::Canvas::ForceUpdateCanvases();
    std::vector<engine::Text*> shown = stats();
    ASSERT_FALSE(shown.empty());
    for (engine::Text* text : { shown.front(), shown.back() }) {
        engine::Rect r
            = engine::RectTransformUtility::ScreenRect(text->GetNode()->GetComponent<engine::RectTransform>());
        const engine::Color want = text->color;
        int top = image.Height(), bottom = -1;
        const int y0 = std::max(0, image.Height() - int(r.YMax()) - 12);
        const int y1 = std::min(image.Height(), image.Height() - int(r.y) + 12);
        for (int y = y0; y < y1; ++y)
            for (int px = std::max(0, int(r.x)); px < std::min(image.Width(), int(r.XMax())); ++px) {
                engine::Color c = image.GetPixel(px, y);
                if (std::fabs(c.r - want.r) < 0.08f && std::fabs(c.g - want.g) < 0.08f
                    && std::fabs(c.b - want.b) < 0.08f) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        ASSERT_GE(bottom, top) << text->GetNode()->GetPath() << " not drawn";
        EXPECT_GE(bottom - top + 1, 20) << text->GetNode()->GetPath() << " digits in pixels";
    }
}

} // namespace
