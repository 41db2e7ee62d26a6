#pragma once
// Starts the attribution service and drains the event store into it: once a
// second (game time) while no event waits for an answer, the oldest stored
// event is sent; it is deleted only when the service answers 200. Any other
// answer leaves it in the store, to be sent again a second later. One event
// is in flight at a time; with no answer nothing more is sent.
//
// Put one on a persistent object of the host or game scene. Template fields:
// devKey, appID, isDebug.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <string>

namespace engine {
struct InAppResponse;
class Object;
} // namespace engine

class AFSender : public engine::Component {
public:
    std::string devKey;
    std::string appID;
    bool isDebug = false;

    std::string af; // store path of the event waiting for its answer
    bool isSent = true; // true when no event waits for an answer

    // Called by the ad units when an ad reports paid revenue. Gathers the ad
    // type and sends nothing.
    static void sendRevenueEvent(const std::string& adType, double revenueV);

    // The service's answer to the event in flight.
    void OnInAppResponse(engine::Object* sender, const engine::InAppResponse& args);
    // One step of the send routine: sends the oldest event when idle.
    void TrySend();

    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine SendRoutine();
    int responseHandle = 0;
};
