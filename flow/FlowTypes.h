#pragma once
// Registers the flow components (controller, buy-button companion, grade
// badges, timed destruction) with the reflection registry.
void RegisterFlowTypes();
