/*
 * Spins a node a little each frame, and draws a smoothed frame-time text through the scene
 * renderer. For the text, Update keeps the average, while a collector added in OnEnable calls
 * Picture whenever the renderer gathers its draw lists. Picture renders again only when the text
 * or font size has changed. OnDisable takes the collector out again.
 */
#include "field/SceneComponents.h"

#include "engine/core/Display.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/render/Render.h"
#include "engine/render/SceneRenderer.h"
#include "engine/ui/Graphic.h"

#include <cstdio>

void AutoRotation::Update()
{
    engine::Vector3 step = eulers * (speed * engine::Time::deltaTime);
    // Multiplying on the right turns about the node's own axes. The defaults at 0.02 s give 2
    // degrees about z.
    GetNode()->SetLocalRotation(GetNode()->GetLocalRotation() * engine::Quaternion::Euler(step));
}

void AutoRotation::Register()
{
    engine::RegisterType<AutoRotation>("AutoRotation")
        .Field("speed", &AutoRotation::speed)
        .Field("eulers", &AutoRotation::eulers);
}

void FPSDisplay::Update()
{
    // Closes a tenth of the gap each frame: from 0, steady 0.02 s frames give 0.002, then 0.0038,
    // so the rate reads high at first.
    deltaTime += (engine::Time::unscaledDeltaTime - deltaTime) * 0.1f;
}

std::string FPSDisplay::Text() const
{
    char buf[64];
    // Guards the division before the first Update. A delta of 0.02 prints " FPS:50 20.0 ms".
    float fps = deltaTime > 0 ? 1.0f / deltaTime : 0.0f;
    std::snprintf(
        buf, sizeof buf, " FPS:%.0f %.1f ms", static_cast<double>(fps), static_cast<double>(deltaTime * 1000));
    return buf;
}

int FPSDisplay::FontSize() const
{
    // Integer division: height 1080 gives 21, and a height below 50 gives 0, which Picture
    // refuses.
    return engine::Display::height * 2 / 100;
}

bool FPSDisplay::Picture(const engine::Image*& image, engine::Vector2& bottomLeft)
{
    engine::FontRasteriser* r = engine::UiFonts::Rasteriser();
    const int size = FontSize();
    if (!r || size <= 0)
        return false;
    const std::string key = engine::UiFonts::Ensure(engine::UiFonts::DefaultFont(), size);
    if (key.empty())
        return false;
    const std::string text = Text();
    if (!picture || text != drawnText || size != drawnSize) {
        auto img = std::make_unique<engine::Image>();
        if (!r->Render(key, text, engine::Color::White(), *img))
            return false;
        // Replaced only after a successful render. The component keeps ownership, so a pointer
        // handed out earlier ends here.
        picture = std::move(img);
        drawnText = text;
        drawnSize = size;
    }
    image = picture.get();
    // Turns the offset from the top into one from the bottom: height 1080, y 20 and a picture 25
    // high give 1035.
    bottomLeft = { x, static_cast<float>(engine::Display::height) - y - static_cast<float>(picture->Height()) };
    return true;
}

void FPSDisplay::OnEnable()
{
    // A weak reference, so the collector can tell when the component is gone.
    engine::Ref<FPSDisplay> self(this);
    collector = engine::SceneRenderer::AddCollector([self](engine::World&, engine::DrawList& list) {
        const engine::Image* image = nullptr;
        engine::Vector2 at;
        if (self && self->GetNode()->ActiveInHierarchy() && self->Picture(image, at))
            list.AddCanvas().AddImage(image, at);
    });
}

void FPSDisplay::OnDisable()
{
    if (collector)
        engine::SceneRenderer::RemoveCollector(collector);
    collector = 0;
}

void FPSDisplay::Register()
{
    engine::RegisterType<FPSDisplay>("FPSDisplay").Field("x", &FPSDisplay::x).Field("y", &FPSDisplay::y);
}
