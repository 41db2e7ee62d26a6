/*
 * Tests a particle system's emission, motion, drawing and random numbers. Some tests advance it
 * through World::Step, which follows game time, and others call Simulate directly for exact steps.
 * Play starts emission, Stop ends it but leaves live particles, and Clear removes them at once.
 * Both the time scale and the random generator are global, so tests that depend on them set them
 * explicitly.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/RenderRegistration.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    // Makes a burst of 40 that waits for Play. The lifetimes of 1 to 1.5 seconds decide the step
    // counts in the first test.
    ParticleSystem* MakeBurst()
    {
        Node* n = world.CreateNode("Confetti");
        n->SetPosition({ 0, 2, 0 });
        auto* p = n->AddComponent<ParticleSystem>();
        p->playOnAwake = false;
        p->burstCount = 40;
        p->lifetimeMin = 1.0f;
        p->lifetimeMax = 1.5f;
        p->speedMin = 2;
        p->speedMax = 6;
        p->coneAngle = 60;
        p->gravity = { 0, -9.8f, 0 };
        return p;
    }
    World world;
};

TEST_F(ParticleSystemTest, BurstPlaysForItsLifetimeOnGameTimeAndClears)
{
    ParticleSystem* p = MakeBurst();
    EXPECT_FALSE(p->IsPlaying());
    p->Play();
    EXPECT_TRUE(p->IsPlaying());
    EXPECT_EQ(p->ParticleCount(), 40);
    for (const auto& q : p->Particles()) {
        EXPECT_GE(q.lifetime, 1.0f);
        EXPECT_LE(q.lifetime, 1.5f);
        float speed = q.velocity.Length();
        EXPECT_GE(speed, 2 - 1e-4f);
        EXPECT_LE(speed, 6 + 1e-4f);
        // At the edge of a 60 degree cone the upward part is cos 60 = 0.5 of the speed, and inside
        // the cone it is larger.
        EXPECT_GE(q.velocity.y, speed * 0.5f - 1e-4f) << "within 60 degrees of up";
    }
    // Nine steps reach 0.9 seconds, just short of the shortest lifetime of 1.
    for (int i = 0; i < 9; ++i)
        world.Step(0.1f);
    EXPECT_EQ(p->ParticleCount(), 40) << "nobody dies before the shortest lifetime";
    // Paused game time freezes the burst.
    Time::timeScale = 0;
    world.Step(1.0f);
    // The scale is global and has to be put back, or the steps below and later tests would stand
    // still.
    Time::timeScale = 1;
    EXPECT_EQ(p->ParticleCount(), 40);
    EXPECT_TRUE(p->IsPlaying());
    // 0.9 + 0.7 = 1.6 seconds, past the longest lifetime of 1.5. The paused step added nothing.
    for (int i = 0; i < 7; ++i)
        world.Step(0.1f);
    EXPECT_EQ(p->ParticleCount(), 0);
    EXPECT_FALSE(p->IsPlaying()) << "done once the last particle died";

    // The next Play starts the burst again; Clear drops it at once.
    p->Play();
    EXPECT_EQ(p->ParticleCount(), 40);
    p->Clear();
    EXPECT_EQ(p->ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, MotionFollowsGravityAndColoursOverLife)
{
    Node* n = world.CreateNode("Spark");
    auto* p = n->AddComponent<ParticleSystem>();
    p->playOnAwake = false;
    p->burstCount = 1;
    // With no starting speed, gravity alone moves the particle and the expected values are easy to
    // work out.
    p->speedMin = p->speedMax = 0;
    p->gravity = { 0, -10, 0 };
    p->lifetimeMin = p->lifetimeMax = 2;
    p->colorOverLife = { Color::White(), Color { 1, 1, 1, 0 } };
    p->sizeMin = p->sizeMax = 1;
    p->sizeOverLife = 0;
    p->Play();
    // Ten steps make one second, so the velocity is -10. The exact fall is 5, but stepping gives
    // 4.5 or 5.5 depending on whether position or velocity is updated first, hence the wide range
    // below.
    for (int i = 0; i < 10; ++i)
        p->Simulate(0.1f);
    const auto& q = p->Particles().at(0);
    EXPECT_NEAR(q.velocity.y, -10.0f, 1e-4f);
    EXPECT_LT(q.position.y, -4.0f);
    EXPECT_GT(q.position.y, -6.0f);

    DrawList list;
    list.camera.view = Matrix4x4::Identity();
    p->AppendTo(list);
    ASSERT_EQ(list.effects.size(), 1u);
    EXPECT_NEAR(list.effects[0].color.a, 0.5f, 1e-4f) << "halfway through its life";
    float width = Distance(list.effects[0].corners[0], list.effects[0].corners[1]);
    // Size runs from 1 at birth to sizeOverLife, 0, at death, so at half its life the quad is 0.5
    // wide.
    EXPECT_NEAR(width, 0.5f, 1e-4f);
}

TEST_F(ParticleSystemTest, RateEmitsOverTheDurationAndStopEndsEmission)
{
    Node* n = world.CreateNode("Smoke");
    auto* p = n->AddComponent<ParticleSystem>();
    p->playOnAwake = false;
    p->burstCount = 0;
    p->rate = 10;
    p->duration = 1;
    // Five seconds outlast every step in this test, so a change in the count can come only from
    // emission.
    p->lifetimeMin = p->lifetimeMax = 5;
    p->Play();
    for (int i = 0; i < 30; ++i)
        p->Simulate(1.0f / 30);
    // A step of 1/30 second at rate 10 is a third of a particle. The fractions must be carried
    // over between steps to reach 10 after one second.
    EXPECT_EQ(p->ParticleCount(), 10);
    EXPECT_FALSE(p->IsEmitting());
    EXPECT_TRUE(p->IsPlaying()) << "live particles keep it playing";

    p->loop = true;
    p->Play();
    p->Simulate(0.5f);
    p->Stop();
    int count = p->ParticleCount();
    EXPECT_FALSE(p->IsPlaying());
    // The oldest particles are now 1 + 0.5 + 2 = 3.5 seconds old, still under their lifetime of 5.
    p->Simulate(2.0f);
    EXPECT_EQ(p->ParticleCount(), count) << "no emission after Stop; particles live on";
    // After Stop the system no longer counts as playing, but it stays alive while particles
    // remain.
    EXPECT_TRUE(p->IsAlive());
}

TEST_F(ParticleSystemTest, SameSeedSameBurstAndOneSharedDrawPerPlay)
{
    auto positions = [](ParticleSystem* p) {
        std::vector<Vector3> out;
        // Adding position and velocity folds both into one vector, so one comparison notices a
        // change in either.
        for (auto& q : p->Particles())
            out.push_back(q.position + q.velocity);
        return out;
    };
    Random::InitState(7);
    ParticleSystem* a = MakeBurst();
    a->radius = 0.5f;
    a->Play();
    auto first = positions(a);
    // Takes the number that follows whatever Play used, as a mark of how far the shared generator
    // has moved.
    std::uint64_t afterPlay = Random::Engine()();

    Random::InitState(7);
    // Clear comes first so that particles of the earlier burst do not end up in the comparison.
    a->Clear();
    a->Play();
    EXPECT_EQ(positions(a), first);
    Random::InitState(7);
    // Throws away one number in place of the one Play took; the next must then match the mark.
    Random::Engine()();
    EXPECT_EQ(Random::Engine()(), afterPlay) << "a burst takes exactly one number from the shared generator";

    // With a seed of its own the burst repeats without resetting the shared generator between
    // plays.
    a->seed = 99;
    a->Clear();
    a->Play();
    auto seeded = positions(a);
    a->Clear();
    a->Play();
    EXPECT_EQ(positions(a), seeded);
    EXPECT_NE(seeded, first);
}

TEST_F(ParticleSystemTest, PlaysWhenTheHiddenObjectIsShownAndFromData)
{
    RegisterRenderTypes();
    Node* n = world.CreateNode("Confetti");
    // The node is hidden before the component is added, so playOnAwake has to wait until the node
    // is shown.
    n->SetActive(false);
    auto* p = n->AddComponent<ParticleSystem>(); // playOnAwake by default
    EXPECT_FALSE(p->IsPlaying());
    n->SetActive(true);
    world.Step(0.1f);
    EXPECT_TRUE(p->IsPlaying());
    // No burst count was set, so 30 is the component's default.
    EXPECT_EQ(p->ParticleCount(), 30);
    // The method is called by name on the node, and the result of 1 says that one component
    // answered.
    EXPECT_EQ(n->CallMethod("Clear"), 1);
    EXPECT_EQ(p->ParticleCount(), 0);
}

} // namespace
