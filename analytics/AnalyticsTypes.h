#pragma once
// Registers the analytics components ("AFSender" with devKey, appID and
// isDebug; "FBController") with the reflection registry. The host calls it
// once before loading scenes.
void RegisterAnalyticsTypes();
