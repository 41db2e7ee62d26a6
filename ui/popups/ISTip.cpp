#include "ui/popups/ISTip.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"

void ISTip::Awake()
{
    instance = engine::Ref<ISTip>(this);
    GetNode()->SetActive(false);
}

void ISTip::Show()
{
    showTime = lifeTime;
    GetNode()->SetActive(true);
}

void ISTip::Update()
{
    showTime -= engine::Time::deltaTime;
    GetNode()->SetActive(showTime > 0);
}
