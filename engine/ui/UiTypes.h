#pragma once
// Registers the widget component types with the reflection registry so that
// templates and scenes can build them. Call once, after RegisterEngineTypes
// and before loading data.
//
// Type names and data fields:
//   RectTransform  anchorMin anchorMax pivot anchoredPosition sizeDelta
//   Canvas         renderMode sortingOrder overrideSorting worldCamera planeDistance receivesEvents
//   CanvasScaler   uiScaleMode scaleFactor referenceResolution matchWidthOrHeight
//   Graphic        color raycastTarget (base of Image and Text; plain rectangle)
//   Image          + sprite type fillMethod fillOrigin fillAmount border preserveAspect
//   Text           + text font fontSize alignment lineSpacing outlineColor outlineSize
//   RectMask2D
//   HorizontalLayoutGroup spacing padding center
//   GridLayoutGroup cellSize spacing columns paddingTop
//   Selectable     interactable targetGraphic transition normalColor pressedColor disabledColor
//   Button         + onClick (array of {"target": ref, "method": name}); operation Press
//   Toggle         + isOn group graphic
//   ToggleGroup    allowSwitchOff
//   Slider         + minValue maxValue wholeNumbers value direction fillRect handleRect
//   InputField     + text characterLimit contentType readOnly textComponent placeholder
//   EventSystem    dragThreshold
namespace engine {
void RegisterUiTypes();
}
