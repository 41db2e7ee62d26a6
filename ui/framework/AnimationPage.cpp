/*
 * Plays one animator state chosen by the caller, then removes the page and hands control on
 * through the callback.
 */
#include "ui/framework/AnimationPage.h"

#include "engine/core/Log.h"
#include "engine/core/Routine.h"

void AnimationPage::OnOpen(const std::any& arg)
{
    const PageArg* given = std::any_cast<PageArg>(&arg);
    if (!given)
        ExceptionTool::ThrowException("AnimationPage opened without an AnimationPage.PageArg");
    pageArg = *given;
    animator = GetNode()->GetComponent<engine::Animator>();
    if (!animator)
        ExceptionTool::ThrowException("Cannot found component 'Animator' in asset 'AnimationPage'");
    // An unknown state is only logged; the coroutine still starts, so the callback is not lost.
    if (!animator->Play(pageArg.state, 0))
        engine::LogError("AnimationPage: no animator state '" + pageArg.state + "'");
    animator->ApplyNow();
    StartCoroutine(Play());
}

engine::Routine AnimationPage::Play()
{
    // The length is read once, when the transition starts.
    co_await engine::WaitForSeconds { animator->CurrentLength() };
    // pageArg is still read after this call, so it must not become DestroyImmediate.
    engine::Destroy(GetNode());
    if (pageArg.action)
        pageArg.action();
}
