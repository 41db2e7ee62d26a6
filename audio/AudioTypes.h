#pragma once
// Registers the audio layer's component with the reflection registry:
//   AudioManager audioClip prepareMusic battleMusic musicVolume musicFade
//                effectVolume; operation UpdateVolume
// Runs once; the user interface's registration calls it first.
void RegisterAudioTypes();
