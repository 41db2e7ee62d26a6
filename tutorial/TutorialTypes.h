#pragma once
// Registers the tutorial's component types (call after engine::RegisterUiTypes,
// before loading data):
//   GuideFinger  operation Hide
//   GuideTip     operation Hide
//   GuideMask    Graphic's fields + btnConfirm guideText tipBox minOffset maxOffset speed; operation Close
void RegisterTutorialTypes();
